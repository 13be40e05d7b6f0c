#pragma once

#include <optional>
#include <string>

namespace zolvane {

// The tile properties that one step of a pattern sets on the tile it lays. Every flag the table
// uses is set to true, so false means the step leaves that property alone.
struct StepOptions {
    // A decoration beside the tile: `dist` straight steps away in direction `dir` (1 to 4) on the
    // tile's face, drawn behind the tile when `under` is true.
    struct DecorInfo {
        int dir = 1;
        bool under = false;
        int dist = 0;
        friend bool operator==(const DecorInfo&, const DecorInfo&) = default;
    };

    bool empty = false;
    bool expander = false;
    bool fast = false;
    bool reverse = false;
    bool solid = false;
    // "top", "left" or "right": the axis the tile moves back and forth along; empty when still.
    std::string moving = {};
    std::optional<DecorInfo> decorInfo = {};

    friend bool operator==(const StepOptions&, const StepOptions&) = default;
};

} // namespace zolvane
