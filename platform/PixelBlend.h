#pragma once

#include <cstdint>

// Arithmetic on premultiplied 0xAARRGGBB words, shared by the bitmap operations, the shape
// rasteriser and the text renderer so that they all blend alike.
namespace platform::pixel {

constexpr uint32_t alpha(uint32_t p) {
    return p >> 24;
}
constexpr uint32_t red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
constexpr uint32_t green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
constexpr uint32_t blue(uint32_t p) {
    return p & 0xFF;
}
constexpr uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// x * y / 255, rounded to nearest, for 8-bit x and y.
constexpr uint32_t mul255(uint32_t x, uint32_t y) {
    uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Source over destination, both premultiplied.
constexpr uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t sa = alpha(src);
    if (sa == 255) return src;
    if (sa == 0 && src == 0) return dst;
    uint32_t inv = 255 - sa;
    return pack(sa + mul255(alpha(dst), inv), red(src) + mul255(red(dst), inv),
                green(src) + mul255(green(dst), inv), blue(src) + mul255(blue(dst), inv));
}

// A premultiplied colour scaled by an 8-bit factor (coverage or alpha), every channel alike.
constexpr uint32_t scale(uint32_t p, uint32_t factor) {
    if (factor == 255) return p;
    return pack(mul255(alpha(p), factor), mul255(red(p), factor), mul255(green(p), factor),
                mul255(blue(p), factor));
}

// Keeps a premultiplied word valid: no colour channel above its alpha.
constexpr uint32_t clampToAlpha(uint32_t p) {
    uint32_t a = alpha(p);
    auto c = [a](uint32_t v) { return v > a ? a : v; };
    return pack(a, c(red(p)), c(green(p)), c(blue(p)));
}

} // namespace platform::pixel
