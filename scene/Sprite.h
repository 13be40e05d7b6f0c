#pragma once

#include "scene/DisplayObjectContainer.h"

namespace engine {

// The general-purpose container that views are built from.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;
};

} // namespace engine
