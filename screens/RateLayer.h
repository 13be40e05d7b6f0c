#pragma once

#include "game/GameMode.h"
#include "scene/Sprite.h"

namespace engine {
class Image;
class Quad;
class TouchEvent;
} // namespace engine

namespace zolvane {

// The game's own request for a rating: a window over a dimmed screen whose one active area
// opens the store's rating page, while a touch anywhere else counts as "later". While it is
// shown it is one of the game's covers (Game::openCover): the game is in the modal mode.
class RateLayer : public engine::Sprite {
public:
    RateLayer();

    // Covers the game. Does nothing while the dialog is already shown.
    void show();
    // Takes the dialog's cover away (the game goes back to its own mode once no other cover is
    // up) and logs the mode the dialog covered. Does nothing while the dialog is not shown.
    void hide();

private:
    void rateTouch(engine::TouchEvent* event);
    void laterTouch(engine::TouchEvent* event);
    // The click as the touch begins; `decide` once it ends.
    template <void (RateLayer::*decide)()> void onAreaTouch(engine::TouchEvent* event);
    void rate();
    void later();

    // The game's own mode when the dialog opened.
    GameMode mPrevMode = GameMode::Playing;
    platform::Ref<engine::Quad> mOverlay;
    platform::Ref<engine::Image> mBg;
    platform::Ref<engine::Quad> mButton;
};

} // namespace zolvane
