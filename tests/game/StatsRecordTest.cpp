/*
 * Tests StatsRecord's static helpers on nlohmann::json stats. complete fills fields that are
 * missing or falsy with defaults and fixes fields of the wrong kind, logging each fix. number and
 * truthy read values the way the runtime compares them, and setNumber writes whole numbers,
 * fractions or null. Each case uses its own quiet LogCapture, so the logged lines belong to that
 * call alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/StatsRecord.h"
#include "platform/Log.h"

namespace {

using nlohmann::json;
using zolvane::StatsRecord;

TEST(StatsRecord, CompletionTellsMissingFromFalsyAndMendsWrongKinds) {
    struct Case {
        const char* name;
        json stored;
        json expected;
        // Whether a line is logged about a field of the wrong kind.
        bool logged;
    };
    // A complete record. Its banner_freq of 6 differs from the default of 4, so a kept value can
    // be told apart from a filled-in one.
    const json full{{"best", 5},       {"best_dark", 2}, {"plays", 9},        {"launches", 3},
                    {"steps", 40},     {"skipped", 0},   {"nextUnlockAt", 0}, {"unlocked_patterns", {"a"}},
                    {"banner_freq", 6}};
    // Copies full and overwrites or adds each key given in changes.
    auto with = [&](json changes) {
        json record = full;
        for (auto& [key, value] : changes.items())
            record[key] = value;
        return record;
    };
    // Copies full with the listed keys removed.
    auto without = [&](std::initializer_list<const char*> keys) {
        json record = full;
        for (const char* key : keys)
            record.erase(key);
        return record;
    };
    // Falsy values (a banner_freq of 0 or "", a null unlocked_patterns) are replaced silently,
    // like missing fields. Values of the wrong kind are fixed and logged, and so is a null best.
    // Numeric text such as " 3 " reads as 3. Text that is not a number becomes the field's
    // default: 0 for plays, 4 for banner_freq.
    const Case cases[] = {
        {"first start",
         json::object(),
         {{"best", 0},
          {"best_dark", 0},
          {"plays", 0},
          {"launches", 0},
          {"steps", 0},
          {"skipped", 0},
          {"nextUnlockAt", 0},
          {"unlocked_patterns", json::array()},
          {"banner_freq", 4}},
         false},
        {"present fields stay", full, full, false},
        {"missing banner_freq and best_dark", without({"banner_freq", "best_dark"}),
         with({{"banner_freq", 4}, {"best_dark", 0}}), false},
        {"banner_freq 0", with({{"banner_freq", 0}}), with({{"banner_freq", 4}}), false},
        {"banner_freq empty text", with({{"banner_freq", ""}}), with({{"banner_freq", 4}}), false},
        {"unlocked_patterns null", with({{"unlocked_patterns", nullptr}}),
         with({{"unlocked_patterns", json::array()}}), false},
        {"numeric texts", with({{"best", "12"}, {"banner_freq", " 3 "}}),
         with({{"best", 12}, {"banner_freq", 3}}), true},
        {"best of the wrong kind", with({{"best", true}}), with({{"best", 0}}), true},
        {"best null", with({{"best", nullptr}}), with({{"best", 0}}), true},
        {"a text that is no number", with({{"plays", "many"}, {"banner_freq", "often"}}),
         with({{"plays", 0}, {"banner_freq", 4}}), true},
        {"a list for a number", with({{"steps", {1, 2}}}), with({{"steps", 0}}), true},
        {"unlocked_patterns not a list", with({{"unlocked_patterns", 5}}),
         with({{"unlocked_patterns", json::array()}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so `logged` reflects only this complete() call.
        platform::LogCapture log;
        log.setQuiet(true);
        json stats = c.stored;
        StatsRecord::complete(stats);
        EXPECT_EQ(stats, c.expected);
        EXPECT_EQ(!log.lines().empty(), c.logged);
    }
}

TEST(StatsRecord, AMendedFieldIsLoggedWithWhatItHeld) {
    platform::LogCapture log;
    log.setQuiet(true);
    // Starting from defaults() leaves only the changed best field to fix. The line shows the old
    // value as JSON text ("12" in quotes) and the new number.
    json stats = zolvane::StatsRecord::defaults();
    stats["best"] = "12";
    StatsRecord::complete(stats);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"saved stats: best held \"12\" and now holds 12"});
}

TEST(StatsRecord, ValuesReadAsTheRuntimeComparesThem) {
    struct Case {
        json value;
        double number;
        bool truthy;
    };
    // number follows the runtime's conversion: "" and null give 0, true gives 1, and "x", arrays
    // and objects give NaN. truthy is false only for 0, "", false and null, so "x" and an empty
    // array or object count as true.
    const Case cases[] = {
        {7, 7, true},
        {0, 0, false},
        {-2.5, -2.5, true},
        {"12", 12, true},
        {"", 0, false},
        {"x", NAN, true},
        {true, 1, true},
        {false, 0, false},
        {nullptr, 0, false},
        {json::array(), NAN, true},
        {json::object(), NAN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const double number = StatsRecord::number(c.value);
        // NaN never equals itself, so NaN is checked with isnan rather than EXPECT_EQ.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(number));
        } else {
            EXPECT_EQ(number, c.number);
        }
        EXPECT_EQ(StatsRecord::truthy(c.value), c.truthy);
    }
    // The form that takes a key gives NaN when the key is absent.
    EXPECT_TRUE(std::isnan(StatsRecord::number(json{{"best", 1}}, "plays")));
}

TEST(StatsRecord, WholeNumbersAreStoredAsIntegersAndNaNAsNull) {
    json slot;
    // A whole number dumps as "3", with no fractional part. A fraction keeps its digits, and NaN
    // becomes JSON null.
    StatsRecord::setNumber(slot, 3);
    EXPECT_EQ(slot.dump(), "3");
    StatsRecord::setNumber(slot, 1.15);
    EXPECT_EQ(slot.dump(), "1.15");
    StatsRecord::setNumber(slot, NAN);
    EXPECT_EQ(slot.dump(), "null");
}

} // namespace
