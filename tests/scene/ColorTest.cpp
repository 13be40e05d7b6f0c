/*
 * Checks that Color packs channels into one 32-bit ARGB value without clamping or masking them,
 * and that the getters read each byte back.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "scene/Color.h"

namespace {

using engine::Color;

TEST(Color, PackingNeitherClampsNorMasks) {
    struct Case {
        std::uint32_t packed, expected;
    };
    // Overflow spills into the next byte: 256 << 16 is 0x1000000, a blue of -1 sets all 32 bits,
    // and 0x1FF << 24 keeps only 0xFF000000.
    const Case cases[] = {
        {Color::rgb(255, 128, 0), 0xFF8000}, {Color::argb(0x80, 0xFF, 0, 0), 0x80FF0000},
        {Color::rgb(256, 0, 0), 0x1000000},  {Color::argb(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFF},
        {Color::rgb(0, 0, -1), 0xFFFFFFFF},  {Color::argb(0x1FF, 0, 0, 0), 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packed, c.expected) << std::hex << c.expected;
}

TEST(Color, Components) {
    EXPECT_EQ(Color::getAlpha(0x80FF0000), 0x80);
    EXPECT_EQ(Color::getRed(0x80FF0000), 0xFF);
    EXPECT_EQ(Color::getGreen(0x80FF0000), 0);
    EXPECT_EQ(Color::getAlpha(0xFFFFFFFF), 0xFF);
    EXPECT_EQ(Color::getAlpha(Color::WHITE), 0);
    EXPECT_EQ(Color::getGreen(0x123456), 0x34);
    EXPECT_EQ(Color::getBlue(0x123456), 0x56);
    EXPECT_EQ(Color::GREEN, 0x008000u);
    EXPECT_EQ(Color::LIME, 0x00FF00u);
}

} // namespace
