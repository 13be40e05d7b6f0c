/*
 * Tests the blend-mode lookup: the built-in factor pairs for straight and premultiplied colour,
 * refusal of unknown names, and how registering a mode fills the two tables. The register test
 * changes tables that other tests also read, so it puts the built-in "normal" entry back before it
 * ends.
 */
#include "render/BlendMode.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace {

using engine::BlendMode;
using Factors = BlendMode::Factors;

// Each built-in mode is checked in both tables; the straight and premultiplied pairs differ only
// for normal, add and screen.
TEST(BlendMode, BuiltInTablesForBothColourStorages) {
    struct Case {
        std::string_view mode;
        Factors straight;
        Factors premultiplied;
    };
    const Case cases[] = {
        {"none", {"one", "zero"}, {"one", "zero"}},
        {"normal", {"sourceAlpha", "oneMinusSourceAlpha"}, {"one", "oneMinusSourceAlpha"}},
        {"add", {"sourceAlpha", "destinationAlpha"}, {"one", "one"}},
        {"multiply",
         {"destinationColor", "oneMinusSourceAlpha"},
         {"destinationColor", "oneMinusSourceAlpha"}},
        {"screen", {"sourceAlpha", "one"}, {"one", "oneMinusSourceColor"}},
        {"erase", {"zero", "oneMinusSourceAlpha"}, {"zero", "oneMinusSourceAlpha"}},
        {"below",
         {"oneMinusDestinationAlpha", "destinationAlpha"},
         {"oneMinusDestinationAlpha", "destinationAlpha"}},
    };
    for (const Case& c : cases) {
        // All modes run inside one test, so this tags any failure with the mode that caused it.
        SCOPED_TRACE(std::string(c.mode));
        EXPECT_EQ(BlendMode::getBlendFactors(c.mode, false), c.straight);
        EXPECT_EQ(BlendMode::getBlendFactors(c.mode, true), c.premultiplied);
    }
    // Premultiplied is the default.
    EXPECT_EQ(BlendMode::getBlendFactors("normal"), (Factors{"one", "oneMinusSourceAlpha"}));
}

TEST(BlendMode, UnknownNamesAreRefused) {
    // Names match exactly and by case: "Normal" is refused where "normal" is accepted, and so are
    // "auto" and the empty name, in both tables.
    for (std::string_view mode : {"auto", "Normal", ""}) {
        for (bool pma : {false, true}) {
            try {
                BlendMode::getBlendFactors(mode, pma);
                // Reached only when the lookup returned instead of throwing.
                ADD_FAILURE() << "accepted " << mode;
            } catch (const platform::ArgumentError& error) {
                EXPECT_EQ(error.message(), "Invalid blend mode");
            }
        }
    }
}

TEST(BlendMode, RegisterFillsTheOtherTableOnlyWhenItHasNoEntry) {
    // The first registration of a new name fills both tables, even though only the premultiplied
    // one is named.
    BlendMode::registerMode("test-custom", "one", "zero", true);
    EXPECT_EQ(BlendMode::getBlendFactors("test-custom", true), (Factors{"one", "zero"}));
    EXPECT_EQ(BlendMode::getBlendFactors("test-custom", false), (Factors{"one", "zero"}));

    // The name now has an entry in both tables, so this registration overwrites only the straight
    // one and the premultiplied pair stays.
    BlendMode::registerMode("test-custom", "zero", "one", false);
    EXPECT_EQ(BlendMode::getBlendFactors("test-custom", false), (Factors{"zero", "one"}));
    EXPECT_EQ(BlendMode::getBlendFactors("test-custom", true), (Factors{"one", "zero"}));

    // A built-in name exists in both tables already.
    const Factors original = BlendMode::getBlendFactors("normal", true);
    // Overwriting a built-in changes only the named table, because the other table already has an
    // entry.
    BlendMode::registerMode("normal", "one", "one", true);
    EXPECT_EQ(BlendMode::getBlendFactors("normal", true), (Factors{"one", "one"}));
    EXPECT_EQ(BlendMode::getBlendFactors("normal", false), (Factors{"sourceAlpha", "oneMinusSourceAlpha"}));
    // Puts back the saved premultiplied pair so later tests see the built-in value; the straight
    // table was never touched.
    BlendMode::registerMode("normal", original[0], original[1], true);
}

} // namespace
