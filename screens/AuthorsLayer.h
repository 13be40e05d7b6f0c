#pragma once

#include "scene/Sprite.h"

namespace zolvane {

// The credits overlay. For now an empty layer that starts hidden.
class AuthorsLayer : public engine::Sprite {
public:
    AuthorsLayer();

    void hide();
};

} // namespace zolvane
