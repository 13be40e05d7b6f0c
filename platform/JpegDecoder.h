#pragma once

#include "platform/BitmapData.h"

#include <cstdint>
#include <span>

namespace platform {

// Reads JPEG images (baseline and progressive, colour or grey) into opaque bitmaps. Damaged or
// unreadable input raises platform::Error with a message naming the problem; it never crashes.
class JpegDecoder {
public:
    JpegDecoder() = delete;

    struct Size {
        int width = 0;
        int height = 0;
    };

    // The image's size from its header, without decoding the pixels.
    [[nodiscard]] static Size readSize(std::span<const uint8_t> bytes);
    [[nodiscard]] static Ref<BitmapData> decode(std::span<const uint8_t> bytes);
};

} // namespace platform
