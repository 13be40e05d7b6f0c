/*
 * Sets a texture option's scale; a non-positive or NaN value is replaced by the engine's content
 * scale factor, read at the time of the call.
 */
#include "render/TextureOptions.h"

#include "render/Engine.h"

namespace engine {

void TextureOptions::setScale(double value) {
    mScale = value > 0 ? value : Engine::currentContentScaleFactor();
}

} // namespace engine
