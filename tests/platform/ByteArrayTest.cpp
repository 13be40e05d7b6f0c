#include "platform/ByteArray.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ByteArray;

std::vector<uint8_t> bytesOf(const ByteArray& bytes) { return {bytes.data(), bytes.data() + bytes.length()}; }

TEST(ByteArray, WritesLowBitsLittleEndianAndAdvances) {
    ByteArray bytes;
    bytes.writeByte(0x1ff);
    bytes.writeShort(-2);
    bytes.writeUnsignedInt(0xa1b2c3d4);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{0xff, 0xfe, 0xff, 0xd4, 0xc3, 0xb2, 0xa1}));
    EXPECT_EQ(bytes.length(), 7u);
    EXPECT_EQ(bytes.position(), 7u);
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
}

TEST(ByteArray, BigEndianReversesMultiByteValues) {
    ByteArray bytes;
    bytes.setEndian(ByteArray::Endian::Big);
    bytes.writeShort(0x1234);
    bytes.writeUnsignedInt(0xa1b2c3d4);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{0x12, 0x34, 0xa1, 0xb2, 0xc3, 0xd4}));
    bytes.setPosition(0);
    EXPECT_EQ(bytes.readUnsignedShort(), 0x1234);
    EXPECT_EQ(bytes.readUnsignedInt(), 0xa1b2c3d4u);
}

TEST(ByteArray, OverwritesInsideAndZeroFillsAGapPastTheEnd) {
    ByteArray bytes{1, 2, 3, 4};
    bytes.setPosition(1);
    bytes.writeShort(0x0a0b);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 0x0b, 0x0a, 4}));
    bytes.setPosition(6);
    bytes.writeByte(9);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 0x0b, 0x0a, 4, 0, 0, 9}));
}

TEST(ByteArray, ReadsUntilTheEndThenRefusesWithoutMoving) {
    ByteArray bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(bytes.readUnsignedByte(), 0x01);
    EXPECT_EQ(bytes.readUnsignedShort(), 0x0302);
    EXPECT_EQ(bytes.bytesAvailable(), 2u);
    try {
        bytes.readUnsignedInt();
        FAIL() << "read past the end";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "End of file was encountered.");
    }
    EXPECT_EQ(bytes.position(), 3u);
    EXPECT_EQ(bytes.readUnsignedShort(), 0x0504);
    EXPECT_THROW(bytes.readUnsignedByte(), platform::RangeError);

    bytes.setPosition(100);
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
    EXPECT_THROW(bytes.readUnsignedByte(), platform::RangeError);
}

TEST(ByteArray, LengthTruncatesOrZeroExtendsAndClearEmpties) {
    ByteArray bytes{1, 2, 3, 4};
    bytes.setPosition(4);
    bytes.setLength(2);
    EXPECT_EQ(bytes.position(), 2u);
    bytes.setLength(4);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 2, 0, 0}));
    EXPECT_EQ(bytes, (ByteArray{1, 2, 0, 0}));
    bytes.clear();
    EXPECT_EQ(bytes.length(), 0u);
    EXPECT_EQ(bytes.position(), 0u);
}

} // namespace
