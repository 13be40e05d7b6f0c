#pragma once

#include "platform/Matrix.h"
#include "platform/Object.h"
#include "platform/PixelBox.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// A CPU bitmap. Pixels are kept premultiplied as 0xAARRGGBB words, row-major, top row first:
// the layout the GPU layer uploads and reads back. The accessors taking or returning a
// colour speak un-premultiplied ARGB, as callers write colours.
//
// Rectangles are taken in whole pixels (each of x, y, width and height truncated) and cut to
// the bitmap; whatever falls outside is skipped silently. Pixels of an opaque bitmap always
// keep alpha 0xFF.
class DisplayObject;

class BitmapData : public Object {
public:
    static constexpr int kMaxSize = 8191;

    // Raises ArgumentError "Invalid BitmapData." unless both sizes lie in 1..8191.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    // Pixels left undefined, for a caller that writes every one of them next (a decoder, a
    // copy): a large bitmap is not filled only to be overwritten.
    struct Unfilled {};
    BitmapData(int width, int height, bool transparent, Unfilled);

    int width() const;
    int height() const;
    bool transparent() const;
    // (0, 0, width, height).
    Rectangle rect() const;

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

    // Sets every pixel of the rectangle to the colour (no blending).
    void fillRect(const Rectangle& rect, uint32_t argb);

    // Copies the source rectangle to destPoint. With mergeAlpha the source is blended over
    // the destination, otherwise it replaces it. With an alpha bitmap, the source alpha is
    // further multiplied by that bitmap's alpha, read from alphaPoint onwards (outside it, 0).
    // The source may be this bitmap itself, also with overlapping areas.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmap = nullptr, const Point& alphaPoint = {},
                    bool mergeAlpha = false);

    // Blends the source, mapped through the matrix, over this bitmap, inside clipRect when
    // given (in this bitmap's pixels). Each target pixel takes the source at its centre:
    // the nearest source pixel, or bilinear between the four nearest when smoothing.
    void draw(const BitmapData& source, const Matrix& matrix = {},
              std::optional<Rectangle> clipRect = std::nullopt, bool smoothing = false);
    // Blends a native display object (a shape, a text field, a whole subtree) over this bitmap.
    // The matrix takes the place of the object's own position, scale and alpha, which are not
    // applied, nor is its visibility; its children keep theirs. Smoothing applies to bitmaps met
    // on the way.
    void draw(const DisplayObject& source, const Matrix& matrix = {},
              std::optional<Rectangle> clipRect = std::nullopt, bool smoothing = false);
    // The bitmap draw with the source's opacity scaled by alpha (0..1) and the clip in whole
    // pixels: how display objects put a bitmap on this one.
    void drawWithAlpha(const BitmapData& source, const Matrix& matrix, PixelBox clip, bool smoothing,
                       double alpha);
    // Exactly what `draw(source, Matrix(s, 0, 0, s, 0, 0), nullopt, true)` does with s = 1 / 2^level
    // (level 1 or more), without its general sampling where every sample falls halfway between
    // four source pixels: how mip levels are made.
    void drawReduced(const BitmapData& source, int level);

    // The rectangle's pixels as un-premultiplied ARGB, four big-endian bytes per pixel,
    // row by row.
    std::vector<uint8_t> getPixels(const Rectangle& rect) const;
    // The reverse of getPixels. Raises RangeError, changing nothing, when the bytes hold
    // fewer pixels than the rectangle (cut to the bitmap) needs; extra bytes are ignored.
    void setPixels(const Rectangle& rect, std::span<const uint8_t> bytes);

    // A new bitmap with the same size, transparency and pixels.
    [[nodiscard]] Ref<BitmapData> clone() const;

    // Frees the pixels. Idempotent; afterwards every access raises ArgumentError "Invalid BitmapData.".
    void dispose();
    bool disposed() const noexcept { return mDisposed; }

    // Colour conversions between straight and premultiplied ARGB words.
    static uint32_t premultiply(uint32_t argb) noexcept;
    static uint32_t unpremultiply(uint32_t premultiplied) noexcept;

    // The whole bitmap as a box of pixels.
    PixelBox bounds() const;

private:
    void checkValid() const;
    uint32_t storable(uint32_t argb) const noexcept;

    int mWidth;
    int mHeight;
    bool mTransparent;
    bool mDisposed = false;
    // Reserves without filling; `assign` and the constructors fill where that is asked for.
    template <class T> struct UnfilledAllocator : std::allocator<T> {
        template <class U> struct rebind { using other = UnfilledAllocator<U>; };
        UnfilledAllocator() = default;
        template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<uint32_t, UnfilledAllocator<uint32_t>> mPixels;
};

} // namespace platform
