/*
 * Keeps pixels premultiplied in one flat vector and converts only at the edges: storable turns
 * incoming straight ARGB into the stored form (premultiplied, or forced opaque), and unpremultiply
 * turns stored words back for readers. Public accessors go through checkValid, so after dispose
 * they raise ArgumentError. Region operations truncate rectangles to a PixelBox and cut it to
 * bounds before touching pixels. Both draw overloads end in drawWithAlpha, which maps each target
 * pixel's centre back into the source; drawReduced is a fast path for exact power-of-two halving
 * and falls back to draw otherwise.
 */
#include "platform/BitmapData.h"

#include "platform/DisplayObject.h"
#include "platform/Error.h"
#include "platform/PixelBlend.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr const char* kInvalid = "Invalid BitmapData.";
constexpr int kInvalidId = 2015;

// Zero and negative sizes fail, as does anything above kMaxSize.
bool validSize(int size) {
    return size >= 1 && size <= BitmapData::kMaxSize;
}

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    if (!validSize(width) || !validSize(height)) throw ArgumentError(kInvalid, kInvalidId);
    // The fill colour is converted once; in a transparent bitmap 0x80FF0000 is stored as
    // 0x80800000, while the default 0xFFFFFFFF is stored unchanged in either mode.
    mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), storable(fillColor));
}

BitmapData::BitmapData(int width, int height, bool transparent, Unfilled)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    if (!validSize(width) || !validSize(height)) throw ArgumentError(kInvalid, kInvalidId);
    // resize constructs each word through UnfilledAllocator's one-argument construct, which
    // default-initialises it, so the pixels hold no defined value until written.
    mPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

int BitmapData::width() const {
    // Each accessor checks validity first, so a disposed bitmap raises even for its size.
    checkValid();
    return mWidth;
}

int BitmapData::height() const {
    checkValid();
    return mHeight;
}

bool BitmapData::transparent() const {
    checkValid();
    return mTransparent;
}

Rectangle BitmapData::rect() const {
    checkValid();
    return {0, 0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
}

PixelBox BitmapData::bounds() const {
    checkValid();
    return {0, 0, mWidth, mHeight};
}

const uint32_t* BitmapData::data() const {
    checkValid();
    return mPixels.data();
}

uint32_t* BitmapData::data() {
    checkValid();
    return mPixels.data();
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    checkValid();
    // Out-of-range coordinates, negative ones included, answer 0 rather than raising.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return unpremultiply(mPixels[static_cast<size_t>(y) * mWidth + x]);
}

uint32_t BitmapData::getPixel(int x, int y) const {
    // The alpha is masked off after unpremultiplying, so on a transparent bitmap with low alpha
    // the colour may differ by rounding from the one set.
    return getPixel32(x, y) & 0xFFFFFF;
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    checkValid();
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    mPixels[static_cast<size_t>(y) * mWidth + x] = storable(argb);
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    checkValid();
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    // Keeps the pixel's alpha, replacing only its colour.
    uint32_t alpha = unpremultiply(mPixels[static_cast<size_t>(y) * mWidth + x]) & 0xFF000000u;
    // On a pixel whose alpha is 0 in a transparent bitmap, the kept alpha is 0 and premultiplying
    // stores 0, so the new colour does not show.
    mPixels[static_cast<size_t>(y) * mWidth + x] = storable(alpha | (rgb & 0xFFFFFF));
}

void BitmapData::fillRect(const Rectangle& rect, uint32_t argb) {
    // Whole rows of the cut box are filled with std::fill; a rect (1.7, 0, 2.9, 1) truncates to
    // (1, 0, 2, 1) and fills columns 1 and 2 of row 0.
    PixelBox box = PixelBox::truncated(rect).intersection(bounds());
    if (box.empty()) return;
    uint32_t value = storable(argb);
    for (int y = box.top; y < box.bottom; ++y) {
        uint32_t* row = &mPixels[static_cast<size_t>(y) * mWidth];
        std::fill(row + box.left, row + box.right, value);
    }
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point& alphaPoint, bool mergeAlpha) {
    PixelBox from = PixelBox::truncated(sourceRect);
    // The offset from source pixel to destination pixel is fixed before any cutting; with
    // sourceRect x -3 and destPoint x 10 it is 13, so once the source is cut to start at 0 it
    // still lands at 13.
    int dx = PixelBox::toPixel(destPoint.x) - from.left;
    int dy = PixelBox::toPixel(destPoint.y) - from.top;
    // Cut to the source, then to this bitmap; the offset between them stays.
    from = from.intersection(source.bounds());
    PixelBox to =
        PixelBox{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy}.intersection(bounds());
    if (to.empty()) return;

    // The alpha bitmap offset is measured from the uncut sourceRect corner, so alphaPoint lines up
    // with that corner even when the source is cut.
    int ax = 0, ay = 0;
    PixelBox alphaBox;
    if (alphaBitmap) {
        ax = PixelBox::toPixel(alphaPoint.x) - PixelBox::truncated(sourceRect).left;
        ay = PixelBox::toPixel(alphaPoint.y) - PixelBox::truncated(sourceRect).top;
        alphaBox = alphaBitmap->bounds();
    }

    // A plain copy between two bitmaps into a transparent one takes the words as they are.
    if (!alphaBitmap && !mergeAlpha && mTransparent && &source != this) {
        // Both bitmaps store premultiplied words and an opaque source's words have alpha 0xFF, so
        // rows copy word for word, one copy_n of to.width() words per row.
        const uint32_t* src = source.data();
        for (int y = to.top; y < to.bottom; ++y) {
            std::copy_n(src + static_cast<size_t>(y - dy) * source.mWidth + (to.left - dx), to.width(),
                        mPixels.data() + static_cast<size_t>(y) * mWidth + to.left);
        }
        return;
    }

    // Copying within one bitmap reads from a snapshot, so overlapping areas come out whole.
    std::vector<uint32_t> snapshot;
    const uint32_t* src = source.data();
    int srcWidth = source.mWidth;
    // The snapshot is the whole pixel vector, so reads see the state before any pixel of this copy
    // was written.
    if (&source == this) {
        snapshot.assign(mPixels.begin(), mPixels.end());
        src = snapshot.data();
    }

    for (int y = to.top; y < to.bottom; ++y) {
        for (int x = to.left; x < to.right; ++x) {
            int sx = x - dx, sy = y - dy;
            uint32_t pixel = src[static_cast<size_t>(sy) * srcWidth + sx];
            if (alphaBitmap) {
                int px = sx + ax, py = sy + ay;
                bool inside =
                    px >= alphaBox.left && px < alphaBox.right && py >= alphaBox.top && py < alphaBox.bottom;
                // The factor is the stored alpha byte of the alpha bitmap, which equals its
                // straight alpha; positions outside that bitmap give 0 and the source pixel
                // vanishes.
                uint32_t factor =
                    inside ? pixel::alpha(
                                 alphaBitmap->mPixels[static_cast<size_t>(py) * alphaBitmap->mWidth + px])
                           : 0;
                pixel = pixel::scale(pixel, factor);
            }
            uint32_t& dst = mPixels[static_cast<size_t>(y) * mWidth + x];
            if (mergeAlpha)
                dst = pixel::over(pixel, dst);
            else
                dst = mTransparent ? pixel : (unpremultiply(pixel) | 0xFF000000u);
            // After a merge into an opaque bitmap the blend may lower alpha, so it is forced back
            // to 0xFF.
            if (!mTransparent) dst |= 0xFF000000u;
        }
    }
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix, std::optional<Rectangle> clipRect,
                      bool smoothing) {
    // The clip starts as the whole bitmap and is narrowed by clipRect in this bitmap's pixels.
    PixelBox clip = bounds();
    if (clipRect) clip = clip.intersection(PixelBox::truncated(*clipRect));
    drawWithAlpha(source, matrix, clip, smoothing, 1.0);
}

void BitmapData::draw(const DisplayObject& source, const Matrix& matrix, std::optional<Rectangle> clipRect,
                      bool smoothing) {
    DisplayObject::DrawState state;
    state.target = this;
    state.matrix = matrix;
    state.clip = bounds();
    if (clipRect) state.clip = state.clip.intersection(PixelBox::truncated(*clipRect));
    state.smoothing = smoothing;
    // An empty clip skips the object's drawing entirely.
    if (state.clip.empty()) return;
    source.drawContent(state);
}

void BitmapData::drawWithAlpha(const BitmapData& source, const Matrix& matrix, PixelBox clip, bool smoothing,
                               double alpha) {
    // Reading the source's size raises ArgumentError when the source is disposed.
    int sw = source.width();
    int sh = source.height();
    Matrix inverse = matrix;
    double det = matrix.a * matrix.d - matrix.b * matrix.c;
    // A singular or non-finite matrix has no usable inverse, so nothing is drawn.
    if (det == 0 || !std::isfinite(det) || !std::isfinite(matrix.tx) || !std::isfinite(matrix.ty)) return;
    inverse.invert();

    // The target pixels the source can reach: its corners mapped through the matrix.
    Point corners[] = {matrix.transformPoint({0, 0}), matrix.transformPoint({double(sw), 0}),
                       matrix.transformPoint({0, double(sh)}),
                       matrix.transformPoint({double(sw), double(sh)})};
    // The box around all four mapped corners covers rotations and flips, where any corner may be
    // the leftmost or topmost.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    PixelBox box =
        PixelBox::enclosing({minX, minY, maxX - minX, maxY - minY}).intersection(bounds()).intersection(clip);
    if (box.empty()) return;
    // NaN counts as transparent.
    auto opacity = static_cast<uint32_t>(std::lround((alpha > 0 ? std::min(alpha, 1.0) : 0.0) * 255));
    if (opacity == 0) return;

    std::vector<uint32_t> snapshot;
    const uint32_t* src = source.data();
    // Drawing a bitmap onto itself samples a snapshot, so pixels already blended are not sampled
    // again.
    if (&source == this) {
        snapshot.assign(mPixels.begin(), mPixels.end());
        src = snapshot.data();
    }
    auto texel = [&](int x, int y) {
        // Clamping repeats the edge pixels, so the bilinear neighbours of a sample on the last row
        // or column stay inside the source.
        x = std::clamp(x, 0, sw - 1);
        y = std::clamp(y, 0, sh - 1);
        return src[static_cast<size_t>(y) * sw + x];
    };

    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            // Each target pixel's centre is mapped back into the source; samples outside it, NaN
            // included, leave the pixel untouched.
            Point s = inverse.transformPoint({x + 0.5, y + 0.5});
            if (!(s.x >= 0 && s.x < sw && s.y >= 0 && s.y < sh)) continue;
            uint32_t pixel;
            if (smoothing) {
                // Subtracting 0.5 puts source pixel centres on whole numbers: s.x 3.75 gives u
                // 3.25, x0 3 and wx 0.25, so three quarters of pixel 3 and one quarter of pixel 4.
                double u = s.x - 0.5, v = s.y - 0.5;
                double fu = std::floor(u), fv = std::floor(v);
                int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
                double wx = u - fu, wy = v - fv;
                uint32_t p00 = texel(x0, y0), p10 = texel(x0 + 1, y0);
                uint32_t p01 = texel(x0, y0 + 1), p11 = texel(x0 + 1, y0 + 1);
                auto mix = [&](int shift) {
                    double top = ((p00 >> shift) & 0xFF) * (1 - wx) + ((p10 >> shift) & 0xFF) * wx;
                    double bottom = ((p01 >> shift) & 0xFF) * (1 - wx) + ((p11 >> shift) & 0xFF) * wx;
                    return static_cast<uint32_t>(std::lround(top * (1 - wy) + bottom * wy));
                };
                pixel = pixel::clampToAlpha(pixel::pack(mix(24), mix(16), mix(8), mix(0)));
            } else {
                // s is non-negative here, so truncation picks the source pixel that contains the
                // sample.
                pixel = src[static_cast<size_t>(s.y) * sw + static_cast<size_t>(s.x)];
            }
            uint32_t& dst = mPixels[static_cast<size_t>(y) * mWidth + x];
            // The sample is scaled by the opacity, then blended over the target; an opaque target
            // keeps alpha 0xFF.
            dst = pixel::over(pixel::scale(pixel, opacity), dst);
            if (!mTransparent) dst |= 0xFF000000u;
        }
    }
}

void BitmapData::drawReduced(const BitmapData& source, int level) {
    const int sw = source.width();
    const int sh = source.height();
    // The fast path needs level 1 to 30, so that 1 << level stays within int, and a separate
    // source, since it reads the source while writing this bitmap without a snapshot.
    const bool halves = level >= 1 && level < 31 && &source != this;
    const int w = halves ? sw >> level : 0;
    const int h = halves ? sh >> level : 0;
    // Only where the source halves evenly down to this level does every target pixel's centre
    // map halfway between four source pixels; elsewhere the general draw places the samples.
    if (w < 1 || h < 1 || (w << level) != sw || (h << level) != sh) {
        const double scale = std::ldexp(1.0, -level);
        draw(source, Matrix(scale, 0, 0, scale, 0, 0), std::nullopt, true);
        return;
    }
    checkValid();
    const uint32_t* src = source.data();
    // The target need not be exactly w by h; only the part both cover is written.
    const int right = std::min(w, mWidth);
    const int bottom = std::min(h, mHeight);
    // Each target pixel's 2^level square has its central 2 by 2 block starting at 2^(level-1) - 1:
    // 0 for level 1, 1 for level 2 (pixels 1 and 2 of 0..3).
    const int first = (1 << (level - 1)) - 1;
    const uint32_t opaque = mTransparent ? 0 : 0xFF000000u;
    for (int y = 0; y < bottom; ++y) {
        const uint32_t* top = src + static_cast<size_t>((y << level) + first) * sw + first;
        const uint32_t* below = top + sw;
        uint32_t* out = mPixels.data() + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < right; ++x) {
            const size_t sx = static_cast<size_t>(x) << level;
            const uint32_t p00 = top[sx], p10 = top[sx + 1], p01 = below[sx], p11 = below[sx + 1];
            // The bilinear weights are all one half: each channel is the mean of four, halves
            // rounded up, two channels at a time in the halves of a word (a sum needs 10 bits).
            constexpr uint32_t kLanes = 0x00FF00FFu;
            // Adding 2 before the shift rounds: channels 10, 11, 11, 11 sum to 43, and (43 + 2) >>
            // 2 = 11. The mask after the shift drops the bits the upper lane moved down into the
            // lower lane's gap.
            const uint32_t redBlue =
                (((p00 & kLanes) + (p10 & kLanes) + (p01 & kLanes) + (p11 & kLanes) + 0x00020002u) >> 2) &
                kLanes;
            const uint32_t alphaGreen = ((((p00 >> 8) & kLanes) + ((p10 >> 8) & kLanes) +
                                          ((p01 >> 8) & kLanes) + ((p11 >> 8) & kLanes) + 0x00020002u) >>
                                         2) &
                                        kLanes;
            const uint32_t pixel = pixel::clampToAlpha(alphaGreen << 8 | redBlue);
            // Over a clear pixel (a fresh level) the blend gives the pixel itself.
            const uint32_t under = out[x];
            out[x] = (under == 0 ? pixel : pixel::over(pixel, under)) | opaque;
        }
    }
}

std::vector<uint8_t> BitmapData::getPixels(const Rectangle& rect) const {
    // An empty or fully off-bitmap rect answers an empty vector.
    PixelBox box = PixelBox::truncated(rect).intersection(bounds());
    std::vector<uint8_t> bytes;
    if (box.empty()) return bytes;
    bytes.reserve(static_cast<size_t>(box.width()) * box.height() * 4);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            uint32_t argb = unpremultiply(mPixels[static_cast<size_t>(y) * mWidth + x]);
            // The bytes go alpha, red, green, blue, matching the order setPixels reads.
            bytes.insert(bytes.end(), {static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                                       static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)});
        }
    }
    return bytes;
}

void BitmapData::setPixels(const Rectangle& rect, std::span<const uint8_t> bytes) {
    PixelBox box = PixelBox::truncated(rect).intersection(bounds());
    if (box.empty()) return;
    // The size is checked before any pixel is written, so a short buffer leaves the bitmap
    // unchanged.
    size_t needed = static_cast<size_t>(box.width()) * box.height() * 4;
    if (bytes.size() < needed)
        throw RangeError("End of data: " + std::to_string(needed) + " bytes of pixels needed, " +
                         std::to_string(bytes.size()) + " given.");
    const uint8_t* p = bytes.data();
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x, p += 4) {
            uint32_t argb = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            mPixels[static_cast<size_t>(y) * mWidth + x] = storable(argb);
        }
    }
}

Ref<BitmapData> BitmapData::clone() const {
    checkValid();
    // Unfilled skips the fill, since every pixel is copied in on the next line.
    auto copy = make<BitmapData>(mWidth, mHeight, mTransparent, Unfilled{});
    copy->mPixels = mPixels;
    return copy;
}

void BitmapData::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    // Swapping with an empty vector releases the memory, which clear would keep reserved.
    decltype(mPixels)().swap(mPixels);
}

// Each channel is c * a / 255 rounded to nearest: 0x80FF0000 gives (255 * 128 + 127) / 255 = 128,
// so 0x80800000. Alpha 0 answers 0, dropping the colour.
uint32_t BitmapData::premultiply(uint32_t argb) noexcept {
    uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
}

// The reverse rounding, (c * 255 + a / 2) / a: 0x80800000 gives 255 again, so 0x80FF0000. A
// channel above its alpha would exceed 255 and is clamped.
uint32_t BitmapData::unpremultiply(uint32_t premultiplied) noexcept {
    uint32_t a = premultiplied >> 24;
    if (a == 0xFF) return premultiplied;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) {
        uint32_t value = (c * 255 + a / 2) / a;
        return value > 255 ? 255u : value;
    };
    return (a << 24) | (channel((premultiplied >> 16) & 0xFF) << 16) |
           (channel((premultiplied >> 8) & 0xFF) << 8) | channel(premultiplied & 0xFF);
}

void BitmapData::checkValid() const {
    if (mDisposed) throw ArgumentError(kInvalid, kInvalidId);
}

uint32_t BitmapData::storable(uint32_t argb) const noexcept {
    // An opaque bitmap ignores the given alpha by forcing 0xFF; a transparent one stores the
    // premultiplied word.
    return mTransparent ? premultiply(argb) : (argb | 0xFF000000u);
}

} // namespace platform
