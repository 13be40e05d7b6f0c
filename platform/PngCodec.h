#pragma once

#include "platform/BitmapData.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Reads and writes PNG images. Decoded pixels land premultiplied in a BitmapData; encoding
// writes them back un-premultiplied as 8-bit RGBA (RGB for an opaque bitmap). Damaged or
// unreadable input raises platform::Error with a message naming the problem; it never crashes.
class PngCodec {
public:
    PngCodec() = delete;

    // The bitmap is transparent when the image carries alpha (an alpha channel or tRNS). An
    // image larger than the largest texture is refused from its header.
    [[nodiscard]] static Ref<BitmapData> decode(std::span<const uint8_t> bytes);
    // Only a regular file is read, of at most kMaxFileSize bytes.
    [[nodiscard]] static Ref<BitmapData> decodeFile(const std::string& path);
    // More than an image of the largest texture takes even uncompressed.
    static constexpr std::size_t kMaxFileSize = 128 * 1024 * 1024;

    [[nodiscard]] static std::vector<uint8_t> encode(const BitmapData& bitmap);
    static void encodeFile(const BitmapData& bitmap, const std::string& path);
};

} // namespace platform
