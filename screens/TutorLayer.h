#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The tutorial overlay. For now an empty layer that starts hidden.
class TutorLayer : public engine::Sprite {
public:
    TutorLayer();

    void hide();
};

} // namespace zolvane
