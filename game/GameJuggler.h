#pragma once

#include "scene/Juggler.h"

namespace zolvane {

// The game's own juggler: every tween and delayed call of the game, the screens and the
// cross-promotion panel runs on it (`R::juggler`), and the game advances it once per frame.
// While paused it ignores the time it is given; that time is not made up later.
class GameJuggler : public engine::Juggler {
public:
    bool paused() const noexcept { return mPaused; }
    void setPaused(bool value) noexcept { mPaused = value; }

    void advanceTime(double time) override;

private:
    bool mPaused = false;
};

} // namespace zolvane
