#pragma once

#include "platform/ByteArray.h"
#include "platform/TextureBase.h"

namespace platform {

// A power-of-two texture with mip levels.
class Texture : public TextureBase {
public:
    static constexpr const char* TEXTURE_READY = "textureReady";

    Texture(Context3D* context, int width, int height, std::string format, bool optimizeForRenderToTexture);

    // Uploads mip level `miplevel` (of size width >> level by height >> level, at least 1) from
    // the bitmap's top left corner: a larger bitmap gives only that corner. A smaller one is
    // refused.
    void uploadFromBitmapData(const BitmapData& source, uint32_t miplevel = 0);

    // Compressed texture data (the header and its mip levels, docs/COMPRESSED_TEXTURES.md),
    // decoded here: this driver has no block formats. Its size must be the texture's. With async the
    // levels are uploaded at once all the same, and "textureReady" follows from the main loop.
    // Data that cannot be decoded is refused before anything changes.
    void uploadCompressedTextureFromByteArray(const ByteArray& data, uint32_t byteArrayOffset,
                                              bool async = false);
};

} // namespace platform
