/*
 * Tests ByteArray, a growable byte buffer with a position and a chosen byte order, little-endian
 * unless set otherwise. Writes store the low bits of each value at the position and advance it,
 * overwriting inside the array and growing it past the end; reads advance too, and past the end
 * throw RangeError without moving. Indexed access, length changes and bulk copies between arrays,
 * including an array with itself, are checked together with their error messages.
 */
#include "platform/ByteArray.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ByteArray;

// The stored bytes, copied out for comparison.
std::vector<uint8_t> bytesOf(const ByteArray& bytes) {
    return {bytes.data(), bytes.data() + bytes.length()};
}

TEST(ByteArray, WritesLowBitsLittleEndianAndAdvances) {
    ByteArray bytes;
    // Only the low bits are kept: 0x1ff gives ff, -2 as a short gives fe ff, and the int gives d4
    // c3 b2 a1.
    bytes.writeByte(0x1ff);
    bytes.writeShort(-2);
    bytes.writeUnsignedInt(0xa1b2c3d4);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{0xff, 0xfe, 0xff, 0xd4, 0xc3, 0xb2, 0xa1}));
    // 1 + 2 + 4 = 7 bytes, with the position at the end.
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
    // Reads use the same byte order as the writes.
    EXPECT_EQ(bytes.readUnsignedShort(), 0x1234);
    EXPECT_EQ(bytes.readUnsignedInt(), 0xa1b2c3d4u);
}

TEST(ByteArray, OverwritesInsideAndZeroFillsAGapPastTheEnd) {
    ByteArray bytes{1, 2, 3, 4};
    bytes.setPosition(1);
    // Inside the array the short overwrites bytes 1 and 2 as 0b 0a; the length stays 4.
    bytes.writeShort(0x0a0b);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 0x0b, 0x0a, 4}));
    bytes.setPosition(6);
    // The position was past the end: bytes 4 and 5 are filled with zero before the 9.
    bytes.writeByte(9);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 0x0b, 0x0a, 4, 0, 0, 9}));
}

TEST(ByteArray, ReadsUntilTheEndThenRefusesWithoutMoving) {
    ByteArray bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(bytes.readUnsignedByte(), 0x01);
    // Little-endian: bytes 02 03 read as 0x0302.
    EXPECT_EQ(bytes.readUnsignedShort(), 0x0302);
    EXPECT_EQ(bytes.bytesAvailable(), 2u);
    try {
        // Four bytes asked for with two left: the read is refused and the position stays at 3.
        bytes.readUnsignedInt();
        FAIL() << "read past the end";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "End of file was encountered.");
    }
    EXPECT_EQ(bytes.position(), 3u);
    EXPECT_EQ(bytes.readUnsignedShort(), 0x0504);
    EXPECT_THROW(bytes.readUnsignedByte(), platform::RangeError);

    // The position may be set past the end; bytesAvailable then answers 0 rather than a wrapped
    // count.
    bytes.setPosition(100);
    EXPECT_EQ(bytes.bytesAvailable(), 0u);
    EXPECT_THROW(bytes.readUnsignedByte(), platform::RangeError);
}

TEST(ByteArray, LengthTruncatesOrZeroExtendsAndClearEmpties) {
    ByteArray bytes{1, 2, 3, 4};
    bytes.setPosition(4);
    // Shrinking below the position pulls the position back to the new length, 2.
    bytes.setLength(2);
    EXPECT_EQ(bytes.position(), 2u);
    // Growing again fills with zeros; the old 3 and 4 are gone.
    bytes.setLength(4);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{1, 2, 0, 0}));
    EXPECT_EQ(bytes, (ByteArray{1, 2, 0, 0}));
    bytes.clear();
    EXPECT_EQ(bytes.length(), 0u);
    EXPECT_EQ(bytes.position(), 0u);
}

TEST(ByteArray, IndexedReadsLeaveThePositionAndTellAMissingByte) {
    ByteArray bytes(std::span<const uint8_t>(std::vector<uint8_t>{0x41, 0x54, 0x46}));
    bytes.setPosition(1);
    // Indexed reads leave the position where it was.
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes.at(2), 0x46);
    // Past the end: a zero from operator[], an error from at().
    EXPECT_EQ(bytes[3], 0);
    // Even the largest 32-bit index gives zero rather than failing.
    EXPECT_EQ(bytes[0xffffffffu], 0);
    try {
        bytes.at(3);
        FAIL() << "read past the end";
    } catch (const platform::RangeError& e) {
        // at() names the index and the length in its message.
        EXPECT_EQ(e.message(), "Index 3 lies past the 3 bytes of the byte array.");
    }
    EXPECT_EQ(bytes.position(), 1u);
}

TEST(ByteArray, ReadBytesCopiesIntoTheTargetAtItsOffset) {
    struct Case {
        const char* name;
        uint32_t offset, length;
        std::vector<uint8_t> target;
        uint32_t position;
    } cases[] = {
        {"all available", 0, 0, {2, 3, 4, 5}, 5},
        {"some, over the start", 0, 2, {2, 3, 9}, 3},
        {"inside the target", 1, 2, {7, 2, 3}, 3},
        {"past the target's end: zero-filled", 5, 1, {7, 8, 9, 0, 0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray source{1, 2, 3, 4, 5};
        source.setPosition(1);
        ByteArray target{7, 8, 9};
        target.setPosition(1);
        source.readBytes(target, c.offset, c.length);
        EXPECT_EQ(bytesOf(target), c.target);
        EXPECT_EQ(source.position(), c.position);
        EXPECT_EQ(target.position(), 1u);
    }
}

TEST(ByteArray, ReadBytesRefusesMoreThanAvailableAndReadsNothing) {
    ByteArray source{1, 2, 3};
    source.setPosition(1);
    ByteArray target{9};
    try {
        // Three bytes asked for, two available from position 1: refused, with the position and
        // target untouched.
        source.readBytes(target, 0, 3);
        FAIL() << "read past the end";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "End of file was encountered.");
    }
    EXPECT_EQ(source.position(), 1u);
    EXPECT_EQ(target, ByteArray{9});

    // Into itself: the bytes read land where asked, even where the ranges overlap.
    source.readBytes(source, 2);
    EXPECT_EQ(bytesOf(source), (std::vector<uint8_t>{1, 2, 2, 3}));
    EXPECT_EQ(source.position(), 3u);
}

TEST(ByteArray, WriteBytesAppendsARangeOfAnotherArrayOrItself) {
    ByteArray source{1, 2, 3, 4};
    ByteArray bytes{9};
    bytes.setPosition(1);
    // Offset 1 with length 2 writes 2 and 3 at the position; offset 3 without a length then writes
    // the rest, 4.
    bytes.writeBytes(source, 1, 2);
    bytes.writeBytes(source, 3);
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{9, 2, 3, 4}));
    EXPECT_EQ(bytes.position(), 4u);

    try {
        // Offset 2 plus length 3 runs past the source's 4 bytes: refused, and nothing is written.
        bytes.writeBytes(source, 2, 3);
        FAIL() << "wrote past the source's end";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "Cannot write 3 bytes from offset 2 of a byte array of 4 bytes.");
    }
    EXPECT_EQ(bytes.length(), 4u);
    // An offset at the end writes nothing; past the end, even with no length asked for, it is
    // refused rather than passed over.
    bytes.writeBytes(source, 4);
    try {
        bytes.writeBytes(source, 5);
        FAIL() << "took an offset past the source's end";
    } catch (const platform::RangeError& e) {
        EXPECT_EQ(e.message(), "Offset 5 lies past the 4 bytes of the source byte array.");
    }
    EXPECT_EQ(bytes.length(), 4u);
    EXPECT_EQ(bytes.position(), 4u);

    // Appending an array to itself doubles it.
    bytes.writeBytes(bytes);
    // The bytes written are the eight: the original four repeated.
    EXPECT_EQ(bytesOf(bytes), (std::vector<uint8_t>{9, 2, 3, 4, 9, 2, 3, 4}));
}

} // namespace
