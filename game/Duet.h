#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The dancer pair. For now only the two steps the game root asks of it.
class Duet : public engine::Sprite {
public:
    // One tap: the landing test, the score and the swap of roles.
    void fix();
    // The end of a run: the circling dancer shrinks away.
    void die();
};

} // namespace zolvane
