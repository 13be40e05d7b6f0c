#pragma once

#include "platform/BitmapData.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A small, deterministic DXT1/DXT5 encoder for tests and tools: it makes blocks that
// DxtDecoder reads back, not the best blocks there are. Each block's end colours are the two
// of its texels that lie farthest apart, its end alphas the least and the greatest; each
// texel takes the nearest colour and alpha the decoder will build from them.
class DxtEncoder {
public:
    DxtEncoder() = delete;

    // 16 straight (not premultiplied) ARGB texels, row by row. DXT1 keeps texels with an
    // alpha below 128 as transparent black and makes the rest opaque.
    static std::array<uint8_t, 8> encodeDxt1Block(std::span<const uint32_t, 16> texels);
    static std::array<uint8_t, 16> encodeDxt5Block(std::span<const uint32_t, 16> texels);

    // A whole bitmap, blocks in rows from the top; where a block reaches past the bitmap's
    // right or bottom edge, the edge pixels are repeated.
    static std::vector<uint8_t> encodeDxt1(const BitmapData& bitmap);
    static std::vector<uint8_t> encodeDxt5(const BitmapData& bitmap);
};

} // namespace platform
