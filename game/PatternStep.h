#pragma once

#include <optional>

#include "game/StepOptions.h"

namespace zolvane {

// One tile of a pattern, laid relative to the tile before it.
struct PatternStep {
    // 1 to 4: the entry (code - 1) of the previous tile's neighbour lists.
    int code = 1;
    // Whether the turn list is used (the new tile may change face) instead of the straight one.
    bool turn = false;
    std::optional<StepOptions> options = {};

    friend bool operator==(const PatternStep&, const PatternStep&) = default;
};

} // namespace zolvane
