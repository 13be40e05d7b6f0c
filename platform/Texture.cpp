/*
 * Gives a texture a full mip chain sized from its larger side and fills it either from bitmaps or
 * from compressed data. Bitmap uploads clamp the level and hand the work to
 * TextureBase::uploadLevel. Compressed uploads parse and size-check the data before anything is
 * recorded. They then decode each level, swap its colour bytes and pass it to uploadTexels. With
 * async they also post a ready event through the main loop.
 */
#include "platform/Texture.h"

#include "platform/CompressedTextureData.h"
#include "platform/Error.h"
#include "platform/MainLoop.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace platform {

namespace {

int levelCount(int width, int height) {
    // The larger side's bit width is the level count. For example, 256 x 64 gives bit_width(256) =
    // 9 levels, from 256 down to 1.
    return std::bit_width(static_cast<unsigned>(std::max(width, height)));
}

} // namespace

Texture::Texture(Context3D* context, int width, int height, std::string format,
                 bool optimizeForRenderToTexture)
    : TextureBase(context, width, height, std::move(format), optimizeForRenderToTexture,
                  levelCount(width, height)) {}

void Texture::uploadFromBitmapData(const BitmapData& source, uint32_t miplevel) {
    // Clamping keeps the unsigned level within int. Any clamped value still exceeds the level
    // count, which is at most 32, so uploadLevel refuses it.
    uploadLevel("Texture.uploadFromBitmapData", source, static_cast<int>(std::min<uint32_t>(miplevel, 64)));
}

void Texture::uploadCompressedTextureFromByteArray(const ByteArray& data, uint32_t byteArrayOffset,
                                                   bool async) {
    const char* call = "Texture.uploadCompressedTextureFromByteArray";
    if (!context()) throw Error(std::string(call) + ": the texture was disposed");
    context()->checkAlive(call);
    // Only ArgumentError is rethrown, with this call's name as a prefix; any other exception
    // passes through unchanged.
    const CompressedTextureData image = [&] {
        try {
            return CompressedTextureData::parse(data, byteArrayOffset);
        } catch (const ArgumentError& error) {
            throw ArgumentError(std::string(call) + ": " + error.message());
        }
    }();
    if (image.width() != width() || image.height() != height()) {
        throw ArgumentError(std::string(call) + ": the data holds " + std::to_string(image.width()) + " x " +
                            std::to_string(image.height()) + " texels, the texture has " +
                            std::to_string(width()) + " x " + std::to_string(height()));
    }
    // Recording comes only after parsing and the size check, so refused data leaves no record.
    context()->record(call, static_cast<const Context3D::Resource*>(this), byteArrayOffset, async);
    // Compressed data carries straight colours (the framework draws such textures as not
    // premultiplied); texels go up as RGBA bytes.
    const int count = std::min(static_cast<int>(image.levels().size()), levels());
    std::vector<uint32_t> texels;
    for (int level = 0; level < count; ++level) {
        const CompressedTextureData::Level& size = image.levels()[static_cast<size_t>(level)];
        texels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
        image.decodeLevel(static_cast<size_t>(level), texels, DxtDecoder::Alpha::Straight);
        for (uint32_t& p : texels)
            p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        uploadTexels(call, level, texels.data());
    }
    if (async) {
        // The Ref keeps the texture alive until the posted closure runs, even if the caller lets
        // go first.
        Ref<Texture> self(this);
        MainLoop::instance().post([self] { self->deliverEvent(make<Event>(TEXTURE_READY)); });
    }
}

} // namespace platform
