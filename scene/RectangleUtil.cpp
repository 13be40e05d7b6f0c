/*
 * Free-standing rectangle arithmetic: overlap, scaling one rectangle into another, making extents
 * positive and bounding a transformed rectangle. Each result-producing operation has a version
 * that writes into a caller-supplied rectangle and returns it, plus a convenience version that
 * forwards to it with a fresh local. `fit` relies on the private `nextSuitableScaleFactor` to snap
 * factors when `pixelPerfect` is set.
 */
#include "scene/RectangleUtil.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/Error.h"
#include "platform/Point.h"
#include "scene/MatrixUtil.h"

namespace engine {

using platform::Matrix;
using platform::Point;
using platform::Rectangle;

Rectangle RectangleUtil::intersect(const Rectangle& rect1, const Rectangle& rect2) {
    Rectangle result;
    return intersect(rect1, rect2, result);
}

Rectangle& RectangleUtil::intersect(const Rectangle& rect1, const Rectangle& rect2, Rectangle& result) {
    double left = rect1.x > rect2.x ? rect1.x : rect2.x;
    // All four edges are read before `result` is written, so `result` may be one of the inputs.
    double right = rect1.right() < rect2.right() ? rect1.right() : rect2.right();
    double top = rect1.y > rect2.y ? rect1.y : rect2.y;
    double bottom = rect1.bottom() < rect2.bottom() ? rect1.bottom() : rect2.bottom();

    // The tests are strict, so equal edges survive as a zero-width or zero-height rectangle on the
    // contact line.
    if (left > right || top > bottom)
        result.setEmpty();
    else
        result.setTo(left, top, right - left, bottom - top);
    return result;
}

Rectangle RectangleUtil::fit(const Rectangle& rectangle, const Rectangle& into, std::string_view scaleMode,
                             bool pixelPerfect) {
    Rectangle result;
    return fit(rectangle, into, scaleMode, pixelPerfect, result);
}

Rectangle& RectangleUtil::fit(const Rectangle& rectangle, const Rectangle& into, std::string_view scaleMode,
                              bool pixelPerfect, Rectangle& result) {
    if (!ScaleMode::isValid(scaleMode))
        throw platform::ArgumentError("Invalid scaleMode: " + std::string(scaleMode));

    double width = rectangle.width;
    double height = rectangle.height;
    double factorX = into.width / width;
    double factorY = into.height / height;
    // `NONE` keeps this factor of 1, so the size is unchanged and only centred.
    double factor = 1;

    if (scaleMode == ScaleMode::SHOW_ALL) {
        // Example: 100x50 into 300x300 gives factors 3 and 6; showAll takes 3, giving 300x150 at y
        // 75.
        factor = factorX < factorY ? factorX : factorY;
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, false);
    } else if (scaleMode == ScaleMode::NO_BORDER) {
        // With the same numbers noBorder takes 6, giving 600x300 at x -150.
        factor = factorX > factorY ? factorX : factorY;
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, true);
    }

    width *= factor;
    height *= factor;
    result.setTo(into.x + (into.width - width) * 0.5, into.y + (into.height - height) * 0.5, width, height);
    return result;
}

double RectangleUtil::nextSuitableScaleFactor(double factor, bool up) {
    // No fraction 1/n reaches zero or below: such a factor has nothing to snap to.
    if (factor <= 0) return factor;

    // Both searches look for the first divisor at which a comparison that only ever turns from
    // true to false fails. Starting near the answer instead of at 1 gives the same divisor
    // without counting up to it, which tiny factors would make endless.
    constexpr double exactIntegers = 4503599627370496.0; // 2^52
    if (up) {
        // Above 0.5 the next whole number is used: 0.6 gives 1.
        if (factor >= 0.5) return std::ceil(factor);
        // The estimate lies at or just below the divisor n where 1/n is still above the factor but
        // 1/(n+1) is not. Example: 0.3 starts at 2, steps to 3 since 1/3 > 0.3, and stops because
        // 1/4 is not, giving 1/3.
        double divisor = std::fmax(1, std::floor(1 / factor) - 1);
        // At divisors this large the estimate is returned without refinement.
        if (divisor >= exactIntegers) return 1 / divisor;
        while (divisor > 1 && !(1 / divisor > factor))
            divisor -= 1;
        while (1 / (divisor + 1) > factor)
            divisor += 1;
        return 1 / divisor;
    }
    // Example: 2.7 gives 2.
    if (factor >= 1) return std::floor(factor);
    // Downward, the result is the largest 1/n not above the factor. Example: 0.3 starts at 3,
    // steps to 4 since 1/3 > 0.3, and gives 0.25.
    double divisor = std::fmax(1, std::floor(1 / factor));
    if (divisor >= exactIntegers) return 1 / divisor;
    while (divisor > 1 && !(1 / (divisor - 1) > factor))
        divisor -= 1;
    while (1 / divisor > factor)
        divisor += 1;
    return 1 / divisor;
}

void RectangleUtil::normalize(Rectangle& rect) {
    // Example: x 10, width -4 becomes x 6, width 4.
    if (rect.width < 0) {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
}

Rectangle RectangleUtil::getBounds(const Rectangle& rectangle, const Matrix& matrix) {
    Rectangle result;
    return getBounds(rectangle, matrix, result);
}

Rectangle& RectangleUtil::getBounds(const Rectangle& rectangle, const Matrix& matrix, Rectangle& result) {
    // Starting the minima at the largest double and the maxima at its negation lets the first
    // corner set all four.
    constexpr double largest = std::numeric_limits<double>::max();
    constexpr Point corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    double minX = largest, minY = largest;
    double maxX = -largest, maxY = -largest;

    for (const Point& corner : corners) {
        // The 0/1 factors pick the four corners. Example: (0, 0, 10, 20) turned by 90° maps to
        // (0,0), (0,10), (-20,0) and (-20,10), giving (-20, 0, 20, 10).
        Point p = MatrixUtil::transformCoords(matrix, rectangle.x + corner.x * rectangle.width,
                                              rectangle.y + corner.y * rectangle.height);
        if (maxX < p.x) maxX = p.x;
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (maxY < p.y) maxY = p.y;
    }

    result.setTo(minX, minY, maxX - minX, maxY - minY);
    return result;
}

} // namespace engine
