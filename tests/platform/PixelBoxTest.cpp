/*
 * Checks how PixelBox turns its four int sides into a width and height that stay in the int range.
 * It also checks how its two factories turn a double Rectangle, including infinite and NaN values,
 * into int sides bounded by 1 << 29.
 */
#include "platform/PixelBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::PixelBox;
using platform::Rectangle;

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Boxes whose sides lie at the ends of the int range: a size that does not fit an int is held
// to the largest one rather than wrapping to a negative width.
TEST(PixelBox, SizesAtTheEndsOfTheIntRangeNeverWrap) {
    // Each case gives the box as left, top, right, bottom, then its expected width and height. {5,
    // 5, 1, 1} shows that a negative size which fits is kept, while -1 to kMax, whose true width
    // is kMax + 1, is held at kMax.
    const struct {
        PixelBox box;
        int width;
        int height;
    } cases[] = {
        {{0, 0, 10, 20}, 10, 20},    {{kMin, kMin, kMax, kMax}, kMax, kMax},
        {{-1, 0, kMax, 1}, kMax, 1}, {{kMin, 0, 0, 0}, kMax, 0},
        {{5, 5, 1, 1}, -4, -4},      {{kMax, kMax, kMin, kMin}, kMin, kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.box.width(), c.width) << c.box.left << ".." << c.box.right;
        EXPECT_EQ(c.box.height(), c.height) << c.box.top << ".." << c.box.bottom;
    }
}

TEST(PixelBox, RectanglesOfAnyNumbersBecomeBoxesWithinBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int kLimit = 1 << 29;
    // The expected sides fit the infinities being held at kLimit and the NaN height counting as
    // zero: right is -kLimit + kLimit = 0 and bottom is kLimit + 0.
    const PixelBox huge = PixelBox::truncated(Rectangle(-inf, 1e300, inf, nan));
    EXPECT_EQ(huge.left, -kLimit);
    EXPECT_EQ(huge.top, kLimit);
    EXPECT_EQ(huge.right, 0);
    EXPECT_EQ(huge.bottom, kLimit);
    EXPECT_EQ(huge.width(), kLimit);

    // The sides match truncating position and size separately and then adding them: left 1 and top
    // -1 come from 1.9 and -1.9, right is 1 + 2 = 3 and bottom is -1 + 2 = 1.
    const PixelBox truncated = PixelBox::truncated(Rectangle(1.9, -1.9, 2.5, 2.5));
    EXPECT_EQ(truncated.left, 1);
    EXPECT_EQ(truncated.top, -1);
    EXPECT_EQ(truncated.right, 3);
    EXPECT_EQ(truncated.bottom, 1);

    // Here each side is rounded outward from the rectangle's own edges: floor(-1.9) = -2, ceil(1.9
    // + 2.5) = 5 and ceil(-1.9 + 2.5) = 1.
    const PixelBox enclosing = PixelBox::enclosing(Rectangle(1.9, -1.9, 2.5, 2.5));
    EXPECT_EQ(enclosing.left, 1);
    EXPECT_EQ(enclosing.top, -2);
    EXPECT_EQ(enclosing.right, 5);
    EXPECT_EQ(enclosing.bottom, 1);
}

} // namespace
