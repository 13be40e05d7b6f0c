/*
 * Checks the JPEG decoder on images that the fixture makes with libjpeg. It must report the frame
 * size and decode opaque bitmaps of one colour for baseline, grey, progressive and
 * one-scan-per-component encodings. For data that is no JPEG, is too large, or is cut before the
 * picture ends, it must raise a platform::Error whose message contains the expected text. Cut
 * files keep a readable header, so readSize succeeds on them while decode fails.
 */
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
using testing_support::endMarked;
using testing_support::JpegScans;

// Within the loss of a high-quality encoding.
void expectNear(uint32_t actual, uint32_t expected) {
    // Each of alpha, red, green and blue in 0xAARRGGBB may differ by at most 3 levels.
    for (int shift : {24, 16, 8, 0}) {
        int a = static_cast<int>((actual >> shift) & 0xFF);
        int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), 3) << std::hex << actual << " vs " << expected;
    }
}

TEST(JpegDecoderTest, DecodesColourGreyProgressiveAndMultiScanImagesOpaque) {
    const struct {
        const char* name;
        bool grey;
        JpegScans scans;
        uint32_t colour;
        uint32_t expected;
    } cases[] = {
        {"colour", false, JpegScans::One, 0x2080C0, 0xFF2080C0},
        {"grey", true, JpegScans::One, 0x60, 0xFF606060},
        {"progressive", false, JpegScans::Progressive, 0xC04010, 0xFFC04010},
        {"a scan per component", false, JpegScans::OnePerComponent, 0x30A050, 0xFF30A050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 21 x 13 is not a multiple of the 8-pixel block, so partial blocks must be cropped; the
        // corners (0, 0) and (20, 12) check both ends.
        auto bytes = encodeJpeg(21, 13, c.colour, c.grey, c.scans);
        JpegDecoder::Size size = JpegDecoder::readSize(bytes);
        EXPECT_EQ(size.width, 21);
        EXPECT_EQ(size.height, 13);
        auto bitmap = JpegDecoder::decode(bytes);
        ASSERT_EQ(bitmap->width(), 21);
        ASSERT_EQ(bitmap->height(), 13);
        // A JPEG carries no alpha, so the bitmap is opaque and the expected pixels have alpha
        // 0xFF; grey 0x60 becomes equal red, green and blue.
        EXPECT_FALSE(bitmap->transparent());
        expectNear(bitmap->getPixel32(0, 0), c.expected);
        expectNear(bitmap->getPixel32(20, 12), c.expected);
    }
}

TEST(JpegDecoderTest, RefusesDataThatIsNoReadableJpeg) {
    auto valid = encodeJpeg(8, 8, 0x808080);
    // The first 20 bytes hold only the start of the header.
    std::vector<uint8_t> headerOnly(valid.begin(), valid.begin() + 20);
    auto tooLarge = valid;
    // Only the frame header's size changes, to 9000 x 8, so the size limit is met before any image
    // data is read.
    testing_support::setJpegSize(tooLarge, 9000, 8);
    // Cut where the image data begins, halfway through it, and (in several scans) after the first
    // of them, with or without the end marker after the cut: the header reads, the picture is not
    // all there.
    const auto cut = [](const std::vector<uint8_t>& bytes, std::size_t size) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    };
    const auto photo = encodeJpeg(64, 48, 0x2080C0);
    const auto progressive = encodeJpeg(64, 48, 0x2080C0, false, JpegScans::Progressive);
    const auto perComponent = encodeJpeg(64, 48, 0x2080C0, false, JpegScans::OnePerComponent);
    const std::size_t dataStart = testing_support::jpegScanStart(photo);
    const std::vector<uint8_t> noImageData = cut(photo, dataStart);
    // Halfway between the start of the image data and the end of the file.
    const std::vector<uint8_t> halfImageData = cut(photo, (dataStart + photo.size()) / 2);
    // Ends where the second scan's data begins, so the first scan and the second's header are
    // present.
    const std::vector<uint8_t> oneScan = cut(progressive, testing_support::jpegScanStart(progressive, 2));
    const std::vector<uint8_t> firstScanOnly = cut(progressive, testing_support::jpegScanEnd(progressive));
    const std::vector<uint8_t> firstComponent = cut(perComponent, testing_support::jpegScanEnd(perComponent));
    const std::string cutShort = "Invalid JPEG data: the data ends before the picture does";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "Invalid JPEG data: not a JPEG image"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "Invalid JPEG data: not a JPEG image"},
        {"cut in the header", headerOnly, "Invalid JPEG data: "},
        {"too large", tooLarge, "Invalid JPEG data: image of 9000x8 pixels is too large"},
        {"a header without image data", noImageData, cutShort},
        {"cut halfway through the image data", halfImageData, cutShort},
        {"progressive, cut after its first scan", oneScan, cutShort},
        {"a header, then the end marker", endMarked(noImageData), cutShort},
        {"cut halfway, then the end marker", endMarked(halfImageData), cutShort},
        {"progressive, its first scan, then the end marker", endMarked(firstScanOnly), cutShort},
        {"progressive, its first scan and the next one's header, then the end marker", endMarked(oneScan),
         cutShort},
        {"a scan per component, the first, then the end marker", endMarked(firstComponent), cutShort},
        {"a bare header, 64 bytes of scan, the end marker", testing_support::bareJpeg(), cutShort},
    };
    // These cut files keep the whole header, so readSize still reports 64 x 48.
    for (const std::vector<uint8_t>* bytes : {&noImageData, &halfImageData, &oneScan}) {
        const JpegDecoder::Size size = JpegDecoder::readSize(*bytes);
        EXPECT_EQ(size.width, 64);
        EXPECT_EQ(size.height, 48);
    }
    for (const auto& c : cases) {
        try {
            (void)JpegDecoder::decode(c.bytes);
            // Reaching here means decode accepted the bad data; a thrown error passes only if its
            // message contains the case's text.
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const platform::Error& error) {
            EXPECT_THAT(error.message(), HasSubstr(c.message)) << c.name;
        }
    }
}

} // namespace
