#pragma once

#include "platform/Rectangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// A box of whole pixels: [left, right) × [top, bottom).
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr bool empty() const noexcept { return right <= left || bottom <= top; }
    // Sides as wide as the int range (a box from -2^31 to 2^31 - 1) are held to its largest
    // value instead of wrapping to a negative size.
    constexpr int width() const noexcept { return span(left, right); }
    constexpr int height() const noexcept { return span(top, bottom); }

    constexpr PixelBox intersection(const PixelBox& other) const noexcept {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }

    // A rectangle in whole pixels: x, y, width and height each truncated toward zero, as the
    // bitmap operations take them. NaN counts as 0; huge values are held at ±2^29 so that
    // sums cannot overflow.
    static PixelBox truncated(const Rectangle& rect) noexcept {
        int x = toPixel(rect.x);
        int y = toPixel(rect.y);
        return {x, y, x + toPixel(rect.width), y + toPixel(rect.height)};
    }

    // The pixels a rectangle touches at all (its edges rounded outwards).
    static PixelBox enclosing(const Rectangle& rect) noexcept {
        return {toPixel(std::floor(rect.x)), toPixel(std::floor(rect.y)), toPixel(std::ceil(rect.right())),
                toPixel(std::ceil(rect.bottom()))};
    }

    static constexpr int span(int from, int to) noexcept {
        const long long size = static_cast<long long>(to) - from;
        return static_cast<int>(
            std::clamp<long long>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    static int toPixel(double value) noexcept {
        constexpr double kLimit = 1 << 29;
        if (!(value == value)) return 0;
        return static_cast<int>(std::clamp(value, -kLimit, kLimit));
    }
};

} // namespace platform
