#include "platform/Texture.h"

#include "platform/Error.h"

#include <bit>

namespace platform {

namespace {

int levelCount(int width, int height) {
    return std::bit_width(static_cast<unsigned>(std::max(width, height)));
}

} // namespace

Texture::Texture(Context3D* context, int width, int height, std::string format, bool optimizeForRenderToTexture)
    : TextureBase(context, width, height, std::move(format), optimizeForRenderToTexture, levelCount(width, height)) {}

void Texture::uploadFromBitmapData(const BitmapData& source, uint32_t miplevel) {
    uploadLevel("Texture.uploadFromBitmapData", source, static_cast<int>(std::min<uint32_t>(miplevel, 64)));
}

void Texture::uploadCompressedTextureFromByteArray(const ByteArray& data, uint32_t byteArrayOffset, bool async) {
    (void)async;
    const char* call = "Texture.uploadCompressedTextureFromByteArray";
    if (!context()) throw Error(std::string(call) + ": the texture was disposed");
    context()->checkAlive(call);
    if (byteArrayOffset > data.length()) {
        throw RangeError(std::string(call) + ": offset " + std::to_string(byteArrayOffset) + " lies past the " +
                         std::to_string(data.length()) + " bytes");
    }
    throw Error(std::string(call) + ": compressed texture data cannot be decoded here");
}

} // namespace platform
