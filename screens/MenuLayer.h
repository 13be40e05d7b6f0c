#pragma once

#include "scene/Sprite.h"

namespace engine {
class TextField;
class TouchEvent;
} // namespace engine

namespace zolvane {

// The main menu. For now a dimmed layer with one label that starts a classic run.
class MenuLayer : public engine::Sprite {
public:
    MenuLayer();

    // Shows the menu; the game is in the menu mode from then on.
    void show();
    void hide();
    // A classic run under the hidden menu.
    void startClassic();

private:
    void onTouch(engine::TouchEvent* event);

    platform::Ref<engine::TextField> mPlayClassic;
};

} // namespace zolvane
