/*
 * Names sixteen colours as packed integers and converts between a packed colour and its four 8-bit
 * components. The getters shift the wanted byte down and mask it, while rgb and argb shift each
 * component into place and OR them together. Every member is static and constexpr, and the deleted
 * constructor keeps the class from being instantiated.
 */
#pragma once

#include <cstdint>

namespace engine {

// Colours packed as 0xAARRGGBB; the named ones carry no alpha.
class Color {
public:
    Color() = delete;

    static constexpr std::uint32_t WHITE = 0xFFFFFF;
    static constexpr std::uint32_t SILVER = 0xC0C0C0;
    static constexpr std::uint32_t GRAY = 0x808080;
    static constexpr std::uint32_t BLACK = 0x000000;
    static constexpr std::uint32_t RED = 0xFF0000;
    static constexpr std::uint32_t MAROON = 0x800000;
    static constexpr std::uint32_t YELLOW = 0xFFFF00;
    static constexpr std::uint32_t OLIVE = 0x808000;
    static constexpr std::uint32_t LIME = 0x00FF00;
    static constexpr std::uint32_t GREEN = 0x008000;
    static constexpr std::uint32_t AQUA = 0x00FFFF;
    static constexpr std::uint32_t TEAL = 0x008080;
    static constexpr std::uint32_t BLUE = 0x0000FF;
    static constexpr std::uint32_t NAVY = 0x000080;
    static constexpr std::uint32_t FUCHSIA = 0xFF00FF;
    static constexpr std::uint32_t PURPLE = 0x800080;

    // Each getter returns a value in 0..255 whatever the input, because the byte is masked after
    // the shift: getRed(0x80FF8040) shifts to 0x80FF and masks to 0xFF, 255. getAlpha of any named
    // colour is 0.
    static constexpr std::int32_t getAlpha(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 24) & 0xFF);
    }
    static constexpr std::int32_t getRed(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 16) & 0xFF);
    }
    static constexpr std::int32_t getGreen(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 8) & 0xFF);
    }
    static constexpr std::int32_t getBlue(std::uint32_t color) {
        return static_cast<std::int32_t>(color & 0xFF);
    }

    // The components are neither clamped nor masked: a value above 255 spills into the next
    // component, and the sum wraps at 32 bits.
    static constexpr std::uint32_t rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
        // Example: rgb(255, 128, 64) gives 0xFF0000 | 0x8000 | 0x40 = 0xFF8040, whose alpha byte
        // is 0.
        return (bits(red) << 16) | (bits(green) << 8) | bits(blue);
    }
    static constexpr std::uint32_t argb(std::int32_t alpha, std::int32_t red, std::int32_t green,
                                        std::int32_t blue) {
        // argb(255, 255, 0, 0) gives 0xFFFF0000. The alpha shift works on the unsigned value, so
        // an alpha above 127 sets the top bit without signed overflow.
        return (bits(alpha) << 24) | (bits(red) << 16) | (bits(green) << 8) | bits(blue);
    }

private:
    // Converts before any shift, so every shift in rgb and argb works on an unsigned 32-bit value.
    static constexpr std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
};

} // namespace engine
