#pragma once

#include "platform/DisplayObjectContainer.h"

namespace platform {

// A plain container of native display objects: the overlay and the layers built in it.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;
};

} // namespace platform
