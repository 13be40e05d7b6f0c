#include "render/TextureInfo.h"

#include <cmath>
#include <type_traits>

#include "platform/Number.h"

// Textures are a separate module of the renderer; until it is linked in, no texture can exist
// and every query answers for "no texture".
#if __has_include("render/Texture.h")
#include "render/ConcreteTexture.h"
#include "render/Texture.h"
#define ZOLVANE_WITH_TEXTURES 1
#endif

namespace engine {

#if defined(ZOLVANE_WITH_TEXTURES)
namespace {

// Accepts a raw pointer or a counted reference.
template <class P>
auto* raw(const P& pointer) {
    if constexpr (std::is_pointer_v<P>)
        return pointer;
    else
        return pointer.get();
}

} // namespace

platform::TextureBase* TextureInfo::base(Texture* texture) { return texture ? raw(texture->base()) : nullptr; }
bool TextureInfo::repeat(Texture* texture) { return texture && texture->repeat(); }
bool TextureInfo::mipMapping(Texture* texture) { return texture && texture->mipMapping(); }
std::string TextureInfo::format(Texture* texture) { return texture ? std::string(texture->format()) : "bgra"; }
bool TextureInfo::premultipliedAlpha(Texture* texture) { return !texture || texture->premultipliedAlpha(); }
int TextureInfo::nativeWidth(Texture* texture) {
    return texture ? platform::toInt32(raw(texture->root())->nativeWidth()) : 0;
}
int TextureInfo::nativeHeight(Texture* texture) {
    return texture ? platform::toInt32(raw(texture->root())->nativeHeight()) : 0;
}
#else
platform::TextureBase* TextureInfo::base(Texture*) { return nullptr; }
bool TextureInfo::repeat(Texture*) { return false; }
bool TextureInfo::mipMapping(Texture*) { return false; }
std::string TextureInfo::format(Texture*) { return "bgra"; }
bool TextureInfo::premultipliedAlpha(Texture*) { return true; }
int TextureInfo::nativeWidth(Texture*) { return 0; }
int TextureInfo::nativeHeight(Texture*) { return 0; }
#endif

} // namespace engine
