#include "scene/Sprite.h"

namespace engine {

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

} // namespace engine
