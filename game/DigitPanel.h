#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The score written across the play field at the end of a run in big pixel digits, each lit
// cell a tile on the left face that slides in on its own.
class DigitPanel : public engine::Sprite {
public:
    DigitPanel();

    // Adds the tiles of `n` in decimal (over whatever is drawn already), centres the panel on
    // them all and slides every tile in.
    void drawNumber(unsigned n);
    // Removes every tile, without disposing them.
    void clear();
};

} // namespace zolvane
