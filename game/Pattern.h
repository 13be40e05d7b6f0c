#pragma once

#include <vector>

#include "game/PatternHeader.h"
#include "game/PatternStep.h"

namespace zolvane {

// One hand-made run of steps and the conditions for drawing it. The path builder counts its
// position from 0 for the header, so position p (1 to steps.size()) is steps[p - 1].
struct Pattern {
    PatternHeader header = {};
    std::vector<PatternStep> steps = {};
};

} // namespace zolvane
