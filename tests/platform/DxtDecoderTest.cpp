/*
 * Checks the DXT1 and DXT5 block decoder against blocks built by hand. Two helpers pack endpoint
 * colours, alphas and per-texel indices into the block byte layout, and decode1 and decode5 turn
 * one block into 16 packed 0xAARRGGBB texels. The tests go from RGB565 widening, through the DXT1
 * four- and three-colour palettes and the DXT5 alpha palettes, to whole images. In a whole image,
 * blocks are laid out left to right and texels outside the image are dropped. The last test fixes
 * the argument checks and the exact ArgumentError messages.
 */
#include "platform/DxtDecoder.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::DxtDecoder;

// RGB565 endpoints put red in the top five bits, green in the middle six and blue in the low five,
// so as 16-bit numbers red > green > blue, and that order decides the DXT1 mode.
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;

// A DXT1 colour block; each row gives the four 2-bit indices of that row, left to right.
std::array<uint8_t, 8> colorBlock(uint16_t color0, uint16_t color1,
                                  const std::array<std::array<int, 4>, 4>& rows) {
    // Endpoints are stored little-endian in bytes 0-3, and the four row bytes start at zero so the
    // loop can OR indices in. Texel x of a row takes bits 2x and 2x+1, so row {0, 1, 2, 3} gives 0
    // | 1<<2 | 2<<4 | 3<<6 = 0xE4.
    std::array<uint8_t, 8> block{uint8_t(color0), uint8_t(color0 >> 8), uint8_t(color1),
                                 uint8_t(color1 >> 8)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            block[4 + y] |= uint8_t(rows[y][x] << (2 * x));
    return block;
}

// A DXT5 block: the alpha pair with one 3-bit index per texel (row by row), then colours.
std::array<uint8_t, 16> alphaBlock(uint8_t alpha0, uint8_t alpha1, const std::array<int, 16>& alphaIndices,
                                   const std::array<uint8_t, 8>& colors) {
    std::array<uint8_t, 16> block{alpha0, alpha1};
    // The sixteen 3-bit alpha indices form one 48-bit little-endian number, with texel i at bits
    // 3i to 3i+2, spread over bytes 2-7; a 64-bit value holds it without overflow.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(alphaIndices[i]) << (3 * i);
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(bits >> (8 * i));
    // Bytes 8-15 carry an ordinary block in the DXT1 colour layout.
    for (int i = 0; i < 8; ++i)
        block[8 + i] = colors[i];
    return block;
}

std::array<uint32_t, 16> decode1(const std::array<uint8_t, 8>& block) {
    std::array<uint32_t, 16> texels{};
    DxtDecoder::decodeDxt1Block(block, texels);
    return texels;
}

std::array<uint32_t, 16> decode5(const std::array<uint8_t, 16>& block) {
    std::array<uint32_t, 16> texels{};
    DxtDecoder::decodeDxt5Block(block, texels);
    return texels;
}

// Each channel is widened by copying its top bits into the new low bits. 0x8410 has red 10000,
// green 100000 and blue 10000, which become 0x84, 0x82 and 0x84, and alpha is 0xFF in every case.
TEST(DxtDecoder, WidensRgb565ByRepeatingTopBits) {
    EXPECT_EQ(DxtDecoder::expand565(kRed), 0xFFFF0000u);
    EXPECT_EQ(DxtDecoder::expand565(kGreen), 0xFF00FF00u);
    EXPECT_EQ(DxtDecoder::expand565(kBlue), 0xFF0000FFu);
    EXPECT_EQ(DxtDecoder::expand565(0x8410), 0xFF848284u);
    EXPECT_EQ(DxtDecoder::expand565(0), 0xFF000000u);
}

TEST(DxtDecoder, Dxt1FourColorBlockPlacesIndicesRowByRow) {
    // Red > blue as 16-bit numbers: four opaque colours, the middle two a third of the way.
    const auto texels =
        decode1(colorBlock(kRed, kBlue, {{{0, 1, 2, 3}, {1, 1, 1, 1}, {3, 2, 1, 0}, {0, 0, 0, 3}}}));
    // With color0 red and color1 blue, index 2 is (2·c0 + c1)/3, which gives red 255·2/3 = 170 =
    // 0xAA and blue 85 = 0x55; index 3 swaps the weights.
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, twoThirdsRed = 0xFFAA0055, oneThirdRed = 0xFF5500AA;
    // clang-format off
    const std::array<uint32_t, 16> expected{
        red, blue, twoThirdsRed, oneThirdRed,
        blue, blue, blue, blue,
        oneThirdRed, twoThirdsRed, blue, red,
        red, red, red, oneThirdRed,
    };
    // clang-format on
    EXPECT_EQ(texels, expected);
}

// color0 <= color1 selects three-colour mode, and equal endpoints fall into it too. Index 2 is
// then the rounded midpoint (255/2 gives 0x80), and index 3 is 0, fully transparent black.
TEST(DxtDecoder, Dxt1ThreeColorModeHasAMidpointAndTransparentBlack) {
    struct Case {
        const char* name;
        uint16_t color0, color1;
        std::array<uint32_t, 4> palette;
    } cases[] = {
        {"first colour smaller", kBlue, kRed, {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0}},
        {"equal colours", kGreen, kGreen, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0}},
        {"both black", 0, 0, {0xFF000000, 0xFF000000, 0xFF000000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 0 shows the four palette entries and row 1 is all index 3. The empty rows 2 and 3
        // are all index 0, which texels 4 and 8 check.
        const auto texels = decode1(colorBlock(c.color0, c.color1, {{{0, 1, 2, 3}, {3, 3, 3, 3}, {}, {}}}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texels[i], c.palette[i]) << "index " << i;
        EXPECT_EQ(texels[4], 0u);
        EXPECT_EQ(texels[8], c.palette[0]);
    }
}

// With alpha0 > alpha1 there are eight alphas, index i from 2 to 7 weighting a0 by (8 - i)/7 and
// rounding, so 255·6/7 ≈ 218.6 gives 219. Otherwise there are six, index i from 2 to 5 weighting
// a1 by (i - 1)/5, with 0 and 255 fixed at indices 6 and 7; equal alphas take this second form.
TEST(DxtDecoder, Dxt5AlphaPalettesAndTexelsPremultipliedOrStraight) {
    struct Case {
        const char* name;
        uint8_t alpha0, alpha1;
        std::array<uint8_t, 8> palette;
    } cases[] = {
        {"eight alphas", 255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {"six alphas with 0 and 255", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"equal alphas", 100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    // White texels show the alpha palette as it is.
    const auto white = colorBlock(0xFFFF, 0xFFFF, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int, 16> indices{};
        // Texel i takes index i % 8, so every palette entry appears twice.
        for (int i = 0; i < 16; ++i)
            indices[i] = i % 8;
        const auto texels = decode5(alphaBlock(c.alpha0, c.alpha1, indices, white));
        for (int i = 0; i < 16; ++i) {
            const uint32_t a = c.palette[i % 8];
            // Premultiplied white makes every channel equal the alpha, so each texel is a repeated
            // four times.
            EXPECT_EQ(texels[i], a << 24 | a << 16 | a << 8 | a) << "texel " << i;
        }
    }

    // The colour half always has four colours, whichever endpoint is greater, and each
    // texel's colour is premultiplied by its alpha.
    std::array<int, 16> indices{};
    indices[1] = 3; // alpha 182
    indices[2] = 1; // alpha 0
    indices[3] = 1;
    // The alpha indices give texel 0 alpha 255, texel 1 alpha 182 (0xB6) and texels 2 and 3 alpha
    // 0. Blue below red would mean three-colour mode in DXT1, but here index 2 is still two thirds
    // blue, 0xFF5500AA. Texel 1 is blue scaled by 182/255, so 0xB6 lands in the blue byte.
    const auto texels = decode5(alphaBlock(255, 0, indices, colorBlock(kBlue, kRed, {{{2, 0, 1, 3}}})));
    EXPECT_EQ(texels[0], 0xFF5500AAu);
    EXPECT_EQ(texels[1], 0xB60000B6u);
    EXPECT_EQ(texels[2], 0u);
    EXPECT_EQ(texels[3], 0u);

    // Straight colours keep what alpha would have darkened or hidden.
    std::array<uint32_t, 16> straight{};
    // Alpha::Straight leaves the RGB bytes unscaled. Texel 1 keeps full blue, and the zero-alpha
    // texels 2 and 3 keep red (index 1) and one third blue, two thirds red (index 3).
    DxtDecoder::decodeDxt5Block(alphaBlock(255, 0, indices, colorBlock(kBlue, kRed, {{{2, 0, 1, 3}}})),
                                straight, DxtDecoder::Alpha::Straight);
    EXPECT_EQ(straight[0], 0xFF5500AAu);
    EXPECT_EQ(straight[1], 0xB60000FFu);
    EXPECT_EQ(straight[2], 0x00FF0000u);
    EXPECT_EQ(straight[3], 0x00AA0055u);
}

TEST(DxtDecoder, ImagesTakeWholeBlocksAndDropWhatLiesOutside) {
    // A 5x2 image spans two blocks: red on the left, green on the right, whose transparent
    // second column lies outside the image.
    std::vector<uint8_t> blocks;
    // Zeroed rows make every texel index 0, so the left block is solid red, and equal endpoints
    // put the right block in three-colour mode.
    const auto left = colorBlock(kRed, kBlue, {});
    const auto right = colorBlock(kGreen, kGreen, {{{0, 3, 0, 0}, {0, 3, 0, 0}, {}, {}}});
    blocks.insert(blocks.end(), left.begin(), left.end());
    blocks.insert(blocks.end(), right.begin(), right.end());
    // Blocks are counted per side, rounded up: ceil(5/4) × ceil(2/4) = 2 × 1 blocks of 8 bytes
    // gives 16.
    ASSERT_EQ(DxtDecoder::dxt1Size(5, 2), blocks.size());
    // The filler value makes any pixel the decoder left unwritten stand out.
    std::vector<uint32_t> pixels(10, 0x12345678);
    DxtDecoder::decodeDxt1(blocks, 5, 2, pixels);
    const uint32_t r = 0xFFFF0000, g = 0xFF00FF00;
    // Pixels are row-major with stride 5. Column 4 of each row is column 0 of the right block,
    // while rows 2-3 of both blocks and columns 5-7 of the image width are dropped.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{r, r, r, r, g, r, r, r, r, g}));

    // A 1x1 image is one whole block of which only the top left texel shows.
    std::array<uint8_t, 16> single = alphaBlock(0, 255, {5}, colorBlock(kBlue, kBlue, {}));
    uint32_t pixel = 0;
    DxtDecoder::decodeDxt5(single, 1, 1, std::span<uint32_t>(&pixel, 1));
    // The result is blue premultiplied by alpha 0xCC.
    EXPECT_EQ(pixel, 0xCC0000CCu);
}

// The messages fix the order of the checks. A non-positive size is reported before anything else,
// and a wrong block byte count comes before too few pixels, since the largest-sizes case has only
// 64 pixels.
TEST(DxtDecoder, ImageSizesMustMatchTheBlocks) {
    std::vector<uint8_t> eight(8), sixteen(16), thirtyTwo(32);
    std::vector<uint32_t> pixels(64);
    std::vector<uint32_t> few(15);
    struct Case {
        const char* name;
        bool dxt5;
        std::vector<uint8_t>* blocks;
        int width, height;
        std::vector<uint32_t>* pixels;
        std::string message;
    } cases[] = {
        {"zero width", false, &eight, 0, 4, &pixels, "DXT1 image size 0x4 is not positive"},
        {"negative height", true, &sixteen, 4, -4, &pixels, "DXT5 image size 4x-4 is not positive"},
        {"blocks cut short", false, &eight, 5, 4, &pixels,
         "DXT1 image of 5x4 needs 16 bytes of blocks, got 8"},
        {"blocks too many", true, &thirtyTwo, 4, 4, &pixels,
         "DXT5 image of 4x4 needs 16 bytes of blocks, got 32"},
        {"DXT5 blocks are larger", true, &eight, 2, 2, &pixels,
         "DXT5 image of 2x2 needs 16 bytes of blocks, got 8"},
        {"too few pixels", false, &eight, 4, 4, &few, "DXT1 image of 4x4 needs room for 16 pixels, got 15"},
        // Rounding the largest sizes up to whole blocks must not overflow.
        {"largest sizes", true, &sixteen, 2147483647, 2147483647, &pixels,
         "DXT5 image of 2147483647x2147483647 needs 4611686018427387904 bytes of blocks, got 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the largest case, 2147483647 rounds up to 536870912 blocks a side, and 536870912²
        // blocks × 16 bytes = 2^62, a count that fits only in 64-bit arithmetic.
        try {
            if (c.dxt5)
                DxtDecoder::decodeDxt5(*c.blocks, c.width, c.height, *c.pixels);
            else
                DxtDecoder::decodeDxt1(*c.blocks, c.width, c.height, *c.pixels);
            // This line is reached only when the call returned without throwing. Any exception
            // other than ArgumentError escapes the loop and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const platform::ArgumentError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

} // namespace
