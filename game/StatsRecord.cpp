/*
 * Repairs and reads the saved stats record as the JSON loader left it. complete fills in missing
 * fields and turns values of the wrong kind into numbers or lists through repair, which logs each
 * change. number and truthy copy the runtime's loose reading of a value, and setNumber writes
 * numbers back so that whole values stay integers.
 */
#include "game/StatsRecord.h"

#include <cmath>
#include <limits>

#include "game/GameLog.h"
#include "platform/Number.h"

namespace zolvane {

using nlohmann::json;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The numeric fields that a first start sets to 0.
constexpr const char* kCounters[] = {"best",  "best_dark", "plays",       "skipped",
                                     "steps", "launches",  "nextUnlockAt"};

// A text that is a whole numeric literal and finite, or nothing.
bool numericText(const json& value, double& result) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    // A blank text is refused before parsing, whatever stringToNumber would make of it, so it
    // takes the fallback instead.
    if (text.find_first_not_of(" \t\n\r") == std::string::npos) return false;
    result = platform::stringToNumber(text);
    // An infinite or NaN result also takes the fallback.
    return std::isfinite(result);
}

// Makes a present field a number: a numeric text becomes its number, anything else `fallback`.
void repair(json& stats, const char* field, double fallback) {
    // operator[] would add a missing field as null; complete calls this only for fields that are
    // present.
    json& value = stats[field];
    if (value.is_number()) return;
    // A copy, since setNumber overwrites the slot that the log line still has to show.
    const json before = value;
    double parsed = 0;
    StatsRecord::setNumber(value, numericText(before, parsed) ? parsed : fallback);
    log("saved stats:", field, "held", before.dump(), "and now holds", value.dump());
}

} // namespace

json StatsRecord::defaults() {
    return json{{"best", 0},  {"best_dark", 0}, {"plays", 0},        {"launches", 0},
                {"steps", 0}, {"skipped", 0},   {"nextUnlockAt", 0}, {"unlocked_patterns", json::array()}};
}

void StatsRecord::complete(json& stats) {
    // value gives null for a missing field, so a missing, null, 0, false or "" banner_freq becomes
    // 4; a truthy text such as "6" is parsed to 6, while "abc" becomes 4.
    if (!truthy(stats.value("banner_freq", json()))) {
        stats["banner_freq"] = 4;
    } else {
        repair(stats, "banner_freq", 4);
    }
    for (const char* field : kCounters) {
        if (!stats.contains(field)) {
            // A missing counter becomes 0 without a log line; a present one of the wrong kind is
            // repaired and logged, so "3" turns into 3.
            stats[field] = 0;
        } else {
            repair(stats, field, 0);
        }
    }
    // operator[] creates an absent field as null, which the falsy branch turns into an empty list
    // without a log line.
    json& patterns = stats["unlocked_patterns"];
    if (!truthy(patterns)) {
        patterns = json::array();
    } else if (!patterns.is_array()) {
        const json before = patterns;
        patterns = json::array();
        log("saved stats:", "unlocked_patterns", "held", before.dump(), "and now holds", patterns.dump());
    }
}

double StatsRecord::number(const json& value) {
    switch (value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return platform::stringToNumber(value.get_ref<const std::string&>());
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case json::value_t::null:
        return 0;
    default:
        return kNaN;
    }
}

double StatsRecord::number(const json& stats, const char* field) {
    // A record that is not an object has no fields, so every field reads as NaN.
    if (!stats.is_object()) return kNaN;
    auto found = stats.find(field);
    return found == stats.end() ? kNaN : number(*found);
}

bool StatsRecord::truthy(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return false;
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: {
        const double number = value.get<double>();
        // NaN counts as false, like 0.
        return number != 0 && !std::isnan(number);
    }
    case json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    default:
        // Lists and objects count as true even when empty.
        return true;
    }
}

void StatsRecord::setNumber(json& slot, double value) {
    // The 2^53 bound keeps the cast within int64 and to values a double holds exactly: 3.0 is
    // stored as 3, while 2.5, NaN or 1e300 stay doubles.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 0x1.0p53) {
        slot = static_cast<std::int64_t>(value);
    } else {
        slot = value;
    }
}

} // namespace zolvane
