#pragma once

#include <string_view>

#include "platform/Matrix.h"
#include "platform/Rectangle.h"
#include "scene/ScaleMode.h"

namespace engine {

// Rectangle operations of the framework. Every operation with a result comes twice: returning a
// new rectangle, and filling (and returning) the caller's, which allocates nothing.
class RectangleUtil {
public:
    RectangleUtil() = delete;

    // The overlap of two rectangles. Rectangles that only touch give a rectangle of zero width
    // or height on the contact line; rectangles apart give (0, 0, 0, 0).
    static platform::Rectangle intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2);
    static platform::Rectangle& intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2,
                                          platform::Rectangle& result);

    // `rectangle`'s size scaled by the mode's factor and centred in `into`. With `pixelPerfect`
    // the factor snaps to a whole number, or to 1/n below 1. An unknown mode raises
    // ArgumentError "Invalid scaleMode: " followed by the mode.
    static platform::Rectangle fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                                   std::string_view scaleMode = ScaleMode::SHOW_ALL,
                                   bool pixelPerfect = false);
    static platform::Rectangle& fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                                    std::string_view scaleMode, bool pixelPerfect,
                                    platform::Rectangle& result);

    // Makes negative extents positive in place; the rectangle keeps covering the same area.
    static void normalize(platform::Rectangle& rect);

    // The axis-aligned bounds of the rectangle transformed by the matrix.
    static platform::Rectangle getBounds(const platform::Rectangle& rectangle,
                                         const platform::Matrix& matrix);
    static platform::Rectangle& getBounds(const platform::Rectangle& rectangle,
                                          const platform::Matrix& matrix, platform::Rectangle& result);

private:
    static double nextSuitableScaleFactor(double factor, bool up);
};

} // namespace engine
