#pragma once

#include <string>

namespace platform {
class TextureBase;
}

namespace engine {

class Texture;

// What batching and render targets read of a texture, in one place: the GPU object it is drawn
// from and the properties that decide programs and batch breaks. A null texture reads as none.
class TextureInfo {
public:
    TextureInfo() = delete;

    static platform::TextureBase* base(Texture* texture);
    static bool repeat(Texture* texture);
    static bool mipMapping(Texture* texture);
    static std::string format(Texture* texture);
    static bool premultipliedAlpha(Texture* texture);
    // Pixel size of the texture's root (the size a render target has).
    static int nativeWidth(Texture* texture);
    static int nativeHeight(Texture* texture);
};

} // namespace engine
