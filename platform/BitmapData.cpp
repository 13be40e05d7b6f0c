#include "platform/BitmapData.h"

#include "platform/Error.h"

namespace platform {

namespace {

constexpr const char* kInvalid = "Invalid BitmapData.";
constexpr int kInvalidId = 2015;

bool validSize(int size) { return size >= 1 && size <= BitmapData::kMaxSize; }

} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    if (!validSize(width) || !validSize(height)) throw ArgumentError(kInvalid, kInvalidId);
    mPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), storable(fillColor));
}

int BitmapData::width() const {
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
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return unpremultiply(mPixels[static_cast<size_t>(y) * mWidth + x]);
}

uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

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
    mPixels[static_cast<size_t>(y) * mWidth + x] = storable(alpha | (rgb & 0xFFFFFF));
}

void BitmapData::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    std::vector<uint32_t>().swap(mPixels);
}

uint32_t BitmapData::premultiply(uint32_t argb) noexcept {
    uint32_t a = argb >> 24;
    if (a == 0xFF) return argb;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
           channel(argb & 0xFF);
}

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
    return mTransparent ? premultiply(argb) : (argb | 0xFF000000u);
}

} // namespace platform
