#pragma once

#include <string>

namespace zolvane {

// One newly unlocked path pattern: its id, its index in the pattern table and the classic best
// score that unlocks the next one (-1 after the last).
struct UnlockRecord {
    std::string id;
    int index = 0;
    int nextAt = 0;
};

} // namespace zolvane
