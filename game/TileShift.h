#pragma once

#include <array>

#include "game/Face.h"

namespace zolvane {

// Where the next tile goes from a tile on one face: an offset from that tile's base position
// and the face the new tile lies on.
struct TileShift {
    struct Entry {
        double dx = 0;
        double dy = 0;
        Face face = Face::Top;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Indexed by direction code - 1. A straight entry keeps the face it starts from; codes 1 and
    // 3 are opposite directions, and so are 2 and 4.
    std::array<Entry, 4> straight = {};
    std::array<Entry, 4> turn = {};

    // The entry a step with this direction code (1 to 4) and turn flag uses.
    const Entry& entry(int code, bool turned) const { return (turned ? turn : straight).at(code - 1); }
};

} // namespace zolvane
