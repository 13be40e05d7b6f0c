/*
 * Checks the built-in table of path patterns and the step parser behind it. The table is read
 * through table(), and each test pins one property of its rows by position: step counts and ids,
 * header conditions, a shared prefix among three rows, that walking every step from the top face
 * returns to the top face, and decoded step options. The parser tests feed parseStep and
 * parseSteps single strings and compare either the decoded PatternStep or the exact error text
 * that argumentErrorOf reports.
 */
#include "game/PathPatterns.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace zolvane;
using testing_support::argumentErrorOf;

// Every test addresses rows by index, so reordering the table breaks the expectations below even
// when the rows stay the same.
const std::vector<Pattern>& table() {
    return PathPatterns::patterns();
}

TEST(PathPatterns, HoldsEveryRowWithItsStepCount) {
    // One expected step count per row, in table order.
    const std::vector<std::size_t> counts = {
        11, 11, 20, 6, 9, 4, 4, 4, 5, 15, 6, 12, 13, 9,  6,  6,  4,  4,  14, 9, 9,  7, 7, 11, 6,  6,
        8,  10, 13, 9, 5, 7, 5, 6, 6, 28, 9, 30, 12, 30, 10, 11, 12, 12, 13, 5, 14, 7, 7, 12, 12, 12};
    // ASSERT rather than EXPECT so the loop never indexes counts past its 52 entries when the
    // table has a different size.
    ASSERT_EQ(table().size(), 52u);
    std::size_t total = 0;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < table().size(); ++i) {
        EXPECT_EQ(table()[i].steps.size(), counts[i]) << table()[i].header.id;
        total += table()[i].steps.size();
        // A set drops duplicates, so the size check after the loop fails if any two rows share an
        // id.
        ids.insert(table()[i].header.id);
    }
    EXPECT_EQ(total, 523u);
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_EQ(table()[0].header.id, "g stairs");
    EXPECT_EQ(table()[51].header.id, "islands");
}

TEST(PathPatterns, HeadersCarryTheirConditionsOnExactlyTheListedRows) {
    // Only these row indices may exclude mode 1 from their header; every other row must carry no
    // mode exclusion at all.
    const std::set<std::size_t> notInDark = {7, 24, 45, 47, 48, 50, 51};
    std::optional<int> previousMinBest;
    for (std::size_t i = 0; i < table().size(); ++i) {
        const PatternHeader& h = table()[i].header;
        SCOPED_TRACE(h.id);
        EXPECT_FALSE(h.minScores);
        // Exactly rows 20 and 21 carry a queue limit, and it is 3; no row sets minScores.
        EXPECT_EQ(h.maxQueue, (i == 20 || i == 21) ? std::optional<int>(3) : std::nullopt);
        if (notInDark.count(i)) {
            EXPECT_EQ(h.notForModes, std::vector<int>{1});
        } else {
            EXPECT_FALSE(h.notForModes);
        }
        // Rows before 23 have no minBest; from row 23 on each row has one, strictly rising, from
        // 15 on row 23 to 620 on the last row.
        if (i < 23) {
            EXPECT_FALSE(h.minBest);
            continue;
        }
        ASSERT_TRUE(h.minBest);
        if (previousMinBest) {
            EXPECT_GT(*h.minBest, *previousMinBest);
        }
        previousMinBest = h.minBest;
    }
    EXPECT_EQ(table()[23].header.minBest, 15);
    EXPECT_EQ(table()[51].header.minBest, 620);
}

// Rows 35, 37 and 39 begin with the same 26 steps, and row 39 differs from row 35 at index 26.
TEST(PathPatterns, AbyssPatternsShareTheirFirst26Steps) {
    const auto& abyss = table()[35].steps;
    for (std::size_t other : {37u, 39u}) {
        const auto& steps = table()[other].steps;
        EXPECT_TRUE(std::equal(abyss.begin(), abyss.begin() + 26, steps.begin())) << other;
    }
    EXPECT_NE(abyss[26], table()[39].steps[26]);
}

// Replays each pattern: a step's code and turn flag pick an entry of the current face's TileShift,
// and that entry's face becomes the current face. Every row must end on the top face.
TEST(PathPatterns, PatternsStartedOnTopEndOnTop) {
    for (const Pattern& pattern : table()) {
        Face face = Face::Top;
        for (const PatternStep& step : pattern.steps)
            face = PathPatterns::tileShift(face).entry(step.code, step.turn).face;
        EXPECT_EQ(faceName(face), "top") << pattern.header.id;
    }
}

// Read from the cases: D gives a decoration of direction, flag and distance with u as true and o
// as false, a t after the code marks a turn, Mt sets moving to "top", R reverse, S solid, E empty,
// F fast and X expander.
TEST(PathPatterns, StepsDecodeTheirOptions) {
    // "reactor": 1:D4o2 1t 2 1 1 4:Mt+R ...
    const auto& reactor = table()[23].steps;
    EXPECT_EQ(reactor[0],
              (PatternStep{1, false, StepOptions{.decorInfo = StepOptions::DecorInfo{4, false, 2}}}));
    EXPECT_EQ(reactor[1], (PatternStep{1, true, std::nullopt}));
    EXPECT_EQ(reactor[5], (PatternStep{4, false, StepOptions{.reverse = true, .moving = "top"}}));
    // "bridge": 2:S+D1u1 2:E ...
    const auto& bridge = table()[31].steps;
    EXPECT_EQ(
        bridge[0],
        (PatternStep{2, false, StepOptions{.solid = true, .decorInfo = StepOptions::DecorInfo{1, true, 1}}}));
    EXPECT_EQ(bridge[1], (PatternStep{2, false, StepOptions{.empty = true}}));
    // "shortcut1": ... 2:F ...; "smalljump": ... 1:X ...
    EXPECT_EQ(table()[4].steps[2], (PatternStep{2, false, StepOptions{.fast = true}}));
    EXPECT_EQ(table()[3].steps[3], (PatternStep{1, false, StepOptions{.expander = true}}));
}

// Each face has four straight and four turning entries indexed by direction code minus one;
// straight entries keep the face, turning entries switch between the top face and a side face.
TEST(PathPatterns, NeighbourTableHasTheDesignedOffsets) {
    using E = TileShift::Entry;
    const Face T = Face::Top, L = Face::Left, R = Face::Right;
    struct Case {
        Face face;
        std::array<E, 4> straight;
        std::array<E, 4> turn;
    } cases[] = {
        {T,
         {{{27.5, -16, T}, {-27.5, -16, T}, {-27.5, 16, T}, {27.5, 16, T}}},
         {{{13.75, -24, L}, {-13.75, -24, R}, {-13.75, 24, L}, {13.75, 24, R}}}},
        {L,
         {{{0, -32, L}, {-27.5, -16, L}, {0, 32, L}, {27.5, 16, L}}},
         {{{13.75, -24, T}, {-27.5, 0, R}, {-13.75, 24, T}, {27.5, 0, R}}}},
        {R,
         {{{0, -32, R}, {-27.5, 16, R}, {0, 32, R}, {27.5, -16, R}}},
         {{{-13.75, -24, T}, {-27.5, 0, L}, {13.75, 24, T}, {27.5, 0, L}}}},
    };
    for (const Case& c : cases) {
        const TileShift& shift = PathPatterns::tileShift(c.face);
        EXPECT_EQ(shift.straight, c.straight) << faceName(c.face);
        EXPECT_EQ(shift.turn, c.turn) << faceName(c.face);
        // Ties the 1-based direction code to the 0-based array: code 3 with a turn must be
        // turn[2].
        EXPECT_EQ(shift.entry(3, true), c.turn[2]);
    }
}

// Options are joined by + and decode to the same step in any order.
TEST(PathPatterns, OptionOrderDoesNotMatter) {
    EXPECT_EQ(
        PathPatterns::parseStep("2t:E+D1u2"),
        (PatternStep{2, true, StepOptions{.empty = true, .decorInfo = StepOptions::DecorInfo{1, true, 2}}}));
    EXPECT_EQ(PathPatterns::parseStep("2t:D1u2+E"), PathPatterns::parseStep("2t:E+D1u2"));
    EXPECT_EQ(PathPatterns::parseStep("1:R+Mr+X"), PathPatterns::parseStep("1:X+Mr+R"));
}

// Each message quotes the whole step, then names the rule it broke; the text is compared exactly,
// so any change of wording in the parser must be made here too. "EX" is reported as one unknown
// option because options are split only at +, and a decoration must be exactly D, a code 1 to 4, u
// or o, and one digit.
TEST(PathPatterns, MalformedStepsAreRefusedByName) {
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {
        {"", "Bad pattern step \"\": empty step"},
        {"5", "Bad pattern step \"5\": the direction code must be 1 to 4"},
        {"0t", "Bad pattern step \"0t\": the direction code must be 1 to 4"},
        {"t1", "Bad pattern step \"t1\": the direction code must be 1 to 4"},
        {"1x", "Bad pattern step \"1x\": expected \"t\" or \":\" after the direction code"},
        {"1tt", "Bad pattern step \"1tt\": expected \"t\" or \":\" after the direction code"},
        {"1:", "Bad pattern step \"1:\": no options after \":\""},
        {"1:E+", "Bad pattern step \"1:E+\": empty option"},
        {"1:E++X", "Bad pattern step \"1:E++X\": empty option"},
        {"1:Q", "Bad pattern step \"1:Q\": unknown option \"Q\""},
        {"1:EX", "Bad pattern step \"1:EX\": unknown option \"EX\""},
        {"1:E+E", "Bad pattern step \"1:E+E\": option \"E\" given twice"},
        {"1:Mx", "Bad pattern step \"1:Mx\": moving needs t, l or r, not \"Mx\""},
        {"1:M", "Bad pattern step \"1:M\": moving needs t, l or r, not \"M\""},
        {"1:Mt+Ml", "Bad pattern step \"1:Mt+Ml\": moving given twice"},
        {"1:D5u1",
         "Bad pattern step \"1:D5u1\": a decoration is D, a direction 1-4, u or o, a distance digit"},
        {"1:D1x1",
         "Bad pattern step \"1:D1x1\": a decoration is D, a direction 1-4, u or o, a distance digit"},
        {"1:D1u", "Bad pattern step \"1:D1u\": a decoration is D, a direction 1-4, u or o, a distance digit"},
        {"1:D1u12",
         "Bad pattern step \"1:D1u12\": a decoration is D, a direction 1-4, u or o, a distance digit"},
        {"1:D1u1+D2o2", "Bad pattern step \"1:D1u1+D2o2\": decoration given twice"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(argumentErrorOf([&] { PathPatterns::parseStep(c.step); }), c.message);
    // parseSteps splits on spaces, tolerating runs of spaces and leading or trailing ones, and
    // reports a bad step by its own text rather than the whole string.
    EXPECT_EQ(argumentErrorOf([] { PathPatterns::parseSteps("1 2  3t:E 9"); }),
              "Bad pattern step \"9\": the direction code must be 1 to 4");
    EXPECT_EQ(PathPatterns::parseSteps("  1 2  3t:E ").size(), 3u);
}

} // namespace
