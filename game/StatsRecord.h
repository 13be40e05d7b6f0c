#pragma once

#include <nlohmann/json.hpp>

namespace zolvane {

// The saved statistics record, a JSON object kept in the shared object "data" under "stats":
// best, best_dark, plays, launches, steps, skipped, nextUnlockAt (numbers), unlocked_patterns
// (pattern ids) and banner_freq (plays between two interstitials).
//
// Values are read the way the runtime compares them: a text of digits counts as its number, a
// value of any other kind as no number at all.
class StatsRecord {
public:
    StatsRecord() = delete;

    // The record of a first start (banner_freq comes with `complete`).
    static nlohmann::json defaults();

    // Completes a loaded record in place: a missing number becomes 0, a falsy banner_freq 4 and
    // a falsy unlocked_patterns an empty list. A field of the wrong kind would fail every test
    // on it for good: a numeric text becomes its number, any other wrong kind the default, each
    // with a logged line.
    static void complete(nlohmann::json& stats);

    // The value as a number: texts as numeric literals, true as 1, false and null as 0, lists
    // and objects as NaN.
    static double number(const nlohmann::json& value);
    // The field of the record as a number; NaN when it is missing.
    static double number(const nlohmann::json& stats, const char* field);
    // Whether the runtime would take the value as true.
    static bool truthy(const nlohmann::json& value);
    // Stores a number: whole values as integers, so the file reads 3 rather than 3.0.
    static void setNumber(nlohmann::json& slot, double value);
};

} // namespace zolvane
