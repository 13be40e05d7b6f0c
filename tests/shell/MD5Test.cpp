/*
 * Checks the MD5 digest functions against known digests for plain text, for lengths near the
 * 64-byte block edge, for multi-byte UTF-8 text and for a positioned byte array. It also checks
 * the two IntUtil helpers, rol and toHex. rol takes its count modulo 32, and toHex prints the
 * bytes of a word from the least significant one up.
 */
#include "shell/MD5.h"
#include "shell/IntUtil.h"

#include <gtest/gtest.h>

namespace {

using zolvane::IntUtil;
using zolvane::MD5;

// One input paired with the expected digest, written as lowercase hex.
struct DigestCase {
    std::string text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
TEST(MD5Test, DigestsTheReferenceSuite) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The streamed text is the quoted input, so a failing case names itself.
    for (const DigestCase& c : cases)
        EXPECT_EQ(MD5::hash(c.text), c.digest) << '"' << c.text << '"';
}

// Around the padding limits: 55 bytes still fit the count into the block, 56 need a second
// block, 64 and 65 cross a block with the message itself. Digests computed independently.
TEST(MD5Test, DigestsLengthsAroundTheBlockBoundary) {
    // The padding needs one 0x80 byte and an 8-byte length after the message. For 55 bytes that
    // makes 55 + 1 + 8 = 64, which is one block. For 56 bytes it makes 65, which spills into a
    // second block.
    const std::pair<int, const char*> cases[] = {
        {55, "0d7ae056b2f015cd7dc67494efd658f1"}, {56, "31fcfb5165169eb55898e7e4cf34d19a"},
        {63, "1b30c0670c15e7da3c2ba7bce77ebe99"}, {64, "a2eaf6295c32adc403865fd96a2f182b"},
        {65, "eba2cce0ca8df47e62414a736b3105a2"},
    };
    // The text repeats a..z, so length 55 is the alphabet twice followed by "abc".
    for (auto [length, digest] : cases) {
        std::string text;
        for (int k = 0; k < length; ++k)
            text += static_cast<char>('a' + k % 26);
        EXPECT_EQ(MD5::hash(text), digest) << length << " bytes";
    }
}

TEST(MD5Test, DigestsTextOutsideAsciiAsItsUtf8Bytes) {
    // 23 characters, 33 bytes.
    EXPECT_EQ(MD5::hash("Zolvane — танец, café ✓"), "40954173250d0ecfdcf21f16b8420096");
}

TEST(MD5Test, DigestsAByteArrayFromItsFirstByteWhateverItsPosition) {
    platform::ByteArray bytes;
    for (char c : std::string("message digest"))
        bytes.writeByte(c);
    // Position 8 falls just after "message ". The expected digest is that of the whole "message
    // digest", so hashBinary reads from byte 0 and leaves the position where it found it.
    bytes.setPosition(8);
    EXPECT_EQ(MD5::hashBinary(bytes), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(bytes.position(), 8u);
}

// Worked cases: 0x80000001 rotated by 1 carries its top bit round to bit 0, giving 0x3. A count of
// 40 acts as 8. A count of -8 acts as 24, which is a right rotation by 8.
TEST(IntUtilTest, RotatesLeftWithTheCountTakenModulo32) {
    const struct {
        uint32_t x;
        int n;
        uint32_t expected;
    } cases[] = {
        {0x80000001u, 0, 0x80000001u}, {0x80000001u, 32, 0x80000001u}, {0x80000001u, 1, 0x00000003u},
        {0x12345678u, 8, 0x34567812u}, {0x12345678u, 40, 0x34567812u}, {0x12345678u, -8, 0x78123456u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntUtil::rol(c.x, c.n), c.expected) << std::hex << c.x << " by " << std::dec << c.n;
}

TEST(IntUtilTest, WritesTheBytesLeastSignificantFirst) {
    // 0x12345678 is held as the bytes 78 56 34 12, and each byte becomes two lowercase hex digits.
    // 0xA therefore prints as 0a000000.
    EXPECT_EQ(IntUtil::toHex(0x12345678u), "78563412");
    EXPECT_EQ(IntUtil::toHex(0x0000000Au), "0a000000");
    EXPECT_EQ(IntUtil::toHex(0xFFFFFFFFu), "ffffffff");
}

} // namespace
