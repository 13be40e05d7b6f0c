/*
 * Checks PngCodec against bitmaps built in memory: pixels survive an encode and decode round trip,
 * both in memory and through a temporary file. Empty, foreign, cut or damaged bytes raise a
 * platform::Error whose message starts with "Invalid PNG data: ". The helper declaring() rewrites
 * a one-pixel PNG's header to claim another size, so that an image wider or taller than
 * Context3D::kMaxTextureSize is refused with a message naming both sizes.
 */
#include "platform/PngCodec.h"

#include "platform/Context3D.h"
#include "platform/Error.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using platform::BitmapData;
using platform::PngCodec;

// Builds a 7 × 5 bitmap whose alpha and red change with x and whose green changes with y (alpha
// 0x20 at x 0 up to 0xDA at x 6), so a swapped row, column or channel shows up in the comparison.
platform::Ref<BitmapData> gradient(bool transparent) {
    auto bitmap = platform::make<BitmapData>(7, 5, transparent, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            bitmap->setPixel32(x, y,
                               uint32_t(0x20 + x * 0x1F) << 24 | uint32_t(x * 40) << 16 |
                                   uint32_t(y * 60) << 8 | 0x7Fu);
    return bitmap;
}

TEST(PngCodec, RoundTripKeepsEveryStoredPixel) {
    for (bool transparent : {true, false}) {
        auto original = gradient(transparent);
        auto decoded = PngCodec::decode(PngCodec::encode(*original));
        ASSERT_EQ(decoded->width(), 7);
        ASSERT_EQ(decoded->height(), 5);
        EXPECT_EQ(decoded->transparent(), transparent);
        // The stored words are compared directly, so whatever setPixel32 kept in each transparency
        // mode must come back unchanged.
        for (int i = 0; i < 7 * 5; ++i)
            EXPECT_EQ(decoded->data()[i], original->data()[i]) << "pixel " << i;
    }
}

TEST(PngCodec, RoundTripThroughAFile) {
    auto original = gradient(true);
    std::string path = (std::filesystem::temp_directory_path() / "zolvane-png-codec-test.png").string();
    PngCodec::encodeFile(*original, path);
    auto decoded = PngCodec::decodeFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(decoded->getPixel32(6, 4), original->getPixel32(6, 4));
}

TEST(PngCodec, BadInputRaisesAClearError) {
    std::vector<uint8_t> good = PngCodec::encode(*gradient(true));
    // This is the valid encoding cut at half its length.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> damaged = good;
    // Inside the image data: the checksum no longer matches.
    damaged[damaged.size() - 20] ^= 0xFF;
    std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}}, {"garbage", garbage}, {"truncated", truncated}, {"damaged", damaged}};
    for (const Case& c : cases) {
        try {
            (void)PngCodec::decode(c.bytes);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const platform::Error& error) {
            // rfind with start position 0 can only match at the beginning, so this checks that the
            // message starts with the prefix.
            EXPECT_EQ(error.message().rfind("Invalid PNG data: ", 0), 0u)
                << c.name << ": " << error.message();
        }
    }
    // A path that does not exist also raises platform::Error; its message is not checked here.
    EXPECT_THROW((void)PngCodec::decodeFile("/nonexistent/picture.png"), platform::Error);
}

// A small PNG whose header declares another size; its pixel data is that of one pixel.
std::vector<uint8_t> declaring(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = PngCodec::encode(*platform::make<BitmapData>(1, 1, true, 0));
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    // The 8 signature bytes, 4 length bytes and the 4 bytes of "IHDR" put the width at offset 16
    // and the height at offset 20.
    put(16, width);
    put(20, height);
    // The CRC covers the chunk type and its 13 data bytes, which are 17 bytes from offset 12, and
    // sits right after them at 12 + 17 = 29. Recomputing it leaves the declared size as the only
    // thing wrong with the file.
    put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

TEST(PngCodec, RefusesFromItsHeaderAnImageLargerThanATexture) {
    const auto largest = std::to_string(platform::Context3D::kMaxTextureSize);
    for (auto [width, height] : {std::pair{8191u, 8191u}, {4097u, 1u}, {1u, 4097u}}) {
        std::vector<uint8_t> png = declaring(width, height);
        // The file stays tiny, so the refusal has to come from the size in the header and not from
        // the amount of pixel data.
        ASSERT_LT(png.size(), 120u);
        try {
            (void)PngCodec::decode(png);
            ADD_FAILURE() << width << "x" << height << " decoded";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.message(),
                      "Invalid PNG data: image of " + std::to_string(width) + "x" + std::to_string(height) +
                          " pixels is larger than the largest texture (" + largest + " pixels a side)");
        }
    }
    // The largest side itself is still read.
    auto wide = platform::make<BitmapData>(platform::Context3D::kMaxTextureSize, 1, true, 0x80402010);
    EXPECT_EQ(PngCodec::decode(PngCodec::encode(*wide))->width(), platform::Context3D::kMaxTextureSize);
}

} // namespace
