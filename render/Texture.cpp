#include "render/Texture.h"

namespace engine {

void Texture::adjustVertexData(VertexData&, int, int) const {}

void Texture::adjustTexCoords(std::span<double>, int, int, int) const {}

const std::string& Texture::format() const {
    static const std::string bgra = "bgra";
    return bgra;
}

} // namespace engine
