#pragma once

#include <string_view>
#include <vector>

#include "game/Face.h"
#include "game/Pattern.h"
#include "game/TileShift.h"

namespace zolvane {

// The fixed data the path is built from: the hand-made patterns and the neighbour lists of each
// face. Both are built once, at first use, and never change; `World` exposes them as its pattern
// table and its tile shifts:
//
//     const Pattern& p = PathPatterns::patterns()[k];             // k = int(random * 52)
//     const TileShift::Entry& e = PathPatterns::tileShift(prev.face).entry(step.code, step.turn);
//     // new base position = prev's base position + (e.dx, e.dy), new face = e.face
class PathPatterns {
public:
    PathPatterns() = delete;

    // The 52 patterns in table order: the index is the random draw, the unlock order and the
    // number kept in an unlock record.
    static const std::vector<Pattern>& patterns();

    // The straight and turn lists of a face.
    static const TileShift& tileShift(Face face) noexcept;

    // Reads the compact step notation: the direction code, "t" for a turn, then optionally ":"
    // and options joined by "+": E empty, X expander, F fast, R reverse, S solid, Mt/Ml/Mr
    // moving along a face, D<dir><u|o><dist> a decoration ("2t:E+D1u2"). Throws
    // platform::ArgumentError naming the step and the fault.
    static PatternStep parseStep(std::string_view text);
    // Steps separated by blanks.
    static std::vector<PatternStep> parseSteps(std::string_view text);
};

} // namespace zolvane
