/*
 * Tests ScanlineRasterizer, which collects polygons through moveTo, lineTo and close. It then
 * either gives per-pixel coverage for a box given by its sides, or blends a premultiplied colour
 * into a BitmapData inside a clip box. The tests show coverage that is area-exact at fractional
 * edges, follows the non-zero winding rule, ignores non-finite points and adds nothing for shapes
 * far beyond the int range.
 */
#include "platform/ScanlineRasterizer.h"

#include "platform/BitmapData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

using platform::ScanlineRasterizer;

// Clockwise goes right, down, then left from the top-left corner; the other order winds the
// opposite way, which the hole test relies on.
void addRect(ScanlineRasterizer& r, double x, double y, double w, double h, bool clockwise = true) {
    r.moveTo(x, y);
    if (clockwise) {
        r.lineTo(x + w, y);
        r.lineTo(x + w, y + h);
        r.lineTo(x, y + h);
    } else {
        r.lineTo(x, y + h);
        r.lineTo(x + w, y + h);
        r.lineTo(x + w, y);
    }
    r.close();
}

// Summing in double keeps the area totals below free of float accumulation error.
double total(const std::vector<float>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

TEST(ScanlineRasterizer, WholePixelRectangleCoversExactly) {
    ScanlineRasterizer r;
    addRect(r, 1, 1, 2, 3);
    std::vector<float> c = r.coverage({0, 0, 4, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x) {
            float want = (x >= 1 && x < 3 && y >= 1 && y < 4) ? 1.0f : 0.0f;
            EXPECT_EQ(c[y * 4 + x], want) << x << "," << y;
        }
}

TEST(ScanlineRasterizer, FractionalEdgesGiveFractionalCoverage) {
    ScanlineRasterizer r;
    // x runs from 0.25 to 1.75 and y from 0.5 to 1.5, so each of the four pixels is covered 0.75
    // wide and 0.5 tall, 0.375 each and 1.5 in all.
    addRect(r, 0.25, 0.5, 1.5, 1.0);
    std::vector<float> c = r.coverage({0, 0, 2, 2});
    EXPECT_FLOAT_EQ(c[0], 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(c[1], 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(c[2], 0.75f * 0.5f);
    EXPECT_NEAR(total(c), 1.5, 1e-6);
}

TEST(ScanlineRasterizer, NonZeroWindingMergesOverlapsAndCutsReversedHoles) {
    ScanlineRasterizer merged;
    addRect(merged, 0, 0, 6, 4);
    // The rectangles overlap from x 3 to 6; under non-zero winding the overlap counts once, giving
    // 9 × 4 rather than 48.
    addRect(merged, 3, 0, 6, 4);
    EXPECT_NEAR(total(merged.coverage({0, 0, 10, 4})), 9 * 4, 1e-5);

    ScanlineRasterizer holed;
    addRect(holed, 0, 0, 6, 6);
    // The inner square winds the other way and cancels the outer one over its 2 × 2 area.
    addRect(holed, 2, 2, 2, 2, false);
    std::vector<float> c = holed.coverage({0, 0, 6, 6});
    EXPECT_NEAR(total(c), 36 - 4, 1e-5);
    EXPECT_EQ(c[2 * 6 + 2], 0.0f);
}

TEST(ScanlineRasterizer, CircleAreaIsExactWithinAFraction) {
    ScanlineRasterizer r;
    // The centre lies off the pixel grid, so most edges cross pixels at fractions. The 720-sided
    // polygon's area falls short of the circle's by only about 0.0013 %, well inside the 0.2 %
    // allowed.
    const double cx = 20.3, cy = 19.7, radius = 15;
    const int segments = 720;
    r.moveTo(cx + radius, cy);
    for (int i = 1; i < segments; ++i) {
        double t = 2 * std::numbers::pi * i / segments;
        r.lineTo(cx + radius * std::cos(t), cy + radius * std::sin(t));
    }
    EXPECT_NEAR(total(r.coverage({0, 0, 40, 40})), std::numbers::pi * radius * radius,
                std::numbers::pi * radius * radius * 0.002);
}

TEST(ScanlineRasterizer, FillBlendsIntoBitmapInsideClipOnly) {
    platform::BitmapData bitmap(4, 1, true, 0);
    ScanlineRasterizer r;
    // The rectangle covers all four pixels, and the clip {1, 0, 3, 1}, given as sides, limits the
    // fill to pixels 1 and 2.
    addRect(r, -10, 0, 30, 1);
    // Half-transparent red, premultiplied.
    r.fill(bitmap, 0x80800000, {1, 0, 3, 1});
    EXPECT_EQ(bitmap.data()[0], 0u);
    EXPECT_EQ(bitmap.data()[1], 0x80800000u);
    EXPECT_EQ(bitmap.data()[2], 0x80800000u);
    EXPECT_EQ(bitmap.data()[3], 0u);
    // A second coat over the first: 0x80 + 0x80 * (1 - 0x80 / 255).
    r.fill(bitmap, 0x80800000, {0, 0, 4, 1});
    // Both channels come to 128 + 128 × 127 / 255 = 191.75, which rounds to 0xC0.
    EXPECT_EQ(bitmap.data()[1], 0xC0C00000u);
}

TEST(ScanlineRasterizer, IgnoresNonFiniteAndHugeCoordinates) {
    ScanlineRasterizer r;
    // A NaN start and an infinite end add no coverage, so only the rectangle below counts.
    r.moveTo(NAN, 0);
    r.lineTo(5, INFINITY);
    // ±1e12 covers the whole 3 × 3 box, so every pixel is full and the total is 9.
    addRect(r, -1e12, -1e12, 2e12, 2e12);
    std::vector<float> c = r.coverage({0, 0, 3, 3});
    EXPECT_NEAR(total(c), 9, 1e-6);

    // Shapes wholly beyond the int range, on either side.
    for (double y : {1e20, -1e20}) {
        ScanlineRasterizer far;
        addRect(far, 0, y, 3, 1);
        EXPECT_EQ(total(far.coverage({0, 0, 3, 3})), 0) << y;
    }
}

} // namespace
