/*
 * Exercises the compressed texture container through round trips: encode turns a mip chain of
 * bitmaps and a format into bytes; parse reads them back from an offset into a format, a size and
 * one byte block per level; decodeLevel turns one block back into pixels, either as a new bitmap
 * or written into a caller's buffer. The helpers levels8x2, valid, with and cut build the inputs,
 * and the last two spoil one byte or trim the tail of a copy. Each refused input is checked by the
 * exact text of the ArgumentError or RangeError it throws.
 */
#include "platform/CompressedTextureData.h"

#include "platform/DxtEncoder.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::BitmapData;
using platform::ByteArray;
using platform::CompressedTextureData;
using platform::make;
using platform::Ref;
using Format = CompressedTextureData::Format;

// Copies a bitmap's width times height pixels row by row, so that two bitmaps can be compared by
// content in EXPECT_EQ.
std::vector<uint32_t> pixelsOf(const BitmapData& bitmap) {
    return {bitmap.data(), bitmap.data() + bitmap.width() * bitmap.height()};
}

// The mip levels of a 8x2 texture, every pixel a different colour; some translucent.
std::vector<Ref<BitmapData>> levels8x2() {
    std::vector<Ref<BitmapData>> levels;
    // Each level halves the width and height, keeping each at least 1, down to 1x1: 8x2, 4x1, 2x1,
    // 1x1, which is the longest chain an 8x2 texture allows.
    for (auto [width, height] : {std::pair{8, 2}, {4, 1}, {2, 1}, {1, 1}}) {
        // Pixel colour: alpha is 0x80 where x % 3 == 2 and 0xFF otherwise; red is x*30, green
        // y*200 and blue width*20. So (2,1) of the 8x2 level is 0x803CC8A0, and the levels differ
        // from each other in blue.
        auto level = make<BitmapData>(width, height, true, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                level->setPixel32(x, y,
                                  (x % 3 == 2 ? 0x80000000u : 0xFF000000u) | uint32_t(x * 30) << 16 |
                                      uint32_t(y * 200) << 8 | uint32_t(width * 20));
        levels.push_back(level);
    }
    return levels;
}

TEST(CompressedTextureData, LevelsOfANonSquareTextureInEachFormat) {
    // Expected bytes per level: BGRA takes 4 bytes a pixel, so 8x2 gives 64. DXT1 takes 8 bytes
    // and DXT5 takes 16 for each 4x4 block, so 8x2 spans two blocks (16 or 32 bytes) and each
    // smaller level fills one.
    struct Case {
        Format format;
        const char* name;
        std::vector<size_t> levelBytes;
    } cases[] = {
        {Format::Bgra, "bgra", {64, 16, 8, 4}},
        // Levels narrower or lower than 4 pixels still take whole blocks.
        {Format::Dxt1, "compressed", {16, 8, 8, 8}},
        {Format::Dxt5, "compressedAlpha", {32, 16, 16, 16}},
    };
    const auto levels = levels8x2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteArray bytes = CompressedTextureData::encode(levels, c.format);
        const auto data = CompressedTextureData::parse(bytes);
        EXPECT_EQ(data.format(), c.format);
        EXPECT_STREQ(data.formatName(), c.name);
        EXPECT_EQ(data.width(), 8);
        EXPECT_EQ(data.height(), 2);
        ASSERT_EQ(data.levels().size(), 4u);
        // The longer header takes 16 bytes, and each level adds a 4-byte length before its data.
        // For BGRA that makes 16 + 4*4 + 64+16+8+4 = 124 bytes.
        size_t total = 16;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(data.levels()[i].width, levels[i]->width());
            EXPECT_EQ(data.levels()[i].height, levels[i]->height());
            EXPECT_EQ(data.levels()[i].bytes.size(), c.levelBytes[i]);
            total += 4 + c.levelBytes[i];
            // Only the decoded size is checked here, because DXT loses colour; pixel equality is
            // left to the BGRA and few-colour tests.
            const auto decoded = data.decodeLevel(i);
            EXPECT_EQ(decoded->width(), levels[i]->width());
            EXPECT_EQ(decoded->height(), levels[i]->height());
        }
        EXPECT_EQ(bytes.length(), total);
    }
}

TEST(CompressedTextureData, BgraKeepsEveryPixel) {
    const auto levels = levels8x2();
    const ByteArray bytes = CompressedTextureData::encode(levels, Format::Bgra);
    const auto data = CompressedTextureData::parse(bytes);
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(pixelsOf(*data.decodeLevel(i)), pixelsOf(*levels[i])) << i;
}

TEST(CompressedTextureData, ReadsTheShortHeaderAndHandWrittenLevels) {
    // Short header: 2x1 BGRA with two levels, after three bytes of something else.
    // clang-format off
    const ByteArray bytes{
        9, 9, 9,                                        // not ours
        'A', 'T', 'F', 0, 0, 0x15, 1, 1, 0, 2,          // format 1, 2^1 x 2^0, 2 levels
        8, 0, 0, 0, 0x30, 0x20, 0x10, 0xFF, 0, 0, 0xFF, 0x80, // straight BGRA
        4, 0, 0, 0, 1, 2, 3, 0,
    };
    // clang-format on
    const auto data = CompressedTextureData::parse(bytes, 3);
    EXPECT_EQ(data.format(), Format::Bgra);
    ASSERT_EQ(data.levels().size(), 2u) << "byte 5 only counts in the longer header";
    // Decoding premultiplies by default: the second pixel's red of 0xFF at alpha 0x80 comes back
    // as 0x80, while the straight decode below keeps 0xFF.
    EXPECT_EQ(pixelsOf(*data.decodeLevel(0)), (std::vector<uint32_t>{0xFF102030, 0x80800000}));
    // Alpha 0 zeroes every channel when premultiplied; the straight decode further down keeps
    // them, giving 0x00030201.
    EXPECT_EQ(pixelsOf(*data.decodeLevel(1)), (std::vector<uint32_t>{0}));

    // A caller's buffer must hold width*height pixels. This one is sized for level 0 and then
    // reused for the single pixel of level 1.
    std::vector<uint32_t> straight(2);
    data.decodeLevel(0, straight, platform::DxtDecoder::Alpha::Straight);
    EXPECT_EQ(straight, (std::vector<uint32_t>{0xFF102030, 0x80FF0000}));
    data.decodeLevel(1, straight, platform::DxtDecoder::Alpha::Straight);
    EXPECT_EQ(straight[0], 0x00030201u);
    // Too short a buffer throws before any pixel is written, so the sentinel 7 must survive.
    std::vector<uint32_t> tooFew(1, 7);
    try {
        data.decodeLevel(0, tooFew, platform::DxtDecoder::Alpha::Straight);
        FAIL() << "wrote past the pixels";
    } catch (const platform::ArgumentError& e) {
        EXPECT_EQ(e.message(), "BGRA image of 2x1 needs room for 2 pixels, got 1");
    }
    EXPECT_EQ(tooFew[0], 7u);
    // Level indices run from 0 to levels().size() - 1. Index 2 is one past the end, so the call
    // throws a RangeError rather than an ArgumentError.
    try {
        (void)data.decodeLevel(2);
        FAIL() << "decoded a level that is not there";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "Level 2 does not exist: the data holds 2");
    }
}

TEST(CompressedTextureData, DxtBlocksWithFewColoursComeBackExactly) {
    // Each 4x4 block holds at most two colours that RGB565 keeps exactly, or transparency.
    auto bitmap = make<BitmapData>(8, 4, true, 0);
    // The left block alternates blue and red, and the right block alternates opaque green with
    // fully transparent pixels. DXT1 keeps two end colours per block plus a transparent code, so
    // both blocks decode exactly.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool left = x < 4;
            const bool odd = (x + y) % 2 == 1;
            bitmap->setPixel32(x, y,
                               left ? (odd ? 0xFFFF0000 : 0xFF0000FF) : (odd ? 0x00000000 : 0xFF00FF00));
        }
    }
    const ByteArray dxt1 = CompressedTextureData::encode(std::vector{bitmap}, Format::Dxt1);
    EXPECT_EQ(pixelsOf(*CompressedTextureData::parse(dxt1).decodeLevel(0)), pixelsOf(*bitmap));

    // DXT5 keeps the least and greatest alpha of a block exactly, those between closely.
    bitmap->setPixel32(5, 0, 0x40FFFFFF);
    bitmap->setPixel32(7, 0, 0x40FFFFFF);
    const ByteArray dxt5 = CompressedTextureData::encode(std::vector{bitmap}, Format::Dxt5);
    const auto decoded = CompressedTextureData::parse(dxt5).decodeLevel(0);
    EXPECT_EQ(decoded->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(decoded->getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(decoded->getPixel32(4, 0), 0xFF00FF00u);
    EXPECT_EQ(decoded->getPixel32(4, 1), 0u);
    // Reads the raw alpha of data index 5, which is pixel (5,0), allowing 18 steps of error from
    // DXT5's interpolated alpha levels.
    EXPECT_NEAR(int(decoded->data()[5] >> 24), 0x40, 18);
    EXPECT_EQ(decoded->getPixel32(6, 0), 0xFF00FF00u);
}

TEST(CompressedTextureData, DxtEncodingOfAGradientStaysClose) {
    auto bitmap = make<BitmapData>(16, 8, true, 0);
    // Alpha falls by 16 per row from 255 to 143, red climbs by 16 and green falls by 12 per
    // column, and blue stays at 90. The gradient is smooth enough for every channel to stay within
    // 8.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            bitmap->setPixel32(x, y,
                               uint32_t(255 - y * 16) << 24 | uint32_t(x * 16) << 16 |
                                   uint32_t(255 - x * 12) << 8 | 90);
    for (Format format : {Format::Dxt1, Format::Dxt5}) {
        SCOPED_TRACE(CompressedTextureData::formatName(format));
        const ByteArray bytes = CompressedTextureData::encode(std::vector{bitmap}, format);
        const auto decoded = CompressedTextureData::parse(bytes).decodeLevel(0);
        int worst = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t want = bitmap->getPixel32(x, y);
                const uint32_t got = decoded->getPixel32(x, y);
                for (int shift : {0, 8, 16}) {
                    worst = std::max(worst, std::abs(int(want >> shift & 0xFF) - int(got >> shift & 0xFF)));
                }
                // Only DXT5 stores alpha. The lowest alpha here is 255 - 7*16 = 143, which is 128
                // or above, so DXT1 must decode it as opaque.
                if (format == Format::Dxt5)
                    worst = std::max(worst, std::abs(int(want >> 24) - int(got >> 24)));
                else
                    EXPECT_EQ(got >> 24, 0xFFu) << "DXT1 makes alpha 128 and above opaque";
            }
        }
        EXPECT_LE(worst, 8);
    }
}

// Valid data to spoil: a 8x2 texture with four BGRA levels in the longer header.
ByteArray valid() {
    // valid() is 124 bytes long: a 16-byte header, then for each level a 4-byte length followed by
    // 64, 16, 8 and 4 bytes of pixels.
    return CompressedTextureData::encode(levels8x2(), Format::Bgra);
}

// Overwrites one byte of a copy. The header cases use byte 12 for the format code, 13 and 14 for
// the width and height exponents and 15 for the level count, as their messages show.
ByteArray with(ByteArray bytes, uint32_t index, uint8_t value) {
    bytes.data()[index] = value;
    return bytes;
}

// Keeps only the first length bytes of a copy.
ByteArray cut(ByteArray bytes, uint32_t length) {
    bytes.setLength(length);
    return bytes;
}

TEST(CompressedTextureData, RefusesBrokenDataNamingTheFault) {
    const uint32_t end = valid().length();
    struct Case {
        const char* name;
        ByteArray bytes;
        uint32_t offset;
        std::string message;
    } cases[] = {
        {"offset past the end", valid(), end + 1,
         "offset " + std::to_string(end + 1) + " lies past the end of the " + std::to_string(end) + " bytes"},
        {"nothing at the offset", valid(), end, "no \"ATF\" signature at offset " + std::to_string(end)},
        {"wrong signature", with(valid(), 2, 'X'), 0, "no \"ATF\" signature at offset 0"},
        {"longer header cut short", cut(valid(), 14), 0, "the header takes 16 bytes, only 14 are there"},
        {"short header cut short", ByteArray{'A', 'T', 'F', 0, 0, 0, 0}, 0,
         "the header takes 10 bytes, only 7 are there"},
        {"unknown format", with(valid(), 12, 6), 0, "unknown format code 6"},
        {"cube map", with(valid(), 12, 0x81), 0, "unknown format code 129"},
        {"width too large", with(valid(), 13, 13), 0, "a size of 2^13 exceeds the largest texture, 2^12"},
        {"height overflowing", with(valid(), 14, 40), 0, "a size of 2^40 exceeds the largest texture, 2^12"},
        {"no levels", with(valid(), 15, 0), 0, "no mip levels"},
        {"too many levels", with(valid(), 15, 5), 0, "5 mip levels, but a 8x2 texture has at most 4"},
        {"too many levels by byte 5", with(valid(), 5, 10), 0,
         "5 mip levels, but a 8x2 texture has at most 4"},
        {"level length missing", cut(valid(), 18), 0, "level 0 (8x2): its byte length is cut short"},
        {"level length wrong", with(valid(), 16, 63), 0,
         "level 0 (8x2) says it holds 63 bytes, bgra needs 64"},
        {"level cut short", cut(valid(), end - 1), 0, "level 3 (1x1) needs 4 bytes, only 3 remain"},
        {"last level missing", cut(valid(), end - 8), 0, "level 3 (1x1): its byte length is cut short"},
    };
    // Cut points: 18 leaves 2 of level 0's 4 length bytes; end - 1 takes one byte off level 3's
    // data; end - 8 drops level 3's 4 data bytes and its length. An offset equal to the length is
    // accepted as a position but holds no signature.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)CompressedTextureData::parse(c.bytes, c.offset);
            ADD_FAILURE() << "accepted";
        } catch (const platform::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid compressed texture data: " + c.message);
        }
    }

    // Fewer levels than the size allows, and bytes after the last level, are fine.
    ByteArray shorter = with(valid(), 5, 0x01);
    shorter.setLength(end + 5);
    const auto data = CompressedTextureData::parse(shorter);
    EXPECT_EQ(data.levels().size(), 1u);
}

TEST(CompressedTextureData, EncodingRefusesLevelsThatDoNotFit) {
    // The pixels are never looked at, because each case is refused for its sizes, its level count
    // or a null level.
    auto level = [](int width, int height) { return make<BitmapData>(width, height); };
    struct Case {
        const char* name;
        std::vector<Ref<BitmapData>> levels;
        std::string message;
    } cases[] = {
        {"no levels", {}, "no levels"},
        {"a missing level", {level(2, 2), nullptr}, "level 1 is missing"},
        {"not a power of two", {level(6, 4)}, "6x4 is not a power-of-two size up to 2^12"},
        {"second level too large", {level(8, 2), level(8, 1)}, "level 1 is 8x1, 4x1 expected"},
        {"third level too small", {level(8, 2), level(4, 1), level(1, 1)}, "level 2 is 1x1, 2x1 expected"},
        {"too many levels",
         {level(2, 1), level(1, 1), level(1, 1)},
         "3 levels, but a 2x1 texture has at most 2"},
    };
    // Each expected size is the previous level halved, keeping each side at least 1: 4x1 follows
    // 8x2, and 2x1 follows 4x1. A 2x1 chain stops at 1x1, so it has two levels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)CompressedTextureData::encode(c.levels, Format::Dxt1);
            ADD_FAILURE() << "accepted";
        } catch (const platform::ArgumentError& e) {
            EXPECT_EQ(e.message(), "Cannot encode compressed texture data: " + c.message);
        }
    }
}

} // namespace
