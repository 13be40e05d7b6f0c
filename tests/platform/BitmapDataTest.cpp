/*
 * Tests the BitmapData pixel store: size limits, premultiplied storage with straight-colour reads,
 * disposal, filling, copying, drawing through a matrix with and without smoothing, the reduced
 * draw, byte export and import, and cloning. Colours are 32-bit ARGB words; data() gives the
 * stored premultiplied words while getPixel32 answers unpremultiplied ones, and several tests
 * check both. The helper numbered gives every pixel a colour made of its own position, so a pixel
 * read after a copy or draw tells where it came from.
 */
#include "platform/BitmapData.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::ArgumentError;
using platform::BitmapData;
using platform::make;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

// A bitmap whose pixel (x, y) holds an opaque colour made of its coordinates.
platform::Ref<BitmapData> numbered(int width, int height) {
    // Transparent and all clear before each pixel is set.
    auto bitmap = make<BitmapData>(width, height, true, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->setPixel32(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
    return bitmap;
}

TEST(BitmapData, RefusesSizesOutsideTheRange) {
    struct Case {
        int width, height;
    } cases[] = {{0, 1}, {1, 0}, {-5, 10}, {8192, 1}, {1, 8192}};
    for (const Case& c : cases) {
        try {
            BitmapData bitmap(c.width, c.height);
            ADD_FAILURE() << c.width << "x" << c.height << " accepted";
        } catch (const ArgumentError& error) {
            // Every refused size gives the same message.
            EXPECT_EQ(error.message(), "Invalid BitmapData.");
        }
    }
    EXPECT_NO_THROW(BitmapData(8191, 1));
}

TEST(BitmapData, StoresPremultipliedAndAnswersStraightColour) {
    BitmapData bitmap(2, 2, true, 0x80FF8040);
    // Stored premultiplied: each channel times 0x80 / 0xFF, so FF becomes 80, 80 becomes 40 and 40
    // becomes 20.
    EXPECT_EQ(bitmap.data()[0], 0x80804020u);
    // Reading divides the alpha back out, and here gives back the exact colour set.
    EXPECT_EQ(bitmap.getPixel32(1, 1), 0x80FF8040u);
    // getPixel drops the alpha byte.
    EXPECT_EQ(bitmap.getPixel(1, 1), 0xFF8040u);

    // At alpha 0 the stored word is 0, so the colour is lost and reads back as 0, not 0x00123456.
    bitmap.setPixel32(0, 1, 0x00123456);
    EXPECT_EQ(bitmap.data()[2], 0u);
    EXPECT_EQ(bitmap.getPixel32(0, 1), 0u);

    // Outside the bitmap: reads give 0, writes change nothing.
    EXPECT_EQ(bitmap.getPixel32(-1, 0), 0u);
    EXPECT_EQ(bitmap.getPixel32(2, 0), 0u);
    // Row 2 lies outside a bitmap 2 high; the write is dropped and pixel (0, 0) keeps its fill.
    bitmap.setPixel32(0, 2, 0xFFFFFFFF);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0x80FF8040u);
}

TEST(BitmapData, RoundTripKeepsOpaqueColoursExactAndTranslucentOnesClose) {
    BitmapData bitmap(1, 1);
    for (uint32_t alpha : {0xFFu, 0xC0u, 0x80u, 0x40u, 0x10u}) {
        for (uint32_t channel : {0u, 1u, 0x7Fu, 0x80u, 0xFEu, 0xFFu}) {
            uint32_t colour = alpha << 24 | channel << 16 | (255 - channel) << 8 | channel;
            bitmap.setPixel32(0, 0, colour);
            uint32_t back = bitmap.getPixel32(0, 0);
            // The alpha byte itself always comes back exactly.
            EXPECT_EQ(back >> 24, alpha);
            // Premultiplying loses precision at low alpha: at most 255 / (2 * alpha) levels.
            int tolerance = alpha == 0xFF ? 0 : static_cast<int>(255 / (2 * alpha)) + 1;
            for (int shift : {0, 8, 16}) {
                int want = static_cast<int>(colour >> shift & 0xFF);
                int got = static_cast<int>(back >> shift & 0xFF);
                EXPECT_NEAR(got, want, tolerance) << std::hex << colour;
            }
        }
    }
}

TEST(BitmapData, OpaqueBitmapKeepsFullAlpha) {
    // An opaque bitmap sets full alpha whatever alpha the fill colour carries.
    BitmapData bitmap(3, 1, false, 0x00336699);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF336699u);
    // The 0x10 alpha is ignored, and with full alpha the stored word equals the straight colour.
    bitmap.setPixel32(1, 0, 0x10FF0000);
    EXPECT_EQ(bitmap.getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.data()[1], 0xFFFF0000u);
}

TEST(BitmapData, DisposeIsIdempotentAndLaterAccessFails) {
    auto bitmap = make<BitmapData>(4, 4);
    // A second dispose does not fail; afterwards disposed() still answers while width, pixel
    // access and data() throw ArgumentError.
    bitmap->dispose();
    bitmap->dispose();
    EXPECT_TRUE(bitmap->disposed());
    EXPECT_THROW(bitmap->width(), ArgumentError);
    EXPECT_THROW(bitmap->getPixel32(0, 0), ArgumentError);
    EXPECT_THROW(bitmap->setPixel32(0, 0, 0), ArgumentError);
    EXPECT_THROW(bitmap->data(), ArgumentError);
}

TEST(BitmapData, FillRectTruncatesAndClipsTheRectangle) {
    BitmapData bitmap(4, 3, true, 0);
    // Only row 0 and columns 1 to 3 are filled: x 1.9 becomes 1, and y -1.5 with height 2.7
    // becomes rows -1 to 1 (exclusive), clipped to row 0; the width 10 is clipped at column 4.
    bitmap.fillRect({1.9, -1.5, 10, 2.7}, 0x80FFFFFF);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.getPixel32(x, y), (x >= 1 && y < 1) ? 0x80FFFFFFu : 0u) << x << "," << y;
    // Nothing to fill, nothing to fail.
    bitmap.fillRect({2, 2, 0, 5}, 0xFFFFFFFF);
    // A NaN left edge with infinite width still fills (3, 0), and no fill changes the bitmap's own
    // rectangle.
    bitmap.fillRect({NAN, 0, INFINITY, 1}, 0xFF00FF00);
    EXPECT_EQ(bitmap.getPixel32(3, 0), 0xFF00FF00u);
    EXPECT_EQ(bitmap.rect(), Rectangle(0, 0, 4, 3));
}

TEST(BitmapData, CopyPixelsReplacesOrMerges) {
    auto source = make<BitmapData>(2, 1, true, 0x80FF0000);
    BitmapData replaced(3, 1, true, 0xFF0000FF);
    // Without merging, source pixels replace the target's, alpha included: translucent red lands
    // unchanged over opaque blue.
    replaced.copyPixels(*source, source->rect(), {1, 0});
    EXPECT_EQ(replaced.getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(replaced.getPixel32(1, 0), 0x80FF0000u);
    // Past the right edge: cut off.
    EXPECT_EQ(replaced.getPixel32(2, 0), 0x80FF0000u);

    BitmapData merged(3, 1, true, 0xFF0000FF);
    // The last argument merges alpha, blending the source over the target.
    merged.copyPixels(*source, source->rect(), {1, 0}, nullptr, {}, true);
    // Half red over opaque blue.
    EXPECT_EQ(merged.data()[1], 0xFF80007Fu);

    BitmapData opaque(1, 1, false, 0xFF0000FF);
    // Copied into an opaque bitmap the pixel keeps its colour but takes full alpha: half red reads
    // as full red.
    opaque.copyPixels(*source, {0, 0, 1, 1}, {0, 0});
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFFFF0000u);
}

TEST(BitmapData, CopyPixelsWithAlphaBitmapAndOverlappingSelfCopy) {
    auto source = make<BitmapData>(2, 2, true, 0xFFFFFFFF);
    auto mask = make<BitmapData>(2, 1, true, 0);
    mask->setPixel32(1, 0, 0x80000000);
    BitmapData target(2, 2, true, 0);
    // Each pixel's alpha is scaled by the alpha bitmap's alpha at the same place: 0 at (0, 0)
    // gives clear, 0x80 at (1, 0) gives 0x80FFFFFF.
    target.copyPixels(*source, {0, 0, 2, 2}, {0, 0}, mask.get(), {0, 0});
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
    EXPECT_EQ(target.getPixel32(1, 0), 0x80FFFFFFu);
    // Outside the alpha bitmap the alpha is 0.
    EXPECT_EQ(target.getPixel32(1, 1), 0u);

    auto strip = numbered(5, 1);
    // Shifted right by one onto itself, each pixel takes its old left neighbour: x = 4 holds red
    // 3, as if copied from an unchanged source.
    strip->copyPixels(*strip, {0, 0, 4, 1}, {1, 0});
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(strip->getPixel32(x, 0), 0xFF000000u | uint32_t(x - 1) << 16);
}

TEST(BitmapData, DrawMapsThroughTheMatrix) {
    auto source = numbered(2, 2);
    BitmapData doubled(4, 4, true, 0);
    // Scaled by 2, source (0, 0) covers target pixels 0 to 1 and source (1, 1) covers 2 to 3, so
    // (3, 2) maps back to source (1.5, 1), pixel (1, 1).
    doubled.draw(*source, Matrix(2, 0, 0, 2));
    EXPECT_EQ(doubled.getPixel32(1, 1), source->getPixel32(0, 0));
    EXPECT_EQ(doubled.getPixel32(3, 2), source->getPixel32(1, 1));

    BitmapData moved(4, 4, true, 0);
    // Moved by (2, 1) and clipped to width 3: source (0, 0) lands at (2, 1); (3, 1) would take
    // source (1, 0) but the clip ends before it; (1, 1) lies left of the moved source.
    moved.draw(*source, Matrix(1, 0, 0, 1, 2, 1), Rectangle(0, 0, 3, 4));
    EXPECT_EQ(moved.getPixel32(2, 1), source->getPixel32(0, 0));
    // Clipped away, and outside the source.
    EXPECT_EQ(moved.getPixel32(3, 1), 0u);
    EXPECT_EQ(moved.getPixel32(1, 1), 0u);

    BitmapData nothing(2, 2, true, 0);
    // A zero matrix has no inverse; the draw changes nothing and does not fail.
    nothing.draw(*source, Matrix(0, 0, 0, 0));
    EXPECT_EQ(nothing.getPixel32(0, 0), 0u);
}

TEST(BitmapData, DrawWithSmoothingInterpolates) {
    // Black and white columns halved: every target pixel is the mean of a 2 x 2 block.
    BitmapData stripes(4, 2, true, 0xFF000000);
    // Columns 1 and 3 white, 0 and 2 black.
    stripes.fillRect({1, 0, 1, 2}, 0xFFFFFFFF);
    stripes.fillRect({3, 0, 1, 2}, 0xFFFFFFFF);
    BitmapData half(2, 1, true, 0);
    // Smoothing at half scale gives black and white in equal parts, 0x80 grey.
    half.draw(stripes, Matrix(0.5, 0, 0, 0.5), std::nullopt, true);
    EXPECT_EQ(half.getPixel32(0, 0), 0xFF808080u);
    EXPECT_EQ(half.getPixel32(1, 0), 0xFF808080u);

    // Without smoothing the same draw takes single pixels.
    BitmapData sharp(2, 1, true, 0);
    sharp.draw(stripes, Matrix(0.5, 0, 0, 0.5), std::nullopt, false);
    // Without smoothing the one sample taken lands on a white column.
    EXPECT_EQ(sharp.getPixel32(0, 0), 0xFFFFFFFFu);

    // A quarter-pixel shift mixes three parts of one pixel with one of its neighbour.
    BitmapData shifted(4, 1, true, 0);
    shifted.draw(stripes, Matrix(1, 0, 0, 1, 0.25, 0), std::nullopt, true);
    // Target pixel 2 takes three quarters of black column 2 and one quarter of white column 1:
    // 0.25 × 255 rounds to 0x40.
    EXPECT_EQ(shifted.getPixel32(2, 0) & 0xFF, 0x40u);
}

TEST(BitmapData, DrawBlendsTranslucentSourceOver) {
    BitmapData source(1, 1, true, 0x80FFFFFF);
    BitmapData target(1, 1, false, 0xFF000000);
    target.draw(source);
    // Half white over opaque black: 0xFF × 0x80/0xFF = 0x80 in each channel, and the opaque target
    // stays opaque.
    EXPECT_EQ(target.getPixel32(0, 0), 0xFF808080u);
}

// drawReduced at a level must give, word for word, what a smoothed draw at scale 2 to the minus
// level gives.
TEST(BitmapData, ReducedDrawIsTheSmoothedDrawAtThatScale) {
    // Every kind of pixel: clear, opaque and translucent, on translucent ground, so that the
    // blend over the target counts too.
    std::mt19937 random(7);
    auto noise = [&](int width, int height) {
        auto bitmap = make<BitmapData>(width, height, true, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t kind = random() % 4;
                // Kind 0 gives clear, kind 1 opaque, kinds 2 and 3 a random alpha, so about half
                // the pixels are translucent.
                const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 0xFF : random() & 0xFF;
                bitmap->setPixel32(x, y, alpha << 24 | (random() & 0xFFFFFF));
            }
        }
        return bitmap;
    };
    struct Case {
        int width, height;
        bool transparentTarget;
    };
    // Powers of two halve evenly until a side is gone; the others, and the levels past a gone
    // side, take the general draw's way.
    const Case cases[] = {{16, 16, true}, {32, 8, true},  {4, 64, false}, {1, 16, true},
                          {16, 1, true},  {12, 20, true}, {2, 2, false}};
    for (const Case& c : cases) {
        auto source = noise(c.width, c.height);
        // Levels run while either side halved that often is still at least 1, and level 1 always
        // runs: 32 x 8 runs levels 1 to 5, 2 x 2 only level 1.
        for (int level = 1; (c.width >> level) > 0 || (c.height >> level) > 0 || level == 1; ++level) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", level " +
                         std::to_string(level));
            // A fresh ground each level; the clone below makes both targets start from the same
            // words.
            auto ground = noise(c.width, c.height);
            BitmapData expected(c.width, c.height, c.transparentTarget, 0);
            expected.copyPixels(*ground, ground->rect(), {0, 0});
            auto reduced = expected.clone();
            // ldexp gives 2 to the minus level: level 3 scales by 0.125.
            const double scale = std::ldexp(1.0, -level);
            expected.draw(*source, Matrix(scale, 0, 0, scale), std::nullopt, true);
            reduced->drawReduced(*source, level);
            // The stored words themselves, premultiplied as they are uploaded.
            const size_t count = static_cast<size_t>(c.width) * c.height;
            EXPECT_EQ(std::vector<uint32_t>(reduced->data(), reduced->data() + count),
                      std::vector<uint32_t>(expected.data(), expected.data() + count));
        }
    }
}

TEST(BitmapData, PixelBytesRoundTripAndShortDataIsRefused) {
    auto source = numbered(3, 2);
    source->setPixel32(2, 1, 0x40FF8000);
    // The rectangle is clipped to the 3 x 2 bitmap, leaving 2 x 2 pixels of 4 bytes each.
    std::vector<uint8_t> bytes = source->getPixels({1, 0, 5, 5});
    ASSERT_EQ(bytes.size(), 2u * 2 * 4);
    // Each pixel's bytes run alpha, red, green, blue, in straight colour: 0x40FF8000 becomes 40 FF
    // 80 00.
    EXPECT_EQ((std::vector<uint8_t>(bytes.end() - 4, bytes.end())),
              (std::vector<uint8_t>{0x40, 0xFF, 0x80, 0x00}));

    BitmapData target(3, 2, true, 0);
    // The same 16 bytes written back into a 2 x 2 rectangle at the origin restore both pixels.
    target.setPixels({0, 0, 2, 2}, bytes);
    EXPECT_EQ(target.getPixel32(1, 1), 0x40FF8000u);
    EXPECT_EQ(target.getPixel32(0, 0), source->getPixel32(1, 0));

    BitmapData untouched(2, 2, true, 0);
    // 15 bytes for 16 needed is refused with RangeError, and no pixel is written.
    EXPECT_THROW(untouched.setPixels({0, 0, 2, 2}, std::span(bytes).first(15)), platform::RangeError);
    EXPECT_EQ(untouched.getPixel32(0, 0), 0u);
}

TEST(BitmapData, CloneIsIndependent) {
    auto original = numbered(2, 2);
    auto copy = original->clone();
    // Changing the original leaves the clone's pixels alone.
    original->setPixel32(0, 0, 0);
    EXPECT_EQ(copy->getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(copy->getPixel32(1, 1), 0xFF010100u);
    // The transparent flag is copied as well.
    EXPECT_TRUE(copy->transparent());
}

} // namespace
