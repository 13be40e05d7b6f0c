/*
 * Drives the harness player: `modeNamed` reads a mode from text, `startRun` begins a run with the
 * menu hidden, and `wantsTap` decides before each frame whether to tap.
 */
#include "shell/Autoplay.h"

#include "game/Duet.h"
#include "game/Game.h"
#include "game/World.h"
#include "screens/MenuLayer.h"

namespace zolvane {

std::optional<Autoplay::Mode> Autoplay::modeNamed(std::string_view name) {
    if (name == "perfect") return Mode::Perfect;
    if (name == "miss") return Mode::Miss;
    if (name == "idle") return Mode::Idle;
    return std::nullopt;
}

Autoplay::Autoplay(Mode mode, std::optional<int> untilScore, Mode then)
    : mMode(mode), mUntilScore(untilScore), mThen(then) {}

void Autoplay::startRun(Game& game, PlayMode playmode) {
    game.startRun(playmode);
    game.mainmenu->hide();
}

bool Autoplay::wantsTap(Game& game) {
    if (game.mode() != GameMode::Playing || !game.world) return false;
    // With `untilScore` 10, a score of 9 plays `mMode` and a score of 10 plays `mThen`.
    const Mode mode = mUntilScore && game.scores() >= *mUntilScore ? mThen : mMode;
    if (mode == Mode::Idle) return false;
    World& world = *game.world;
    // Whether a tile lies under the `spiner` as the last frame left it.
    const bool overTile = world.nearestTile(world.duet->spiner) != nullptr;
    // Miss taps exactly when no tile is there.
    return mode == Mode::Perfect ? overTile : !overTile;
}

} // namespace zolvane
