#include "platform/JpegDecoder.h"
#include "platform/Error.h"
#include "tests/platform/JpegFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::JpegDecoder;
using testing::HasSubstr;
using testing_support::encodeJpeg;

// Within the loss of a high-quality encoding.
void expectNear(uint32_t actual, uint32_t expected) {
    for (int shift : {24, 16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), 3) << std::hex << actual << " vs " << expected;
    }
}

TEST(JpegDecoderTest, DecodesColourGreyAndProgressiveImagesOpaque) {
    const struct {
        const char* name;
        bool grey;
        bool progressive;
        uint32_t colour;
        uint32_t expected;
    } cases[] = {
        {"colour", false, false, 0x2080C0, 0xFF2080C0},
        {"grey", true, false, 0x60, 0xFF606060},
        {"progressive", false, true, 0xC04010, 0xFFC04010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = encodeJpeg(21, 13, c.colour, c.grey, c.progressive);
        JpegDecoder::Size size = JpegDecoder::readSize(bytes);
        EXPECT_EQ(size.width, 21);
        EXPECT_EQ(size.height, 13);
        auto bitmap = JpegDecoder::decode(bytes);
        ASSERT_EQ(bitmap->width(), 21);
        ASSERT_EQ(bitmap->height(), 13);
        EXPECT_FALSE(bitmap->transparent());
        expectNear(bitmap->getPixel32(0, 0), c.expected);
        expectNear(bitmap->getPixel32(20, 12), c.expected);
    }
}

TEST(JpegDecoderTest, RefusesDataThatIsNoReadableJpeg) {
    auto valid = encodeJpeg(8, 8, 0x808080);
    std::vector<uint8_t> headerOnly(valid.begin(), valid.begin() + 20);
    auto tooLarge = valid;
    testing_support::setJpegSize(tooLarge, 9000, 8);
    // Cut where the image data begins, halfway through it, and (progressive) after the first of
    // its scans: the header reads, the picture is not all there.
    const auto cut = [](const std::vector<uint8_t>& bytes, std::size_t size) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    };
    const auto photo = encodeJpeg(64, 48, 0x2080C0);
    const auto progressive = encodeJpeg(64, 48, 0x2080C0, false, true);
    const std::size_t dataStart = testing_support::jpegScanStart(photo);
    const std::vector<uint8_t> noImageData = cut(photo, dataStart);
    const std::vector<uint8_t> halfImageData = cut(photo, (dataStart + photo.size()) / 2);
    const std::vector<uint8_t> oneScan = cut(progressive, testing_support::jpegScanStart(progressive, 2));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "Invalid JPEG data: not a JPEG image"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "Invalid JPEG data: not a JPEG image"},
        {"cut in the header", headerOnly, "Invalid JPEG data: "},
        {"too large", tooLarge, "Invalid JPEG data: image of 9000x8 pixels is too large"},
        {"a header without image data", noImageData,
         "Invalid JPEG data: the data ends before the picture does"},
        {"cut halfway through the image data", halfImageData,
         "Invalid JPEG data: the data ends before the picture does"},
        {"progressive, cut after its first scan", oneScan,
         "Invalid JPEG data: the data ends before the picture does"},
    };
    for (const std::vector<uint8_t>* bytes : {&noImageData, &halfImageData, &oneScan}) {
        const JpegDecoder::Size size = JpegDecoder::readSize(*bytes);
        EXPECT_EQ(size.width, 64);
        EXPECT_EQ(size.height, 48);
    }
    for (const auto& c : cases) {
        try {
            (void)JpegDecoder::decode(c.bytes);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const platform::Error& error) {
            EXPECT_THAT(error.message(), HasSubstr(c.message)) << c.name;
        }
    }
}

} // namespace
