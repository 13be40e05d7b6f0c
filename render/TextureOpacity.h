#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Which texels of a texture's first level are fully opaque (alpha 255), judged from the pixels
// as they are uploaded and kept as the opaque runs of each row: enough to answer for any
// rectangle long after the pixels themselves are gone, in a fraction of their size. What it
// was not told about (a texture rendered into, compressed data) counts as not opaque.
class TextureOpacity {
public:
    // Knows of no opaque texel.
    TextureOpacity() = default;

    // From 32-bit pixels with alpha in the top byte (premultiplied ARGB, as bitmaps hold
    // them), rows `stride` pixels apart.
    static TextureOpacity fromPixels(const std::uint32_t* pixels, int width, int height, int stride);
    // Every texel alike: a texture cleared to one colour.
    static TextureOpacity uniform(int width, int height, bool opaque);

    // Whether every texel of columns x0 … x1 − 1 and rows y0 … y1 − 1 is opaque. A rectangle
    // reaching outside the texture is not; an empty one is.
    bool opaque(int x0, int y0, int x1, int y1) const;

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }

private:
    int mWidth = 0;
    int mHeight = 0;
    bool mAllOpaque = false;
    // Row y's runs are the pairs [begin, end) from mRuns[mRowStart[y]] to mRuns[mRowStart[y + 1]].
    std::vector<std::uint32_t> mRowStart;
    std::vector<std::uint16_t> mRuns;
};

} // namespace engine
