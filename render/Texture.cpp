/*
 * Implements the base texture's cached opacity test and the static factories that make textures.
 * Each factory that needs a GPU context creates a native texture, wraps it in a `ConcreteTexture`,
 * fills it, and sets an `onRestore` callback that can fill it again after a lost context. The
 * callback captures whatever source it needs: the bitmap data, the compressed bytes, the colour or
 * the asset factory. `opaque()` compares a per-texture epoch with the global one and calls
 * `refreshOpacity` when they differ, so opacity is computed again only after `pixelsChanged`.
 */
#include "render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/ByteArray.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/RectangleTexture.h"
#include "platform/Texture.h"
#include "render/AtfData.h"
#include "render/ConcreteTexture.h"
#include "render/Engine.h"
#include "render/SubTexture.h"
#include "render/TextureOptions.h"
#include "scene/Color.h"
#include "scene/MissingContextError.h"
#include "scene/Utils.h"

namespace engine {

using platform::make;

// A texture that is its own native texture needs no mapping, so vertex data passes through
// unchanged.
void Texture::adjustVertexData(VertexData&, int, int) const {}

// Same pass-through for raw coordinate lists.
void Texture::adjustTexCoords(std::span<double>, int, int, int) const {}

bool Texture::refreshOpacity() const {
    // The epoch is stamped before any early return, so a texture without a root keeps answering
    // false until the next `pixelsChanged`.
    mOpacityEpoch = sOpacityEpoch;
    mOpaque = false;
    const ConcreteTexture* concrete = root();
    if (!concrete) return false;
    // The corners as an image maps them: a rotated region turns them, the box stays.
    std::array<double, 8> corners{0, 0, 1, 0, 0, 1, 1, 1};
    // The defaults (start 0, stride 0, count −1) map all four corner pairs.
    adjustTexCoords(corners);
    double left = corners[0], right = corners[0], top = corners[1], bottom = corners[1];
    for (std::size_t i = 2; i < corners.size(); i += 2) {
        left = std::min(left, corners[i]);
        right = std::max(right, corners[i]);
        top = std::min(top, corners[i + 1]);
        bottom = std::max(bottom, corners[i + 1]);
    }
    // For example, corners mapped to u 0.25..0.75 and v 0..0.5 give the area (0.25, 0, 0.5, 0.5).
    mRootArea.setTo(left, top, right - left, bottom - top);
    mOpaque = concrete->opaqueArea(mRootArea);
    return mOpaque;
}

const std::string& Texture::format() const {
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string bgra = "bgra";
    return bgra;
}

Ref<Texture> Texture::empty(double width, double height, bool premultipliedAlpha, bool mipMapping,
                            bool optimizeForRenderToTexture, double scale, const std::string& format,
                            bool repeat) {
    // The negated test also sends NaN to the content scale factor.
    if (!(scale > 0)) scale = Engine::currentContentScaleFactor();
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();

    const double origWidth = width * scale;
    const double origHeight = height * scale;
    // Written as negations so that zero, negative and NaN sizes all throw.
    if (!(origWidth > 0) || !(origHeight > 0)) {
        throw platform::ArgumentError("Invalid texture size: " + std::to_string(origWidth) + " x " +
                                      std::to_string(origHeight) + " pixels");
    }
    // A rectangle texture needs no power-of-two size, but it is used only when nothing here calls
    // for a power of two.
    const bool useRectangleTexture = !mipMapping && !repeat &&
                                     Engine::current()->profile() != "baselineConstrained" &&
                                     format.find("compressed") == std::string::npos;

    int actualWidth = 0;
    int actualHeight = 0;
    Ref<platform::TextureBase> native;
    if (useRectangleTexture) {
        // A size a hair above a whole number is that number, not the next one.
        actualWidth = static_cast<int>(std::ceil(origWidth - 0.000000001));
        actualHeight = static_cast<int>(std::ceil(origHeight - 0.000000001));
        native =
            context->createRectangleTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture);
    } else {
        // For example, 100 pixels becomes 128, as `getNextPowerOfTwo` rounds it.
        actualWidth = getNextPowerOfTwo(origWidth);
        actualHeight = getNextPowerOfTwo(origHeight);
        native = context->createTexture(actualWidth, actualHeight, format, optimizeForRenderToTexture, 0);
    }

    auto concrete = make<ConcreteTexture>(std::move(native), format, actualWidth, actualHeight, mipMapping,
                                          premultipliedAlpha, optimizeForRenderToTexture, scale, repeat);
    ConcreteTexture* raw = concrete.get();
    // Captures the raw pointer rather than the `Ref`, so the callback holds no counted reference
    // to the texture that owns it.
    concrete->setOnRestore([raw] { raw->clear(); });

    // The 0.001 tolerance absorbs rounding. For example, width 100 at scale 1 as a power of two is
    // 128, which is 28 pixels over, so a sub-texture is returned.
    if (actualWidth - origWidth < 0.001 && actualHeight - origHeight < 0.001) return concrete;
    // The region is in points (the asked-for width and height, not pixels), so it shows only the
    // asked-for part of the padded texture.
    return make<SubTexture>(concrete, platform::Rectangle(0, 0, width, height), true);
}

Ref<Texture> Texture::fromColor(double width, double height, std::uint32_t color,
                                bool optimizeForRenderToTexture, double scale, const std::string& format) {
    Ref<Texture> texture =
        empty(width, height, true, false, optimizeForRenderToTexture, scale, format, false);
    ConcreteTexture* root = texture->root();
    // Converts the 0..255 alpha to 0..1. For example, 0x80FF0000 gives 128/255 ≈ 0.502.
    const double alpha = Color::getAlpha(color) / 255.0;
    root->clear(color, alpha);
    // Replaces the clear-to-transparent restore set by `empty`, so a restore brings back the
    // colour.
    root->setOnRestore([root, color, alpha] { root->clear(color, alpha); });
    return texture;
}

Ref<Texture> Texture::fromBitmapData(Ref<platform::BitmapData> data, bool generateMipMaps,
                                     bool optimizeForRenderToTexture, double scale, const std::string& format,
                                     bool repeat) {
    if (!data) throw platform::ArgumentError("Bitmap data cannot be null");
    // There is no fallback to the content scale factor here: the scale divides the size next, so
    // it must be positive.
    if (!(scale > 0)) throw platform::ArgumentError("Invalid scale: " + std::to_string(scale));
    // For example, a 256×128 bitmap at scale 2 asks for 128×64 points, which `empty` multiplies
    // back to 256×128 pixels.
    Ref<Texture> texture = empty(data->width() / scale, data->height() / scale, true, generateMipMaps,
                                 optimizeForRenderToTexture, scale, format, repeat);
    ConcreteTexture* root = texture->root();
    root->uploadBitmapData(*data);
    // The captured `data` keeps the bitmap data alive for as long as the callback exists.
    root->setOnRestore([root, data] { root->uploadBitmapData(*data); });
    return texture;
}

Ref<Texture> Texture::fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps,
                                 bool optimizeForRenderToTexture, double scale, const std::string& format,
                                 bool repeat) {
    return fromBitmapData(bitmap.bitmapData(), generateMipMaps, optimizeForRenderToTexture, scale, format,
                          repeat);
}

Ref<Texture> Texture::fromAtfData(std::shared_ptr<platform::ByteArray> data, double scale, bool useMipMaps,
                                  platform::Callable async, bool repeat) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    const AtfData atf(data);
    auto concrete = make<ConcreteTexture>(
        context->createTexture(atf.width(), atf.height(), atf.format(), false, 0), atf.format(), atf.width(),
        atf.height(), useMipMaps && atf.numTextures() > 1, false, false, scale, repeat);
    // An empty callable is passed as an empty `Value`.
    concrete->uploadAtfData(*data, 0, async ? platform::Value(async) : platform::Value());
    ConcreteTexture* raw = concrete.get();
    // The restore uploads again without the async callback.
    concrete->setOnRestore([raw, data] { raw->uploadAtfData(*data, 0); });
    return concrete;
}

namespace {

// Shared by the first upload and every restore, so both reject non-bitmap assets with the same
// message, naming "null" for a missing one.
platform::Bitmap& bitmapAsset(const Ref<platform::Object>& asset) {
    auto* bitmap = dynamic_cast<platform::Bitmap*>(asset.get());
    if (!bitmap)
        throw platform::ArgumentError("Invalid asset type: " +
                                      (asset ? platform::className(*asset) : "null"));
    return *bitmap;
}

} // namespace

Ref<Texture> Texture::fromEmbeddedAsset(const BitmapAssetClass& assetClass, bool mipMapping,
                                        bool optimizeForRenderToTexture, double scale,
                                        const std::string& format, bool repeat) {
    Ref<Texture> texture =
        fromBitmap(bitmapAsset(assetClass()), mipMapping, optimizeForRenderToTexture, scale, format, repeat);
    ConcreteTexture* root = texture->root();
    // Replaces the restore set by `fromBitmapData`, which kept the bitmap data. This one calls
    // `assetClass` again when restoring.
    root->setOnRestore([root, assetClass] { root->uploadBitmap(bitmapAsset(assetClass())); });
    return texture;
}

// The render-to-texture flag and the format go unused; the compressed data's header decides the
// format.
Ref<Texture> Texture::fromEmbeddedAsset(const DataAssetClass& assetClass, bool mipMapping, bool, double scale,
                                        const std::string&, bool repeat) {
    Ref<Texture> texture = fromAtfData(assetClass(), scale, mipMapping, {}, repeat);
    ConcreteTexture* root = texture->root();
    root->setOnRestore([root, assetClass] {
        const std::shared_ptr<platform::ByteArray> data = assetClass();
        // A restore that gets no data throws instead of uploading.
        if (!data) throw platform::ArgumentError("Invalid ATF data");
        root->uploadAtfData(*data, 0);
    });
    return texture;
}

Ref<Texture> Texture::fromData(const Ref<platform::Object>& data, const TextureOptions* options) {
    const TextureOptions defaults;
    // Falls back to a default-constructed `TextureOptions` when no options are passed.
    const TextureOptions& o = options ? *options : defaults;
    Ref<platform::BitmapData> bitmapData;
    // A `Bitmap` is unwrapped to its data first; anything else must itself be `BitmapData`.
    if (auto* bitmap = dynamic_cast<platform::Bitmap*>(data.get())) {
        bitmapData = bitmap->bitmapData();
    } else {
        bitmapData = platform::dynamic_ref_cast<platform::BitmapData>(data);
    }
    if (!bitmapData) {
        throw platform::ArgumentError("Unsupported 'data' type: " +
                                      (data ? platform::className(*data) : "null"));
    }
    return fromBitmapData(bitmapData, o.mipMapping(), o.optimizeForRenderToTexture(), o.scale(), o.format(),
                          o.repeat());
}

Ref<Texture> Texture::fromData(std::shared_ptr<platform::ByteArray> data, const TextureOptions* options) {
    const TextureOptions defaults;
    const TextureOptions& o = options ? *options : defaults;
    // The options' `onReady` becomes the async upload callback.
    return fromAtfData(std::move(data), o.scale(), o.mipMapping(), o.onReady(), o.repeat());
}

Ref<Texture> Texture::fromTexture(Ref<Texture> texture, std::optional<platform::Rectangle> region,
                                  std::optional<platform::Rectangle> frame, bool rotated) {
    // Passes false where `empty` passes true, and forwards the region, frame and rotation
    // untouched.
    return make<SubTexture>(std::move(texture), region, false, frame, rotated);
}

} // namespace engine
