#pragma once

namespace zolvane {

// What the game is doing. The numbers are the ones logs, run summaries and replays print and
// store; 4 is never used.
enum class GameMode : unsigned {
    // The main menu is shown.
    Menu = 0,
    // A run is under way: taps on the play field step the dancer pair.
    Playing = 1,
    // The run has ended; the pair is dying and the path collapses; taps are ignored.
    Losing = 2,
    // The game-over row is shown: a tap shows the next pending unlock or starts a new run.
    GameOver = 3,
    // A cover (the rating dialog, the cross-promotion panel) lies over the game.
    Modal = 5,
};

// The mode's number as it is printed and stored.
constexpr unsigned code(GameMode mode) noexcept {
    return static_cast<unsigned>(mode);
}

} // namespace zolvane
