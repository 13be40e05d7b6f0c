#pragma once

#include "scene/Sprite.h"

namespace engine {
class Quad;
class Touch;
class TouchEvent;
} // namespace engine

namespace zolvane {

// A full-screen overlay: a dimming quad over the whole logical screen that catches every touch
// on it, so nothing reaches the play field while the layer is shown. Shown and hidden by its
// visibility alone; it starts hidden and keeps its content between showings.
class ScreenLayer : public engine::Sprite {
public:
    ScreenLayer();

    virtual void show();
    virtual void hide();

protected:
    // Called for a touch on the dimming quad when it begins and when it ends.
    virtual void onTouchBegan(engine::Touch* touch);
    virtual void onTouchEnded(engine::Touch* touch);

    // The dimming quad: black at alpha 0.7, the layer's first child (the menu covers it with one
    // of its own and keeps that one here).
    platform::Ref<engine::Quad> bg;

private:
    void onTouch(engine::TouchEvent* event);
};

} // namespace zolvane
