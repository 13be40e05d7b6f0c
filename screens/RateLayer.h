#pragma once

#include "scene/Sprite.h"

namespace engine {
class Image;
class Quad;
class TouchEvent;
} // namespace engine

namespace zolvane {

// The game's own request for a rating: a window over a dimmed screen whose one active area
// opens the store's rating page, while a touch anywhere else counts as "later". While it is
// shown the game is in the modal mode (5); closing it gives back the mode it covered.
class RateLayer : public engine::Sprite {
public:
    RateLayer();

    // Covers the game, remembering its mode (a losing run as a run under way). Does nothing while
    // the dialog is already shown, so the mode to return to stays the one it first covered.
    void show();
    // Gives the covered mode back, unless the game left the modal mode meanwhile (the run ended
    // under the dialog): then the game keeps the mode it is in.
    void hide();

private:
    void rateTouch(engine::TouchEvent* event);
    void laterTouch(engine::TouchEvent* event);
    // The click as the touch begins; `decide` once it ends.
    template <void (RateLayer::*decide)()> void onAreaTouch(engine::TouchEvent* event);
    void rate();
    void later();

    unsigned mPrevMode = 1;
    platform::Ref<engine::Quad> mOverlay;
    platform::Ref<engine::Image> mBg;
    platform::Ref<engine::Quad> mButton;
};

} // namespace zolvane
