#pragma once

namespace zolvane {

// The kind of run, by the numbers logs, run summaries and the path patterns' exclusions use.
enum class PlayMode : unsigned {
    Classic = 0,
    // Constantly accelerating, in the night skies.
    Dark = 1,
};

// The play mode's number as it is printed, stored and named by the pattern table.
constexpr unsigned code(PlayMode playmode) noexcept {
    return static_cast<unsigned>(playmode);
}

} // namespace zolvane
