#pragma once

#include "platform/ByteArray.h"

#include <cstdint>
#include <vector>

namespace platform {

// Decodes the runtime's compressed texture container into RGBA texels, for drivers (like this
// one) that lack the block formats. All sizes and lengths are big-endian.
//
//   "ATF", then either the old header: u24 length, u8 format, u8 log2 width, u8 log2 height,
//   u8 count; or the new one: two bytes, a flags byte, 0xff, u8 version, u32 length, then the
//   same four bytes (a non-zero flags byte overrides the count: bit 0 set gives 1, else
//   bits 1-7). Bit 7 of the format byte marks a cube map.
//   Per mip level (count of them, from the largest): for each encoding the container carries,
//   a length (u24 in the old header, u32 in the new) and that many bytes. Formats 3 and 5 carry
//   raw blocks: DXT1 (3) or DXT5 (5) first, then PVRTC and ETC1, and from version 3 on ETC2.
//
// Only the raw block formats 3 and 5 are decoded (from their DXT data); the other formats
// (JPEG-XR or LZMA coded) and cube maps are refused. Damaged data raises Error, never reads
// past the end.
class TextureDataDecoder {
public:
    TextureDataDecoder() = delete;

    struct Image {
        int width = 0;
        int height = 0;
        bool alpha = false;
        // Level k is max(1, width >> k) × max(1, height >> k) texels, RGBA bytes in memory
        // order, rows top first, alpha straight (not premultiplied).
        std::vector<std::vector<uint32_t>> levels;
    };

    // `call` names the caller in error messages.
    static Image decode(const char* call, const ByteArray& data, uint32_t offset);

    // One 4 × 4 block of DXT1 (8 bytes) or DXT5 (16 bytes) into 16 RGBA texels, row by row.
    static void decodeDxt1Block(const uint8_t* block, uint32_t* texels);
    static void decodeDxt5Block(const uint8_t* block, uint32_t* texels);
};

} // namespace platform
