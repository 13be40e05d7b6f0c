/*
 * Checks the ATF header reader engine::AtfData against hand-built headers and against the output
 * of CompressedTextureData::encode. The header helper builds either the old 10-byte form or the
 * new 16-byte form. The reader must take the format, the power-of-two width and height and the
 * texture count from it, leave the array's position at the header's end, and keep the very array
 * it was given. Refused input is sorted by exact exception type and message. isAtfData is checked
 * separately: it tests the signature without moving the position.
 */
#include "render/AtfData.h"

#include "platform/CompressedTextureData.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using engine::AtfData;
using platform::ByteArray;

// The header as the reader sees it: the signature, byte 5, the new-header mark in byte 6
// (or the old header's format code there), then format, exponents and count.
std::shared_ptr<ByteArray> header(bool newHeader, uint8_t byte5, uint8_t format, uint8_t widthExp,
                                  uint8_t heightExp, uint8_t count) {
    // The old form is the signature, two zero bytes, byte 5, then format, width exponent, height
    // exponent and count: 10 bytes.
    std::vector<uint8_t> bytes{'A', 'T', 'F', 0, 0, byte5};
    // The new form inserts 255 and five zeros after byte 5, making 16 bytes.
    if (newHeader) bytes.insert(bytes.end(), {255, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), {format, widthExp, heightExp, count});
    return std::make_shared<ByteArray>(std::move(bytes));
}

std::shared_ptr<ByteArray> bytes(std::vector<uint8_t> values) {
    return std::make_shared<ByteArray>(std::move(values));
}

TEST(AtfData, ReadsBothHeaderForms) {
    // Width and height are 2 to the exponent, so 9 and 8 give 512 × 256. Formats 0 and 1 read as
    // bgra, 2 and 3 as compressed, and 4 and 5 as compressedAlpha. In the new form a nonzero byte
    // 5 replaces the count: 0x15, with bit 0 set, gives one level, and 0x14 gives 10, half of it,
    // instead of the count byte's 11.
    struct Case {
        const char* name;
        std::shared_ptr<ByteArray> data;
        std::string format;
        int width, height, numTextures;
        uint32_t positionAfter;
    } cases[] = {
        {"old header", header(false, 0, 2, 9, 8, 10), "compressed", 512, 256, 10, 10},
        {"new header", header(true, 0, 5, 10, 10, 11), "compressedAlpha", 1024, 1024, 11, 16},
        {"new header, byte 5 bit 0: one level", header(true, 0x15, 5, 10, 10, 11), "compressedAlpha", 1024,
         1024, 1, 16},
        {"new header, byte 5 gives the count", header(true, 0x14, 5, 10, 10, 11), "compressedAlpha", 1024,
         1024, 10, 16},
        {"old header ignores byte 5", header(false, 0x15, 2, 9, 8, 10), "compressed", 512, 256, 10, 10},
        {"format 0", header(false, 0, 0, 0, 0, 1), "bgra", 1, 1, 1, 10},
        {"format 1", header(true, 0, 1, 1, 3, 4), "bgra", 2, 8, 4, 16},
        {"format 3", header(false, 0, 3, 2, 2, 3), "compressed", 4, 4, 3, 10},
        {"format 4", header(false, 0, 4, 3, 2, 3), "compressedAlpha", 8, 4, 3, 10},
        {"largest size", header(false, 0, 0, 12, 12, 13), "bgra", 4096, 4096, 13, 10},
        {"bytes after the header", bytes({'A', 'T', 'F', 0, 0, 0, 0, 1, 1, 2, 7, 7, 7}), "bgra", 2, 2, 2, 10},
    };
    // positionAfter is the header length, so the trailing 7, 7, 7 of the last case stay unread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(AtfData::isAtfData(*c.data));
        AtfData atf(c.data);
        EXPECT_EQ(atf.format(), c.format);
        EXPECT_EQ(atf.width(), c.width);
        EXPECT_EQ(atf.height(), c.height);
        EXPECT_EQ(atf.numTextures(), c.numTextures);
        EXPECT_EQ(atf.data(), c.data) << "keeps the array itself";
        EXPECT_EQ(c.data->position(), c.positionAfter);
    }
}

TEST(AtfData, RefusesWhatItCannotRead) {
    // Short input shows the order of the checks. Fewer than three bytes fail the signature with
    // ArgumentError. A full signature followed by too few bytes fails the read with RangeError.
    // Exponents from 13 up are refused, which makes 4096, exponent 12, the largest accepted side.
    struct Case {
        const char* name;
        std::shared_ptr<ByteArray> data;
        const std::type_info& error;
        std::string message;
    } cases[] = {
        {"no array", nullptr, typeid(platform::ArgumentError), "Invalid ATF data"},
        {"empty", bytes({}), typeid(platform::ArgumentError), "Invalid ATF data"},
        {"two bytes", bytes({'A', 'T'}), typeid(platform::ArgumentError), "Invalid ATF data"},
        {"third character not F", bytes({'A', 'T', 'X', 0, 0, 0, 2, 1, 1, 1}),
         typeid(platform::ArgumentError), "Invalid ATF data"},
        {"lower case", bytes({'a', 't', 'f', 0, 0, 0, 2, 1, 1, 1}), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"format 6", header(false, 0, 6, 1, 1, 1), typeid(platform::Error), "Invalid ATF format"},
        {"format 0x81 (cube map)", header(true, 0, 0x81, 1, 1, 1), typeid(platform::Error),
         "Invalid ATF format"},
        {"format 255", header(true, 0, 255, 1, 1, 1), typeid(platform::Error), "Invalid ATF format"},
        // Exponents whose power would overflow, or exceed every profile's largest texture.
        {"width exponent 13", header(false, 0, 2, 13, 1, 1), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"height exponent 13", header(true, 0, 2, 1, 13, 1), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"width exponent 31", header(false, 0, 2, 31, 1, 1), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"width exponent 32", header(false, 0, 2, 32, 1, 1), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"height exponent 255", header(true, 0, 2, 1, 255, 1), typeid(platform::ArgumentError),
         "Invalid ATF data"},
        {"signature only", bytes({'A', 'T', 'F'}), typeid(platform::RangeError),
         "End of file was encountered."},
        {"old header without count", bytes({'A', 'T', 'F', 0, 0, 0, 2, 1, 1}), typeid(platform::RangeError),
         "End of file was encountered."},
        {"new header cut after the mark", bytes({'A', 'T', 'F', 0, 0, 0, 255, 0}),
         typeid(platform::RangeError), "End of file was encountered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            AtfData atf(c.data);
            // Reached only when construction did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            // typeid of the caught reference gives the thrown object's dynamic type, so a subclass
            // does not pass for its base here.
            EXPECT_EQ(typeid(e), c.error);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(AtfData, SignatureTestReadsByIndexOnly) {
    ByteArray data{'A', 'T', 'F'};
    // Position 2 leaves only one byte to read, yet isAtfData still sees all three signature bytes
    // and leaves the position at 2.
    data.setPosition(2);
    EXPECT_TRUE(AtfData::isAtfData(data));
    EXPECT_EQ(data.position(), 2u);
    EXPECT_FALSE(AtfData::isAtfData(ByteArray{'A', 'T'}));
    EXPECT_FALSE(AtfData::isAtfData(ByteArray{'F', 'T', 'A', 0}));
    EXPECT_FALSE(AtfData::isAtfData(ByteArray{}));
}

TEST(AtfData, ReadsWhatThePlatformEncoderWrites) {
    using platform::CompressedTextureData;
    std::vector<platform::Ref<platform::BitmapData>> levels;
    // Each level halves the one before: 8 × 2, 4 × 1, 2 × 1. The header must therefore report the
    // top level's size and a count of 3.
    for (auto [width, height] : {std::pair{8, 2}, {4, 1}, {2, 1}})
        levels.push_back(platform::make<platform::BitmapData>(width, height));
    for (auto format : {CompressedTextureData::Format::Bgra, CompressedTextureData::Format::Dxt1,
                        CompressedTextureData::Format::Dxt5}) {
        auto data = std::make_shared<ByteArray>(CompressedTextureData::encode(levels, format));
        AtfData atf(data);
        // For all three formats, the name read back must be the encoder's own name for that
        // format.
        EXPECT_EQ(atf.format(), CompressedTextureData::formatName(format));
        EXPECT_EQ(atf.width(), 8);
        EXPECT_EQ(atf.height(), 2);
        EXPECT_EQ(atf.numTextures(), 3);
    }
}

} // namespace
