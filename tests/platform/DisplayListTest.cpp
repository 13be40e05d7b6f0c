/*
 * Draws vector shapes and display-object trees into BitmapData and checks the resulting pixels:
 * coverage sums, exact ARGB values and alpha at chosen pixels. Shapes are built with Graphics
 * calls (fills, line styles, rectangles, circles, paths) and drawn with BitmapData::draw,
 * optionally through a Matrix and a clip rectangle. Sprite trees are drawn with renderInto, which
 * applies each object's position, scale, alpha and visibility. Further tests check bounds and
 * width scaling, child order, Bitmap display and disposal, refused child-list changes, and that a
 * child forgets a destroyed container.
 */
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>
#include <random>

namespace {

using platform::ArgumentError;
using platform::Bitmap;
using platform::BitmapData;
using platform::DisplayObject;
using platform::make;
using platform::Matrix;
using platform::RangeError;
using platform::Rectangle;
using platform::Ref;
using platform::Shape;
using platform::Sprite;

// Pixels are stored row by row as 32-bit ARGB, so the top byte is alpha.
uint32_t alphaAt(const BitmapData& bitmap, int x, int y) {
    return bitmap.data()[y * bitmap.width() + x] >> 24;
}

// The total coverage of a bitmap in pixels: the sum of its alphas over 255.
double ink(const BitmapData& bitmap) {
    // A fully covered opaque pixel adds 1 and a half-covered one about 0.5, so a 2 x 2 opaque
    // square sums to 4.
    double sum = 0;
    for (int i = 0; i < bitmap.width() * bitmap.height(); ++i)
        sum += (bitmap.data()[i] >> 24) / 255.0;
    return sum;
}

// Premultiplied storage rounds colours; a level or two either way is the same colour.
void expectColour(uint32_t actual, uint32_t expected, int tolerance = 2) {
    // Each of the four bytes is compared on its own, so a difference in one channel cannot hide
    // behind another.
    for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(int(actual >> shift & 0xFF), int(expected >> shift & 0xFF), tolerance)
            << std::hex << actual << " vs " << expected;
}

// Fills one rectangle in one colour at the given alpha, 1 by default.
Ref<Shape> filledRect(double x, double y, double width, double height, uint32_t color, double alpha = 1) {
    auto shape = make<Shape>();
    shape->graphics().beginFill(color, alpha);
    shape->graphics().drawRect(x, y, width, height);
    shape->graphics().endFill();
    return shape;
}

TEST(Shape, FillsRectanglesWithExactEdgesAndColour) {
    BitmapData bitmap(10, 10, true, 0);
    // Half alpha gives 0x80 in the top byte; the rectangle spans x 2 to 6.5 and y 2 to 5.
    bitmap.draw(*filledRect(2, 2, 4.5, 3, 0x3366CC, 0.5));
    expectColour(bitmap.getPixel32(3, 3), 0x803366CC);
    // The right edge ends half way through column 6.
    EXPECT_EQ(alphaAt(bitmap, 6, 3), 64u);
    EXPECT_EQ(alphaAt(bitmap, 7, 3), 0u);
    // Row 5 lies below y = 5 and column 1 left of x = 2, so both stay clear.
    EXPECT_EQ(alphaAt(bitmap, 3, 5), 0u);
    EXPECT_EQ(alphaAt(bitmap, 1, 3), 0u);
}

TEST(Shape, CircleCoversItsAreaAndLeavesTheRestAlone) {
    BitmapData bitmap(40, 40, true, 0);
    auto shape = make<Shape>();
    shape->graphics().beginFill(0xFFFFFF);
    shape->graphics().drawCircle(20, 20, 12);
    bitmap.draw(*shape); // An open fill shows as if ended.
    // A radius of 12 covers pi * 144, about 452 pixels, within 2.
    EXPECT_NEAR(ink(bitmap), std::numbers::pi * 144, 2.0);
    EXPECT_EQ(bitmap.getPixel32(20, 20), 0xFFFFFFFFu);
    // Pixel (20, 6) lies 14 above the centre and (33, 20) 13 to the right, both beyond the radius.
    EXPECT_EQ(alphaAt(bitmap, 20, 6), 0u);
    EXPECT_EQ(alphaAt(bitmap, 33, 20), 0u);
    // A pixel cut by the rim is partly covered.
    EXPECT_GT(alphaAt(bitmap, 28, 28), 40u);
    EXPECT_LT(alphaAt(bitmap, 28, 28), 215u);
}

TEST(Shape, LineAroundACircleIsARingCentredOnIt) {
    BitmapData bitmap(40, 40, true, 0);
    auto shape = make<Shape>();
    shape->graphics().lineStyle(4, 0xFF0000, 1.0);
    shape->graphics().drawCircle(20, 20, 10);
    bitmap.draw(*shape);
    // A 4-wide line on radius 10 spans radii 8 to 12, so the ring's area is pi * 80, about 251.
    double ringArea = std::numbers::pi * (12 * 12 - 8 * 8);
    EXPECT_NEAR(ink(bitmap), ringArea, 2.0);
    // Pixel (30, 20) has its centre at radius 10.5, inside the ring; (34, 20) is at 14.5, outside
    // it.
    EXPECT_EQ(bitmap.getPixel32(30, 20), 0xFFFF0000u);
    EXPECT_EQ(bitmap.getPixel32(20, 20), 0u);
    EXPECT_EQ(bitmap.getPixel32(34, 20), 0u);
}

TEST(Shape, LinesDrawnDuringAFillLieOverIt) {
    // A translucent disc with an opaque rim, drawn with both styles at once.
    BitmapData bitmap(40, 40, true, 0);
    auto shape = make<Shape>();
    shape->graphics().beginFill(0xFFFFFF, 0.4);
    shape->graphics().lineStyle(4, 0x0000FF, 1.0);
    shape->graphics().drawCircle(20, 20, 10);
    shape->graphics().endFill();
    bitmap.draw(*shape);
    // Alpha 0.4 of 255 is 102, 0x66, at the centre.
    expectColour(bitmap.getPixel32(20, 20), 0x66FFFFFF);
    // Centres at x 29.5 and 10.5 are 9.5 from the middle, inside the rim, which shows pure blue
    // rather than blended with the white fill.
    EXPECT_EQ(bitmap.getPixel32(29, 20), 0xFF0000FFu);
    EXPECT_EQ(bitmap.getPixel32(10, 20), 0xFF0000FFu);
}

TEST(Shape, TouchMarkerCirclesAtDoubleScale) {
    // A translucent disc of radius 24 with an opaque 3-pixel rim, ringed at radius 27 by a faint
    // dark line, as the simulated second touch is drawn at a content scale of 2.
    const double r = 24, t = 3, m = 32;
    auto shape = make<Shape>();
    auto& g = shape->graphics();
    // The dark line, 3 wide at radius 27, spans radii 25.5 to 28.5 at alpha 0.3, which is 0x4D;
    // the white rim below spans 22.5 to 25.5.
    g.lineStyle(t, 0x000000, 0.3);
    g.drawCircle(m, m, r + t);
    g.beginFill(0xFFFFFF, 0.4);
    g.lineStyle(t, 0xFFFFFF, 1.0);
    g.drawCircle(m, m, r);
    g.endFill();
    BitmapData bitmap(64, 64, true, 0);
    bitmap.draw(*shape);

    // Probes lie on row 32; e.g. x 55 has its centre 23.5 from the middle, on the white rim; 58 is
    // 26.5 out, in the dark ring; 62 at 30.5 is beyond both.
    struct Probe {
        int x;
        uint32_t expected;
    } probes[] = {{32, 0x66FFFFFF}, {42, 0x66FFFFFF}, {55, 0xFFFFFFFF}, {8, 0xFFFFFFFF},
                  {58, 0x4D000000}, {5, 0x4D000000},  {62, 0},          {1, 0}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.x);
        expectColour(bitmap.getPixel32(probe.x, 32), probe.expected);
    }
    // The corner lies outside both circles.
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0u);
}

TEST(Shape, HairlineStaysOnePixelAtAnyScale) {
    for (double scale : {1.0, 4.0}) {
        BitmapData bitmap(40, 40, true, 0);
        auto shape = make<Shape>();
        // Width 0 gives a hairline, which stays one pixel wide however the matrix scales.
        shape->graphics().lineStyle(0, 0xFFFFFF);
        shape->graphics().moveTo(1, 2.5);
        shape->graphics().lineTo(9, 2.5);
        bitmap.draw(*shape, Matrix(scale, 0, 0, scale, 0, 0));
        // Length 8 units plus the round ends, one pixel across.
        double length = 8 * scale;
        // The two round ends of diameter 1 add one disc of area pi / 4; at scale 4 the coverage is
        // 32 + 0.785.
        EXPECT_NEAR(ink(bitmap), length + std::numbers::pi / 4, 0.5) << scale;
    }
}

TEST(Shape, PolygonFromMovesAndLinesAndClearForgetsAll) {
    BitmapData bitmap(10, 10, true, 0);
    auto shape = make<Shape>();
    auto& g = shape->graphics();
    g.beginFill(0x00FF00);
    g.moveTo(0, 0);
    g.lineTo(8, 0);
    g.lineTo(0, 8);
    g.endFill();
    bitmap.draw(*shape);
    // The right triangle with legs of 8 covers 8 * 8 / 2 = 32 pixels.
    EXPECT_NEAR(ink(bitmap), 32, 0.1);
    EXPECT_EQ(shape->width(), 8);

    g.clear();
    EXPECT_TRUE(g.bounds().isEmpty());
    BitmapData empty(10, 10, true, 0);
    empty.draw(*shape);
    EXPECT_EQ(ink(empty), 0);
}

TEST(Shape, BadDrawingInputDrawsNothing) {
    BitmapData bitmap(10, 10, true, 0);
    auto shape = make<Shape>();
    auto& g = shape->graphics();
    // A NaN alpha makes the first fill draw nothing; the second beginFill is valid, but every
    // shape after it has a negative, zero, NaN or infinite size or position.
    g.beginFill(0xFFFFFF, std::nan(""));
    g.drawRect(0, 0, 10, 10);
    g.beginFill(0xFFFFFF);
    g.drawCircle(5, 5, -3);
    g.drawCircle(5, 5, 0);
    g.drawCircle(std::nan(""), 5, 3);
    g.drawRect(0, 0, INFINITY, 4);
    g.endFill();
    bitmap.draw(*shape);
    EXPECT_EQ(ink(bitmap), 0);
}

TEST(Shape, ExtremeNumbersNeverBreakDrawing) {
    // Seeded, so that a failure repeats.
    std::mt19937 random(20261212);
    // Zero, negative zero, values near the double limits, the infinities and NaN can each land in
    // any argument.
    const double extremes[] = {0,    -0.0,  1e-300,   -1e-300,   1e300, -1e300,
                               1e15, -1e15, INFINITY, -INFINITY, NAN,   3.5};
    auto pick = [&] {
        // Half the picks take an extreme value, the rest a uniform one between -50 and 50.
        return random() % 2 ? extremes[random() % std::size(extremes)]
                            : std::uniform_real_distribution<double>(-50, 50)(random);
    };
    for (int round = 0; round < 200; ++round) {
        auto shape = make<Shape>();
        auto& g = shape->graphics();
        for (int step = 0; step < 6; ++step) {
            // Six random Graphics calls per round, in any order, so lineTo or endFill may come
            // with no path or fill open.
            switch (random() % 6) {
            case 0:
                g.beginFill(0xFFFFFF, pick());
                break;
            case 1:
                g.lineStyle(pick(), 0xFF0000, pick());
                break;
            case 2:
                g.drawRect(pick(), pick(), pick(), pick());
                break;
            case 3:
                g.drawCircle(pick(), pick(), pick());
                break;
            case 4:
                g.lineTo(pick(), pick());
                break;
            default:
                g.endFill();
                break;
            }
        }
        BitmapData bitmap(16, 16, true, 0);
        Matrix matrix(pick(), pick(), pick(), pick(), pick(), pick());
        // Half the rounds draw through a random matrix, which may hold infinities or NaN.
        bitmap.draw(*shape, random() % 2 ? matrix : Matrix());
        // Measuring the bounds must cope as well; the test fails only if a call throws or crashes.
        shape->width();
    }
}

TEST(Shape, BoundsIncludeHalfTheLineAndWidthScales) {
    auto shape = make<Shape>();
    shape->graphics().lineStyle(2);
    shape->graphics().drawRect(10, 10, 20, 10);
    // A 2-wide line adds 1 on each side, so the 20 x 10 rectangle measures 22 x 12.
    EXPECT_EQ(shape->width(), 22);
    EXPECT_EQ(shape->height(), 12);
    // Setting width to 44 divides it by the measured 22, giving scaleX 2.
    shape->setWidth(44);
    EXPECT_EQ(shape->scaleX(), 2);
    EXPECT_EQ(shape->width(), 44);
    // Without area there is nothing to scale.
    auto empty = make<Shape>();
    empty->setWidth(10);
    EXPECT_EQ(empty->scaleX(), 1);
    EXPECT_EQ(empty->width(), 0);
}

TEST(DisplayList, NestedTransformsAndAlphaMultiply) {
    auto outer = make<Sprite>();
    outer->setX(10);
    outer->setY(4);
    outer->setScaleX(2);
    outer->setScaleY(3);
    outer->setAlpha(0.5);
    auto inner = make<Sprite>();
    inner->setX(5);
    inner->setAlpha(0.5);
    outer->addChild(inner);
    inner->addChild(filledRect(0, 0, 2, 2, 0xFFFFFF));

    BitmapData bitmap(40, 20, true, 0);
    // Alphas multiply down the tree: 0.5 * 0.5 = 0.25, which is 64 of 255.
    outer->renderInto(bitmap);
    // x: 10 + 2 * (5 + [0, 2)) = [20, 24); y: 4 + 3 * [0, 2) = [4, 10).
    EXPECT_EQ(alphaAt(bitmap, 20, 4), 64u);
    EXPECT_EQ(alphaAt(bitmap, 23, 9), 64u);
    EXPECT_EQ(alphaAt(bitmap, 24, 4), 0u);
    EXPECT_EQ(alphaAt(bitmap, 19, 4), 0u);
    EXPECT_EQ(alphaAt(bitmap, 20, 10), 0u);
    // The 2 x 2 square becomes 4 x 6 = 24 pixels at 0.25 each, 6 in all.
    EXPECT_NEAR(ink(bitmap), 24 * 0.25, 0.1);
    EXPECT_EQ(outer->width(), 4); // The bounds span 2 * [5, 7).
    // Outer's translation (10, 4) and scale (2, 3), applied to inner's x of 5, give tx = 10 + 2 *
    // 5 = 20.
    EXPECT_EQ(inner->concatenatedMatrix(), Matrix(2, 0, 0, 3, 20, 4));
}

TEST(DisplayList, InvisibleAndTransparentObjectsDrawNothing) {
    auto root = make<Sprite>();
    auto hidden = filledRect(0, 0, 4, 4, 0xFFFFFF);
    hidden->setVisible(false);
    auto clear = filledRect(0, 0, 4, 4, 0xFFFFFF);
    clear->setAlpha(0);
    root->addChild(hidden);
    root->addChild(clear);
    BitmapData bitmap(4, 4, true, 0);
    // A hidden child and a child with alpha 0 both add nothing.
    root->renderInto(bitmap);
    EXPECT_EQ(ink(bitmap), 0);

    // An invisible parent hides its children even when they are visible themselves.
    root->setVisible(false);
    hidden->setVisible(true);
    root->renderInto(bitmap);
    EXPECT_EQ(ink(bitmap), 0);
}

TEST(DisplayList, DrawingAnObjectUsesTheMatrixInsteadOfItsOwnPlacement) {
    auto shape = filledRect(0, 0, 2, 2, 0xFFFFFF);
    shape->setX(100);
    shape->setAlpha(0.25);
    shape->setVisible(false);
    BitmapData bitmap(8, 8, true, 0);
    // draw ignores the shape's x of 100, its alpha and its visibility, and places it by the matrix
    // at (3, 3).
    bitmap.draw(*shape, Matrix(1, 0, 0, 1, 3, 3), Rectangle(0, 0, 4, 8));
    EXPECT_EQ(alphaAt(bitmap, 3, 3), 255u);
    // The clip rectangle cuts column 4.
    EXPECT_EQ(alphaAt(bitmap, 4, 3), 0u);
    // The clip keeps only column 3 of the 2 x 2 square, rows 3 and 4, so 2 pixels.
    EXPECT_EQ(ink(bitmap), 2);
}

TEST(DisplayList, ChildrenDrawInOrderBottomFirst) {
    auto root = make<Sprite>();
    auto red = filledRect(0, 0, 4, 4, 0xFF0000);
    auto blue = filledRect(0, 0, 4, 4, 0x0000FF);
    root->addChild(red);
    root->addChild(blue);
    BitmapData bitmap(4, 4, true, 0);
    root->renderInto(bitmap);
    // The child added last draws on top, so blue shows.
    EXPECT_EQ(bitmap.getPixel32(1, 1), 0xFF0000FFu);

    // Adding blue again at index 0 moves it to the bottom, and red then shows.
    root->addChildAt(blue, 0);
    EXPECT_EQ(root->getChildIndex(blue.get()), 0);
    root->renderInto(bitmap);
    EXPECT_EQ(bitmap.getPixel32(1, 1), 0xFFFF0000u);
}

TEST(DisplayList, BitmapShowsItsPixelsWithAlphaAndNothingOnceDisposed) {
    auto data = make<BitmapData>(2, 2, true, 0xFF00FF00);
    auto bitmap = make<Bitmap>(data);
    bitmap->setX(1);
    bitmap->setAlpha(0.5);
    auto root = make<Sprite>();
    root->addChild(bitmap);
    EXPECT_EQ(bitmap->width(), 2);

    BitmapData target(4, 4, true, 0);
    root->renderInto(target);
    // The bitmap placed at x 1 with alpha 0.5 gives pixel (1, 0) green at alpha 0x80, and column 0
    // stays empty.
    EXPECT_EQ(target.getPixel32(1, 0), 0x8000FF00u);
    EXPECT_EQ(target.getPixel32(0, 0), 0u);

    data->dispose();
    BitmapData after(4, 4, true, 0);
    // A disposed BitmapData draws nothing and measures 0 wide, without throwing.
    EXPECT_NO_THROW(root->renderInto(after));
    EXPECT_EQ(ink(after), 0);
    EXPECT_EQ(bitmap->width(), 0);
}

TEST(DisplayList, ChildListRefusesBadChanges) {
    auto root = make<Sprite>();
    auto middle = make<Sprite>();
    auto leaf = make<Shape>();
    root->addChild(middle);
    middle->addChild(leaf);

    // Each refused call must throw ArgumentError with exactly this message.
    auto expectArgument = [](auto call, const char* message) {
        try {
            call();
            ADD_FAILURE() << "accepted: " << message;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), message);
        }
    };
    expectArgument([&] { root->addChild(nullptr); }, "Parameter child must be non-null.");
    expectArgument([&] { root->addChild(root); }, "An object cannot be added as a child of itself.");
    // root is middle's parent, so adding it under middle would make a cycle.
    expectArgument([&] { middle->addChild(root); },
                   "An object cannot be added as a child of one of its own children.");
    expectArgument([&] { root->removeChild(leaf.get()); },
                   "The supplied DisplayObject must be a child of the caller.");
    // With one child, the valid insert indices are 0 and 1, so 2 is out of range; getChildAt(1)
    // and removeChildAt(-1) are out of range too.
    EXPECT_THROW(root->addChildAt(make<Shape>(), 2), RangeError);
    EXPECT_THROW(root->getChildAt(1), RangeError);
    EXPECT_THROW(root->removeChildAt(-1), RangeError);
    // Nothing changed.
    EXPECT_EQ(root->numChildren(), 1);
    EXPECT_EQ(middle->parent(), root.get());
    EXPECT_TRUE(root->contains(leaf.get()));

    // Adding a child elsewhere takes it from its container.
    root->addChild(leaf);
    EXPECT_EQ(leaf->parent(), root.get());
    EXPECT_EQ(middle->numChildren(), 0);
    // leaf is appended after middle, at index 1.
    EXPECT_EQ(root->getChildAt(1), leaf.get());
}

TEST(DisplayList, ChildOutlivingItsContainerForgetsIt) {
    Ref<Shape> leaf = make<Shape>();
    {
        auto root = make<Sprite>();
        // While root lives, it holds a reference to leaf as its child.
        root->addChild(leaf);
    }
    // Destroying root clears leaf's parent and drops root's reference, leaving only the test's
    // own.
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(leaf->refCount(), 1);
}

} // namespace
