#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/Rectangle.h"
#include "platform/Value.h"

namespace platform {
class Bitmap;
class BitmapData;
class ByteArray;
class TextureBase;
} // namespace platform

namespace engine {

using platform::Ref;

class ConcreteTexture;
class TextureOptions;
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

    // Whether every texel that drawing this texture can read is opaque: its region of the root
    // and, for filtering, the texels around it, judged from the pixels last uploaded to the
    // root. Asked for every textured quad drawn, so the answer is kept until any texture's
    // pixels change (`pixelsChanged`).
    bool opaque() const { return mOpacityEpoch == sOpacityEpoch ? mOpaque : refreshOpacity(); }
    // Where this texture lies in its root, in the root's normalised coordinates (the rectangle
    // around its four mapped corners), as of the last `opaque()`.
    const platform::Rectangle& rootArea() const noexcept { return mRootArea; }
    // The root of some texture got other pixels (an upload, a clear, drawing into it): every
    // texture judges its opacity again when next asked.
    static void pixelsChanged() noexcept { ++sOpacityEpoch; }

    // The factories. Sizes are in points, `scale` in pixels per point; a scale of 0 or below
    // (the default of `empty` and `fromColor`) means the engine's content scale factor. All but
    // `fromTexture` need a GPU context (else MissingContextError) and arm restoration after a
    // lost context.

    // A texture with undefined contents (cleared to transparent black after a lost context). A
    // rectangle texture of the rounded-up size when the profile allows one and neither mip maps,
    // repeat nor a compressed format ask for a power of two; otherwise the next power-of-two
    // sizes, shown through a sub-texture of the asked-for size when they are larger.
    static Ref<Texture> empty(double width, double height, bool premultipliedAlpha = true,
                              bool mipMapping = true, bool optimizeForRenderToTexture = false,
                              double scale = -1, const std::string& format = "bgra", bool repeat = false);
    // One colour, 0xAARRGGBB.
    static Ref<Texture> fromColor(double width, double height, std::uint32_t color = 0xFFFFFFFF,
                                  bool optimizeForRenderToTexture = false, double scale = -1,
                                  const std::string& format = "bgra");
    // The bitmap's pixels (its size divided by `scale`, which must be positive). The bitmap is
    // kept for a restore.
    static Ref<Texture> fromBitmapData(Ref<platform::BitmapData> data, bool generateMipMaps = true,
                                       bool optimizeForRenderToTexture = false, double scale = 1,
                                       const std::string& format = "bgra", bool repeat = false);
    static Ref<Texture> fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps = true,
                                   bool optimizeForRenderToTexture = false, double scale = 1,
                                   const std::string& format = "bgra", bool repeat = false);
    // Compressed texture data, at the size its header gives; the array is kept for a restore.
    // `async` as for `ConcreteTexture::uploadAtfData`.
    static Ref<Texture> fromAtfData(std::shared_ptr<platform::ByteArray> data, double scale = 1,
                                    bool useMipMaps = true, platform::Callable async = {},
                                    bool repeat = false);
    // An embedded asset, made by calling `assetClass`: a bitmap, or compressed data. A restore
    // makes the asset again instead of keeping it. Any other object raises ArgumentError
    // "Invalid asset type: " followed by its class name.
    using BitmapAssetClass = std::function<Ref<platform::Object>()>;
    using DataAssetClass = std::function<std::shared_ptr<platform::ByteArray>()>;
    static Ref<Texture> fromEmbeddedAsset(const BitmapAssetClass& assetClass, bool mipMapping = true,
                                          bool optimizeForRenderToTexture = false, double scale = 1,
                                          const std::string& format = "bgra", bool repeat = false);
    static Ref<Texture> fromEmbeddedAsset(const DataAssetClass& assetClass, bool mipMapping = true,
                                          bool optimizeForRenderToTexture = false, double scale = 1,
                                          const std::string& format = "bgra", bool repeat = false);
    // A bitmap, bitmap data or compressed data with the options' settings (the defaults of
    // `TextureOptions` when none are given). Any other object raises ArgumentError
    // "Unsupported 'data' type: " followed by its class name.
    static Ref<Texture> fromData(const Ref<platform::Object>& data, const TextureOptions* options = nullptr);
    static Ref<Texture> fromData(std::shared_ptr<platform::ByteArray> data,
                                 const TextureOptions* options = nullptr);
    // A part of another texture (a new sub-texture that does not own it).
    static Ref<Texture> fromTexture(Ref<Texture> texture,
                                    std::optional<platform::Rectangle> region = std::nullopt,
                                    std::optional<platform::Rectangle> frame = std::nullopt,
                                    bool rotated = false);

protected:
    // Only the concrete kinds are made.
    Texture() = default;

private:
    bool refreshOpacity() const;

    static inline std::uint64_t sOpacityEpoch = 1;
    mutable std::uint64_t mOpacityEpoch = 0;
    mutable bool mOpaque = false;
    mutable platform::Rectangle mRootArea;
};

} // namespace engine
