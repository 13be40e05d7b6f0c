#include "platform/BitmapData.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::ArgumentError;
using platform::BitmapData;
using platform::make;

TEST(BitmapData, RefusesSizesOutsideTheRange) {
    struct Case {
        int width, height;
    } cases[] = {{0, 1}, {1, 0}, {-5, 10}, {8192, 1}, {1, 8192}};
    for (const Case& c : cases) {
        try {
            BitmapData bitmap(c.width, c.height);
            ADD_FAILURE() << c.width << "x" << c.height << " accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), "Invalid BitmapData.");
        }
    }
    EXPECT_NO_THROW(BitmapData(8191, 1));
}

TEST(BitmapData, StoresPremultipliedAndAnswersStraightColour) {
    BitmapData bitmap(2, 2, true, 0x80FF8040);
    EXPECT_EQ(bitmap.data()[0], 0x80804020u);
    EXPECT_EQ(bitmap.getPixel32(1, 1), 0x80FF8040u);
    EXPECT_EQ(bitmap.getPixel(1, 1), 0xFF8040u);

    bitmap.setPixel32(0, 1, 0x00123456);
    EXPECT_EQ(bitmap.data()[2], 0u);
    EXPECT_EQ(bitmap.getPixel32(0, 1), 0u);

    // Outside the bitmap: reads give 0, writes change nothing.
    EXPECT_EQ(bitmap.getPixel32(-1, 0), 0u);
    EXPECT_EQ(bitmap.getPixel32(2, 0), 0u);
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
    BitmapData bitmap(3, 1, false, 0x00336699);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF336699u);
    bitmap.setPixel32(1, 0, 0x10FF0000);
    EXPECT_EQ(bitmap.getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.data()[1], 0xFFFF0000u);
}

TEST(BitmapData, DisposeIsIdempotentAndLaterAccessFails) {
    auto bitmap = make<BitmapData>(4, 4);
    bitmap->dispose();
    bitmap->dispose();
    EXPECT_TRUE(bitmap->disposed());
    EXPECT_THROW(bitmap->width(), ArgumentError);
    EXPECT_THROW(bitmap->getPixel32(0, 0), ArgumentError);
    EXPECT_THROW(bitmap->setPixel32(0, 0, 0), ArgumentError);
    EXPECT_THROW(bitmap->data(), ArgumentError);
}

} // namespace
