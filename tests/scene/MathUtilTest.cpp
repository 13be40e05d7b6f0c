/*
 * Checks the angle, plane-intersection and alignment-name helpers with exact comparisons. The
 * intersection test covers both the returning overload and the one that fills the caller's point.
 * The alignment test shows that name matching is case-sensitive.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "scene/HAlign.h"
#include "scene/MathUtil.h"
#include "scene/VAlign.h"
#include "tests/support/Numbers.h"

namespace {

using engine::MathUtil;
using platform::Point;
using platform::Vector3D;

using testing_support::kPi;

TEST(MathUtil, NormalizeAngle) {
    struct Case {
        double angle, expected;
    };
    // Results stay between -π and π inclusive: π and -π keep their sign, 5π lands on π, -7π/2 on
    // π/2, and 0.5 passes through unchanged. EXPECT_EQ is exact, so every value must match bit for
    // bit.
    const Case cases[] = {
        {3 * kPi / 2, -kPi / 2},
        {-3 * kPi / 2, kPi / 2},
        {kPi, kPi},
        {-kPi, -kPi},
        {5 * kPi, kPi},
        {2 * kPi, 0},
        {0.5, 0.5},
        {-7 * kPi / 2, kPi / 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathUtil::normalizeAngle(c.angle), c.expected) << c.angle;
    EXPECT_TRUE(std::isnan(MathUtil::normalizeAngle(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(MathUtil::TWO_PI, 2 * kPi);
}

TEST(MathUtil, IntersectLineWithXYPlane) {
    // The line from z = -1 to z = 1 crosses z = 0 halfway between the two points, at (1, 2).
    EXPECT_EQ(MathUtil::intersectLineWithXYPlane({0, 0, -1}, {2, 4, 1}), Point(1, 2));

    Point result(7, 7);
    // From (1,1,2) the line moves (2,4) in xy for each 2 in z, so stepping back once reaches z = 0
    // at (-1, -3).
    EXPECT_EQ(&MathUtil::intersectLineWithXYPlane({1, 1, 2}, {3, 5, 4}, result), &result);
    EXPECT_EQ(result, Point(-1, -3));

    // A line parallel to the plane has no intersection: no error, just no finite point.
    Point parallel = MathUtil::intersectLineWithXYPlane({0, 0, 1}, {2, 4, 1});
    EXPECT_FALSE(std::isfinite(parallel.x));
}

TEST(Alignment, IsValidComparesExactly) {
    EXPECT_TRUE(engine::HAlign::isValid("center"));
    EXPECT_TRUE(engine::HAlign::isValid("left"));
    EXPECT_TRUE(engine::HAlign::isValid("right"));
    EXPECT_FALSE(engine::HAlign::isValid("Center"));
    EXPECT_FALSE(engine::HAlign::isValid("top"));
    EXPECT_TRUE(engine::VAlign::isValid("top"));
    EXPECT_TRUE(engine::VAlign::isValid("center"));
    EXPECT_TRUE(engine::VAlign::isValid("bottom"));
    EXPECT_FALSE(engine::VAlign::isValid("left"));
    EXPECT_FALSE(engine::VAlign::isValid(""));
    EXPECT_EQ(engine::HAlign::CENTER, engine::VAlign::CENTER);
}

} // namespace
