#include "render/TextureSmoothing.h"

namespace engine {

bool TextureSmoothing::isValid(std::string_view smoothing) noexcept {
    return smoothing == NONE || smoothing == BILINEAR || smoothing == TRILINEAR;
}

} // namespace engine
