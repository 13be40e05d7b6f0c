/*
 * Builds the pattern table and the tile shifts from constant data. Each row of `kRows` holds an
 * id, its draw conditions and its steps as one string. `buildPatterns` parses each row through
 * `parseSteps`, which splits the string on blanks and hands each token to `parseStep`; that in
 * turn passes each option after the colon to `parseOption`. Dark-mode exclusions become
 * `notForModes` {1}. The table is built at the first call to `patterns`, so a malformed row throws
 * there as an ArgumentError; the tile shifts are plain constants looked up by face.
 */
#include "game/PathPatterns.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace zolvane {
namespace {

// One row of the pattern table, kept in the notation the patterns were designed in so that it
// reads against the design row by row.
struct Row {
    // Becomes the header's id unchanged.
    const char* id;
    // Step notation as read by `parseSteps`: tokens separated by blanks.
    const char* steps;
    // Absent means the pattern needs no best score: it is drawable from the first run.
    std::optional<int> minBest = std::nullopt;
    // Absent means no limit on the steps laid ahead.
    std::optional<int> maxQueue = std::nullopt;
    // The only exclusion the table makes is dark mode (play mode 1).
    bool notInDark = false;
};

// clang-format off
constexpr std::array kRows = {
    Row{.id = "g stairs", .steps = "1 1t 1t 4 1t 1t 4 1t 1t 4 1"},
    Row{.id = "eyemaze", .steps = "1 1t 1t 4t 4t 4t 1t 2t 2t 1t 1"},
    Row{.id = "eyemaze2", .steps = "1 1t:D2u1 1t 4t 4t 4t 1t 2t 2t 1t 1t 2t 2t 1t 1:E 4 4t 4 4 1t"},
    Row{.id = "smalljump", .steps = "2:D1u1 2 1t 1:X 1 1t"},
    Row{.id = "shortcut1", .steps = "1 1:X 2:F 2:F 1:F+D2u1 1:F 4:F 4:F 1"},
    Row{.id = "shift1", .steps = "1 1:Mr 1:Mr 1"},
    Row{.id = "shift2", .steps = "2 2:Ml 2:Ml 2"},
    Row{.id = "shift3", .steps = "2 2:Mr 2:Mr 2", .notInDark = true},
    Row{.id = "shift4", .steps = "1 1:Mr 1 1:Mr 1"},
    Row{.id = "eight", .steps = "2t 1 2 1 1 4 4 3 4 4 1 1 2 1 1t"},
    Row{.id = "gap", .steps = "1t 2 1t 2t 4 1t"},
    Row{.id = "triangles", .steps = "1 2 2 1 1 4t 3t 1 1t 2 2 1t"},
    Row{.id = "zigzag", .steps = "1 2 1 1 4 4 3 4 4 1 1 2 1"},
    Row{.id = "convex_concave", .steps = "1:D2u1 1t 4t 1t 2 2 2t 4t 1t"},
    Row{.id = "stairs left", .steps = "2t 1t:D1u2 2t 1t 2t 1t"},
    Row{.id = "stairs right", .steps = "1t 1t:D2u2 1t 1t 1t 1t"},
    Row{.id = "road right", .steps = "1 1:D2u1 1:Mr+R 1"},
    Row{.id = "road left", .steps = "2 2:D1u1 2:Ml+R 2"},
    Row{.id = "ptrn1", .steps = "1 1 1t 4 1t 1 2 2 2t:Ml 1 2 1t 2 1"},
    Row{.id = "patternmmm", .steps = "1 1 2 1 1t 1 4 1t 1"},
    Row{.id = "ptrn5", .steps = "1 1 2 2t 1 2 2 3t 3", .maxQueue = 3},
    Row{.id = "ptrn6", .steps = "1 2 2t 4t 3t 3 2", .maxQueue = 3},
    Row{.id = "cube", .steps = "1 1t 1t 4t 3t 1 1"},
    Row{.id = "reactor", .steps = "1:D4o2 1t 2 1 1 4:Mt+R 4 1 1 2 1t", .minBest = 15},
    Row{.id = "guilotines", .steps = "1t 1:Mt 1:Mt 1:Mt 1 1t", .minBest = 20, .notInDark = true},
    Row{.id = "relax road", .steps = "2:D1u1 2:D1u1 2:D1u1 2:D1u1 2:D1u1 2", .minBest = 30},
    Row{.id = "gate", .steps = "1 2t 4:E 1t 1:E 4t 3t 1", .minBest = 40},
    Row{.id = "conveyor", .steps = "2 1:Mr 1t 2 2 3t:Mr 3 2 2 2", .minBest = 50},
    Row{.id = "stairs3", .steps = "1t 1t 1t 1t 4t 3 3t 1 1 1 2 2 1", .minBest = 60},
    Row{.id = "dizzy road", .steps = "1 1:D2u1 1:Mr+S 1:Mt 1:Mr+S 1:Ml 1:D4o2 1 1",
        .minBest = 70},
    Row{.id = "run", .steps = "1:F 1:F 1:F 1:F 1:F", .minBest = 80},
    Row{.id = "bridge", .steps = "2:S+D1u1 2:E 2:Mr+S 2:E 2:D1u1 2 2", .minBest = 90},
    Row{.id = "leap", .steps = "2 2:X 2:E 2 2", .minBest = 100},
    Row{.id = "drift", .steps = "2:X 2 1 1:X 2 2", .minBest = 110},
    Row{.id = "runup", .steps = "1:F 1:F 1:F 1:X 1:E 1", .minBest = 120},
    Row{.id = "abyss",
        .steps = "1:E 2:X 2:E 2:X 1:E 4:E 4:E 1:X 1:E 1:X 2:E 3:E 3:E 2:X 2:E 3:E 3:E 2:X 1:E 1:X 1:E 4:E "
                 "4:E 1:X 2:E 2 2:E 1",
        .minBest = 130},
    Row{.id = "jump", .steps = "1:X 1:E 1:X 1:E 1:X+Mr 1:E 1:X 1:E 1", .minBest = 140},
    Row{.id = "abyss_l",
        .steps = "1:E 2:X 2:E 2:X 1:E 4:E 4:E 1:X 1:E 1:X 2:E 3:E 3:E 2:X 2:E 3:E 3:E 2:X 1:E 1:X 1:E 4:E "
                 "4:E 1:X 2:E 2 2:E 2:E 3:E 3",
        .minBest = 150},
    Row{.id = "pump", .steps = "1:E 2:X 2:E 2:X+Ml 1:E 4:E 4:E 1:X+Mr 2:E 2 2:E 1",
        .minBest = 160},
    Row{.id = "abyss_r",
        .steps = "1:E 2:X 2:E 2:X 1:E 4:E 4:E 1:X 1:E 1:X 2:E 3:E 3:E 2:X 2:E 3:E 3:E 2:X 1:E 1:X 1:E 4:E "
                 "4:E 1:X 2:E 2 1:E 1:E 4:E 4",
        .minBest = 170},
    Row{.id = "corkscrew", .steps = "2t 1t:E 1t 1t:E 2t 1t:E 1t 1t:E 2t 1t", .minBest = 180},
    Row{.id = "passage", .steps = "2t 1t:E 2t:E 3 1t:E 2t:E 3 1t:E 2t:E 3 1t",
        .minBest = 190},
    Row{.id = "stack", .steps = "3:E 1t:E 1t:D1u2 3:E 1t:E 1t:D3o2 3:E 1t:E 1t 3:E 1t:E 1t",
        .minBest = 200},
    Row{.id = "square", .steps = "1:E 2:X 2:E+D1u1 2 1:E 4:E 4:E 1 2:E 2 2:E 1",
        .minBest = 220},
    Row{.id = "arc", .steps = "1:D1u2 1t 1t:E 2t 4t:E 1t 4t:E 4t 3t:E 4t 3t 1 1",
        .minBest = 225},
    Row{.id = "elevator", .steps = "1:S 1t:E 1t:Mt 1t:E 1t", .minBest = 255, .notInDark = true},
    Row{.id = "stripes", .steps = "1:X 1:E 1 2 2:X 1:E 1 4:Ml 4:X 1:E 1 2 2:X 1",
        .minBest = 290},
    Row{.id = "elevator2", .steps = "2 1:E 1:Mt 1t:E 4 1t 2", .minBest = 330, .notInDark = true},
    Row{.id = "floating", .steps = "1 1:E 1:Ml 2:Ml 2:Ml 1:E 1", .minBest = 395, .notInDark = true},
    Row{.id = "passage2", .steps = "2t 1t:E 2t:E 3:Mt 1t:E 2t:E 3:Mt 1t:E 2t:E 3:Mt 2 1t",
        .minBest = 465},
    Row{.id = "stack2", .steps = "3:E 1t:E 1t:Mt 3:E 1t:E 1t:Mt 3:E 1t:E 1t:Mt 3:E 1t:E 1t",
        .minBest = 540, .notInDark = true},
    Row{.id = "islands", .steps = "1:X 1:E 1:Ml 1:X+Ml 1:E 1:Mt 1:X+Mt 1:E 1:Mr 1:X+Mr 1:E 1",
        .minBest = 620, .notInDark = true},
};

// Offsets in points from a tile's base position; the turn entries name the face they reach.
constexpr std::array<TileShift, 3> kTileShift = {
    // Top
    TileShift{
        .straight = {{{27.5, -16, Face::Top}, {-27.5, -16, Face::Top},
                      {-27.5, 16, Face::Top}, {27.5, 16, Face::Top}}},
        .turn = {{{13.75, -24, Face::Left}, {-13.75, -24, Face::Right},
                  {-13.75, 24, Face::Left}, {13.75, 24, Face::Right}}},
    },
    // Left
    TileShift{
        .straight = {{{0, -32, Face::Left}, {-27.5, -16, Face::Left},
                      {0, 32, Face::Left}, {27.5, 16, Face::Left}}},
        .turn = {{{13.75, -24, Face::Top}, {-27.5, 0, Face::Right},
                  {-13.75, 24, Face::Top}, {27.5, 0, Face::Right}}},
    },
    // Right
    TileShift{
        .straight = {{{0, -32, Face::Right}, {-27.5, 16, Face::Right},
                      {0, 32, Face::Right}, {27.5, -16, Face::Right}}},
        .turn = {{{-13.75, -24, Face::Top}, {-27.5, 0, Face::Left},
                  {13.75, 24, Face::Top}, {27.5, 0, Face::Left}}},
    },
};
// clang-format on

[[noreturn]] void fail(std::string_view step, const std::string& fault) {
    // Every parse error goes through here, so each message quotes the whole step being read, not
    // just the faulty option.
    throw platform::ArgumentError("Bad pattern step \"" + std::string(step) + "\": " + fault);
}

// One option of a step: a single letter, M and a face letter, or D and three characters.
void parseOption(std::string_view step, std::string_view option, StepOptions& into) {
    // A flag option must be one letter: "EX" is rejected as unknown instead of read as two flags,
    // and "E+E" is rejected as a duplicate.
    auto setFlag = [&](bool& flag) {
        if (option.size() != 1) fail(step, "unknown option \"" + std::string(option) + "\"");
        if (flag) fail(step, "option \"" + std::string(option) + "\" given twice");
        flag = true;
    };
    // The empty check keeps `option[0]` in range; an empty option falls through to the default
    // branch and fails as unknown.
    switch (option.empty() ? '\0' : option[0]) {
    case 'E':
        return setFlag(into.empty);
    case 'X':
        return setFlag(into.expander);
    case 'F':
        return setFlag(into.fast);
    case 'R':
        return setFlag(into.reverse);
    case 'S':
        return setFlag(into.solid);
    case 'M': {
        // Only the exact texts "Mt", "Ml" and "Mr" set a face, so "M" or "Mtt" fails; a second
        // moving option fails even when it names a different face.
        std::optional<Face> face;
        if (option == "Mt") face = Face::Top;
        if (option == "Ml") face = Face::Left;
        if (option == "Mr") face = Face::Right;
        if (!face) fail(step, "moving needs t, l or r, not \"" + std::string(option) + "\"");
        if (!into.moving.empty()) fail(step, "moving given twice");
        // Stored as the face's name text, not as the enum value.
        into.moving = std::string(faceName(*face));
        return;
    }
    case 'D': {
        // Exactly four characters, for example "D2u1": direction 2, "u" (the flag is true; "o"
        // makes it false), distance 1; "D5u1", "D2x1" and "D2u10" all fail.
        const bool valid = option.size() == 4 && option[1] >= '1' && option[1] <= '4' &&
                           (option[2] == 'u' || option[2] == 'o') && option[3] >= '0' && option[3] <= '9';
        if (!valid) fail(step, "a decoration is D, a direction 1-4, u or o, a distance digit");
        if (into.decorInfo) fail(step, "decoration given twice");
        // The digits become numbers by subtracting '0': "D4o2" gives {4, false, 2}.
        into.decorInfo = StepOptions::DecorInfo{option[1] - '0', option[2] == 'u', option[3] - '0'};
        return;
    }
    default:
        fail(step, "unknown option \"" + std::string(option) + "\"");
    }
}

// Turns each table row into a Pattern in table order, so a pattern's index is its row's position.
std::vector<Pattern> buildPatterns() {
    std::vector<Pattern> patterns;
    patterns.reserve(kRows.size());
    for (const Row& row : kRows) {
        PatternHeader header{.id = row.id, .minBest = row.minBest, .maxQueue = row.maxQueue};
        // The only exclusion a row can express is play mode 1; other fields of the header keep
        // their defaults.
        if (row.notInDark) header.notForModes = std::vector<int>{1};
        patterns.push_back(Pattern{std::move(header), PathPatterns::parseSteps(row.steps)});
    }
    return patterns;
}

} // namespace

const std::vector<Pattern>& PathPatterns::patterns() {
    // Built on the first call under the language's thread-safe static initialisation; if a row
    // throws, the table stays unbuilt and the next call tries again.
    static const std::vector<Pattern> table = buildPatterns();
    return table;
}

const TileShift& PathPatterns::tileShift(Face face) noexcept {
    // Indexes the array by the face's numeric value, so the order of `kTileShift` (Top, Left,
    // Right) must follow the values of `Face`.
    return kTileShift[static_cast<int>(face)];
}

// Worked example "2t:E+D1u2": code 2, then "t" sets `turn`, then after ":" the rest "E+D1u2"
// splits on "+" into "E" (sets `empty`) and "D1u2" (decoration {1, true, 2}).
PatternStep PathPatterns::parseStep(std::string_view text) {
    if (text.empty()) fail(text, "empty step");
    PatternStep step;
    // Only 1 to 4 are accepted; the check runs after the empty test, so `text[0]` always exists
    // here.
    if (text[0] < '1' || text[0] > '4') fail(text, "the direction code must be 1 to 4");
    step.code = text[0] - '0';
    std::size_t at = 1;
    if (at < text.size() && text[at] == 't') {
        step.turn = true;
        ++at;
    }
    // "1" or "1t" returns here with `options` absent, which differs from a present but all-default
    // StepOptions.
    if (at == text.size()) return step;
    // Any other character after the code, such as "1x" or "1tt", fails here.
    if (text[at] != ':') fail(text, "expected \"t\" or \":\" after the direction code");
    std::string_view rest = text.substr(at + 1);
    // A trailing ":" with nothing after it is an error, not an empty option list.
    if (rest.empty()) fail(text, "no options after \":\"");
    StepOptions options;
    while (true) {
        const std::size_t plus = rest.find('+');
        const std::string_view option = rest.substr(0, plus);
        // Catches "1:E+" (empty after the last plus) and "1:+E" or "1:E++X" (empty between plus
        // signs).
        if (option.empty()) fail(text, "empty option");
        parseOption(text, option, options);
        // `rest.find` gives npos on the last option; `substr(0, npos)` above then took the whole
        // remainder.
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    step.options = std::move(options);
    return step;
}

// Runs of blanks, and leading or trailing blanks, produce no empty step; empty or all-blank text
// gives an empty list.
std::vector<PatternStep> PathPatterns::parseSteps(std::string_view text) {
    std::vector<PatternStep> steps;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // `find` returns npos for the last token; taking the min with the size makes it end at the
        // text's end, so "1 1t" yields "1" and "1t".
        const std::size_t end = std::min(text.find(' ', at), text.size());
        steps.push_back(parseStep(text.substr(at, end - at)));
        at = end;
    }
    return steps;
}

} // namespace zolvane
