#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The score drawn in tiles at the end of a run. For now only what the game root calls.
class DigitPanel : public engine::Sprite {
public:
    void drawNumber(int n);
};

} // namespace zolvane
