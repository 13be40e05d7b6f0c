/*
 * Checks the RectangleUtil helpers and ScaleMode::isValid against fixed cases. The helpers covered
 * are intersecting, fitting by scale mode, pixel-perfect snapping of the fit factor, normalizing,
 * and bounds under a matrix. Each helper that also takes a result rectangle must return that same
 * reference and write what its returning form gives. Snapping is read back through snapped() and
 * checked three ways: against a table, against the counting search countedSnap() on 1/n boundaries
 * and random factors, and on factors too small to count to.
 */
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "scene/RectangleUtil.h"
#include "scene/ScaleMode.h"
#include "tests/support/Numbers.h"

namespace {

using engine::RectangleUtil;
using engine::ScaleMode;
using platform::Matrix;
using platform::Rectangle;

using testing_support::kNaN;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(RectangleUtil, Intersect) {
    struct Case {
        const char* name;
        Rectangle a, b, expected;
    };
    // "apart" gives all zeros, while touching edges keep a zero-width strip at x = 10. In
    // "overlap" both axes share 5..10, giving {5, 5, 5, 5}.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {"apart", {0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {"touching keeps the contact line", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectangleUtil::intersect(c.a, c.b), c.expected) << c.name;
        // Non-zero start values show any field the output form fails to write; the swapped
        // argument order also checks that intersect is symmetric.
        Rectangle result(1, 2, 3, 4);
        EXPECT_EQ(&RectangleUtil::intersect(c.b, c.a, result), &result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(RectangleUtil, FitScalesByTheModeAndCentres) {
    struct Case {
        std::string_view mode;
        Rectangle expected;
    };
    // Fitting 100 × 50 into 300 × 300: SHOW_ALL takes the smaller factor 3 (300 × 150, centred at
    // y = 75); NO_BORDER takes the larger factor 6 (600 × 300, centred at x = -150); NONE keeps
    // the size, centred at (100, 125).
    const Case cases[] = {
        {ScaleMode::SHOW_ALL, {0, 75, 300, 150}},
        {ScaleMode::NO_BORDER, {-150, 0, 600, 300}},
        {ScaleMode::NONE, {100, 125, 100, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectangleUtil::fit({0, 0, 100, 50}, {0, 0, 300, 300}, c.mode), c.expected) << c.mode;
        // The factors 3 and 6 are already whole, so pixel-perfect snapping changes nothing.
        EXPECT_EQ(RectangleUtil::fit({0, 0, 100, 50}, {0, 0, 300, 300}, c.mode, true), c.expected) << c.mode;
    }
    // Without a mode the result matches SHOW_ALL, placed from the target's own origin (y = 20 +
    // 75); the source position (7, 7) plays no part.
    EXPECT_EQ(RectangleUtil::fit({7, 7, 100, 50}, {10, 20, 300, 300}), Rectangle(10, 95, 300, 150));

    Rectangle result;
    // The factor 2.5 snaps down to 2 under SHOW_ALL, so 200 × 200 centred in 250 leaves 25 on each
    // side.
    EXPECT_EQ(&RectangleUtil::fit({0, 0, 100, 100}, {0, 0, 250, 250}, ScaleMode::SHOW_ALL, true, result),
              &result);
    EXPECT_EQ(result, Rectangle(25, 25, 200, 200));
}

TEST(RectangleUtil, FitRejectsAnUnknownModeFirst) {
    Rectangle result(1, 2, 3, 4);
    try {
        RectangleUtil::fit({0, 0, 100, 50}, {0, 0, 300, 300}, "stretch", false, result);
        FAIL() << "no error";
    } catch (const platform::ArgumentError& e) {
        EXPECT_EQ(e.message(), "Invalid scaleMode: stretch");
        EXPECT_EQ(e.errorID(), 0);
    }
    // The result is untouched, so the mode is checked before anything is written.
    EXPECT_EQ(result, Rectangle(1, 2, 3, 4));
}

// A unit rectangle fitted into a square of side f has exactly the snapped factor as its width.
double snapped(double factor, bool up) {
    // NO_BORDER rounds the factor up and SHOW_ALL rounds it down, which is what the up flag
    // chooses between.
    return RectangleUtil::fit({0, 0, 1, 1}, {0, 0, factor, factor},
                              up ? ScaleMode::NO_BORDER : ScaleMode::SHOW_ALL, true)
        .width;
}

TEST(RectangleUtil, PixelPerfectSnapsToWholeNumbersOrOneOverN) {
    struct Case {
        double factor;
        bool up;
        double expected;
    };
    // Rounding down floors factors from 1 upward, and rounding up takes the ceiling from 0.5
    // upward; below those thresholds the result is some 1/n. Rounding up from an exact 1/n moves
    // to 1/(n - 1), so 1/3 gives 0.5. For 0.0099, 1/101 is the first fraction above it and 1/102
    // the first below.
    const Case cases[] = {
        {2.5, false, 2},
        {2.5, true, 3},
        {0.7, false, 0.5},
        {0.7, true, 1},
        {0.3, false, 0.25},
        {0.3, true, 1.0 / 3},
        {1.0 / 3, false, 1.0 / 3},
        {1.0 / 3, true, 0.5},
        {0.5, true, 1},
        {0.5, false, 0.5},
        {1, false, 1},
        {1, true, 1},
        {0.01, false, 0.01},
        {0.0099, false, 1.0 / 102},
        {0.0099, true, 1.0 / 101},
        {kNaN, false, 1},
        {kNaN, true, 1},
        {kInfinity, true, kInfinity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapped(c.factor, c.up), c.expected) << c.factor << (c.up ? " up" : " down");
}

TEST(RectangleUtil, PixelPerfectLeavesFactorsWithoutAFractionAlone) {
    // A target of zero or negative size gives a factor that no 1/n can reach.
    struct Case {
        double factor;
        bool up;
    };
    const Case cases[] = {{0, false}, {0, true}, {-2, false}, {-0.25, true}};
    for (const Case& c : cases)
        EXPECT_EQ(snapped(c.factor, c.up), c.factor) << c.factor << (c.up ? " up" : " down");

    EXPECT_EQ(RectangleUtil::fit({0, 0, 100, 50}, {0, 0, 0, 0}, ScaleMode::SHOW_ALL, true),
              Rectangle(0, 0, 0, 0));
}

// The plain search, counting the divisor up from 1.
double countedSnap(double factor, bool up) {
    // Down counts the divisor until 1/divisor is no larger than the factor. Up counts until the
    // next fraction 1/(divisor + 1) is, then returns 1/divisor. For 0.3 up, 1/2 and 1/3 exceed 0.3
    // but 1/4 does not, so 1/3 is returned. A NaN factor fails every comparison and returns 1.
    double divisor = 1;
    if (up) {
        if (factor >= 0.5) return std::ceil(factor);
        while (1 / (divisor + 1) > factor)
            divisor += 1;
    } else {
        if (factor >= 1) return std::floor(factor);
        while (1 / divisor > factor)
            divisor += 1;
    }
    return 1 / divisor;
}

TEST(RectangleUtil, PixelPerfectAgreesWithCountingOnFractionBoundaries) {
    // A fixed seed keeps the random factors the same on every run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> anywhere(0.0005, 1.5);
    std::vector<double> factors;
    // Each 1/n is taken with the doubles just below and just above it, where the snapped result
    // changes.
    for (int n = 1; n <= 2000; ++n) {
        double fraction = 1.0 / n;
        factors.insert(factors.end(),
                       {fraction, std::nextafter(fraction, 0.0), std::nextafter(fraction, 1.0)});
    }
    for (int i = 0; i < 2000; ++i)
        factors.push_back(anywhere(random));
    for (double factor : factors) {
        for (bool up : {false, true})
            ASSERT_EQ(snapped(factor, up), countedSnap(factor, up)) << factor << (up ? " up" : " down");
    }
}

// Counting one step at a time to a divisor near 1e12 would take far too long, so fixed values are
// used here.
TEST(RectangleUtil, PixelPerfectSnapsTinyFactorsWithoutCountingToThem) {
    EXPECT_EQ(snapped(1e-12, false), 1e-12);
    EXPECT_EQ(snapped(1e-12, true), 1 / 999999999999.0);
    EXPECT_EQ(snapped(1e-300, false), 1e-300);
    EXPECT_EQ(snapped(5e-324, true), 0);
}

TEST(RectangleUtil, Normalize) {
    struct Case {
        Rectangle before, after;
    };
    // A negative width moves x left by that width and flips its sign (x = 10, width = -4 becomes x
    // = 6, width = 4); each axis is handled on its own.
    const Case cases[] = {
        {{10, 10, -4, -6}, {6, 4, 4, 6}},
        {{10, 10, 4, 6}, {10, 10, 4, 6}},
        {{10, 10, -4, 6}, {6, 10, 4, 6}},
        {{10, 10, 0, -6}, {10, 4, 0, 6}},
    };
    for (const Case& c : cases) {
        Rectangle r = c.before;
        RectangleUtil::normalize(r);
        EXPECT_EQ(r, c.after);
    }
}

TEST(RectangleUtil, GetBoundsOfATransformedRectangle) {
    // This matrix maps (x, y) to (5 - y, x + 5). The corners of {0, 0, 10, 20} land on x from -15
    // to 5 and y from 5 to 15, giving {-15, 5, 20, 10}.
    const Matrix quarterTurn(0, 1, -1, 0, 5, 5);
    struct Case {
        const char* name;
        Rectangle rect;
        Matrix matrix;
        Rectangle expected;
    };
    const Case cases[] = {
        {"quarter turn", {0, 0, 10, 20}, quarterTurn, {-15, 5, 20, 10}},
        // The corners start at the rectangle's own position, not at the origin.
        {"offset rectangle", {1, 2, 10, 20}, quarterTurn, {-17, 6, 20, 10}},
        {"identity", {3, 4, 5, 6}, {}, {3, 4, 5, 6}},
        {"mirrored", {3, 4, 5, 6}, {-1, 0, 0, 2, 0, 0}, {-8, 8, 5, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectangleUtil::getBounds(c.rect, c.matrix), c.expected) << c.name;
        Rectangle result(9, 9, 9, 9);
        EXPECT_EQ(&RectangleUtil::getBounds(c.rect, c.matrix, result), &result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// Names are matched exactly, case included.
TEST(ScaleMode, IsValidComparesExactly) {
    EXPECT_TRUE(ScaleMode::isValid("noBorder"));
    EXPECT_TRUE(ScaleMode::isValid("none"));
    EXPECT_TRUE(ScaleMode::isValid("showAll"));
    EXPECT_FALSE(ScaleMode::isValid("NoBorder"));
    EXPECT_FALSE(ScaleMode::isValid(""));
}

} // namespace
