#pragma once

#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/Rectangle.h"

namespace platform {
class TextureBase;
}

namespace engine {

using platform::Ref;

class ConcreteTexture;
class VertexData;

// What every texture offers: a size in points, the native texture behind it and the means to
// map an image's texture coordinates into that native texture. Concrete kinds: a
// `ConcreteTexture` owns a native GPU texture; a `SubTexture` shows a part of another texture.
// The factories that make textures from bitmaps, colours and compressed data live here too.
class Texture : public platform::Object {
public:
    virtual void dispose() {}

    // Rewrite texture coordinates (and, for a framed texture, positions) of vertices so that
    // they address this texture inside its native texture. A plain texture leaves them alone.
    virtual void adjustVertexData(VertexData& vertexData, int vertexID, int count) const;
    // Pairs (u, v) from startIndex on, `stride` other values between one pair and the next;
    // count −1 means every pair the list holds from startIndex on.
    virtual void adjustTexCoords(std::span<double> texCoords, int startIndex = 0, int stride = 0,
                                 int count = -1) const;

    // The untrimmed size and the image's place in it, or none.
    virtual const platform::Rectangle* frame() const noexcept { return nullptr; }
    virtual bool repeat() const { return false; }
    // In points.
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    // In pixels.
    virtual double nativeWidth() const { return 0; }
    virtual double nativeHeight() const { return 0; }
    // Pixels per point.
    virtual double scale() const { return 1.0; }
    virtual platform::TextureBase* base() const { return nullptr; }
    // The concrete texture at the bottom of a chain of sub-textures.
    virtual ConcreteTexture* root() const { return nullptr; }
    virtual const std::string& format() const;
    virtual bool mipMapping() const { return false; }
    virtual bool premultipliedAlpha() const { return false; }

protected:
    // Only the concrete kinds are made.
    Texture() = default;
};

} // namespace engine
