#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// A cross-promotion panel as the game root knows it: a sprite that fetches and shows its
// campaign once loaded. The shell makes the concrete panel and hands it to
// `Game::showCrosspromo`, so the game never depends on the shell.
class CrossPromo : public engine::Sprite {
public:
    virtual void load() = 0;
};

} // namespace zolvane
