#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The game's own rating dialog. For now an empty layer that covers the game while shown (game
// mode 5) and gives the covered mode back when hidden.
class RateLayer : public engine::Sprite {
public:
    RateLayer();

    void show();
    void hide();

private:
    unsigned mPrevMode = 1;
};

} // namespace zolvane
