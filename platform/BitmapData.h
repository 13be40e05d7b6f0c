#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <vector>

namespace platform {

// A CPU bitmap. Pixels are kept premultiplied as 0xAARRGGBB words, row-major, top row first:
// the layout the GPU layer uploads and reads back. The accessors taking or returning a
// colour speak un-premultiplied ARGB, as callers write colours.
class BitmapData : public Object {
public:
    static constexpr int kMaxSize = 8191;

    // Raises ArgumentError "Invalid BitmapData." unless both sizes lie in 1..8191.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

    int width() const;
    int height() const;
    bool transparent() const;

    // The premultiplied pixels, width() * height() words.
    const uint32_t* data() const;
    uint32_t* data();

    // Un-premultiplied ARGB; 0 outside the bitmap. An opaque bitmap always answers alpha 0xFF.
    uint32_t getPixel32(int x, int y) const;
    // The un-premultiplied RGB of a pixel, without alpha.
    uint32_t getPixel(int x, int y) const;
    // Takes un-premultiplied ARGB; an opaque bitmap ignores the alpha. Outside the bitmap, nothing.
    void setPixel32(int x, int y, uint32_t argb);
    void setPixel(int x, int y, uint32_t rgb);

    // Frees the pixels. Idempotent; afterwards every access raises ArgumentError "Invalid BitmapData.".
    void dispose();
    bool disposed() const noexcept { return mDisposed; }

    // Colour conversions between straight and premultiplied ARGB words.
    static uint32_t premultiply(uint32_t argb) noexcept;
    static uint32_t unpremultiply(uint32_t premultiplied) noexcept;

private:
    void checkValid() const;
    uint32_t storable(uint32_t argb) const noexcept;

    int mWidth;
    int mHeight;
    bool mTransparent;
    bool mDisposed = false;
    std::vector<uint32_t> mPixels;
};

} // namespace platform
