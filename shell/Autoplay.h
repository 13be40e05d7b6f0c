#pragma once

#include <optional>
#include <string_view>

#include "game/PlayMode.h"

namespace zolvane {

class Game;

// The harness's player (docs/HARNESS.md), for tests, replays and benchmarks: it starts a run
// on its own and decides before every frame whether to tap, from the game as the last frame
// left it. "perfect" taps whenever a tile lies under the circling dancer, "miss" whenever none
// does, "idle" never; once the score reaches `untilScore` it plays as `then`.
class Autoplay {
public:
    enum class Mode { Perfect, Miss, Idle };

    // "perfect", "miss" or "idle"; none for any other text.
    static std::optional<Mode> modeNamed(std::string_view name);

    Autoplay(Mode mode, std::optional<int> untilScore, Mode then);

    // Starts a run in the play mode under the hidden menu, as the menu's labels do, without the
    // tutorial.
    static void startRun(Game& game, PlayMode playmode);
    // Whether to tap before the next frame: only during a run.
    bool wantsTap(Game& game);

private:
    Mode mMode;
    std::optional<int> mUntilScore;
    Mode mThen;
};

} // namespace zolvane
