#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zolvane {

// The conditions under which a pattern may be drawn; an absent field imposes no condition.
struct PatternHeader {
    // Unique; also the key of the pattern's display name and the entry in the saved unlock list.
    std::string id = {};
    // Drawn only while the classic best score is at least this (the unlockable patterns).
    std::optional<int> minBest = {};
    // Drawn only while the number of steps laid ahead at a map's start is at most this.
    std::optional<int> maxQueue = {};
    // Drawn only while the run's score is at least this.
    std::optional<int> minScores = {};
    // Play modes in which the pattern is never drawn.
    std::optional<std::vector<int>> notForModes = {};

    friend bool operator==(const PatternHeader&, const PatternHeader&) = default;
};

} // namespace zolvane
