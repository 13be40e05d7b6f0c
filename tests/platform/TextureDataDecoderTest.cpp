/*
 * Tests for decoding compressed texture data. Single DXT1 and DXT5 blocks are decoded into RGBA
 * texels, and whole containers are uploaded to GPU textures through the GPU fixture. The container
 * helper writes a fixed header, a big-endian length and one DXT1 block, then two empty data
 * sections, so a test can vary the format byte, the declared length and the size. The upload tests
 * check the asynchronous ready event, the colours drawn with the decoded texture, and the error
 * message for each kind of data that is refused.
 */
#include "GpuFixture.h"

#include "platform/EventListener.h"
#include "platform/Texture.h"
#include "platform/TextureDataDecoder.h"

#include <gmock/gmock.h>

namespace {

using platform::ByteArray;
using platform::TextureDataDecoder;
using testing::HasSubstr;

constexpr uint32_t kRed = 0xff0000ffu; // RGBA bytes in memory order
constexpr uint32_t kBlue = 0xffff0000u;

TEST(TextureDataDecoderTest, Dxt1BlocksInFourAndThreeColourMode) {
    // c0 red (0xf800) > c1 blue (0x001f): four colours; texel i takes index i % 4.
    const uint8_t four[8] = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0xe4, 0xe4, 0xe4};
    uint32_t texels[16];
    TextureDataDecoder::decodeDxt1Block(four, texels);
    EXPECT_EQ(texels[0], kRed);
    EXPECT_EQ(texels[1], kBlue);
    // Index 2 lies a third of the way from c0 to c1: 2 x 255 / 3 = 170 (0xaa) of red and 255 / 3 =
    // 85 (0x55) of blue; index 3 takes the reverse.
    EXPECT_EQ(texels[2], 0xff5500aau);
    EXPECT_EQ(texels[3], 0xffaa0055u);
    // c0 <= c1: three colours and transparent black at index 3.
    const uint8_t three[8] = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0xe4, 0xe4, 0xe4};
    TextureDataDecoder::decodeDxt1Block(three, texels);
    EXPECT_EQ(texels[1], kRed);
    // In three-colour mode index 2 is the midpoint: 255 / 2 = 127.5, kept as 127 (0x7f) in both
    // red and blue.
    EXPECT_EQ(texels[2], 0xff7f007fu);
    EXPECT_EQ(texels[3], 0u);
}

TEST(TextureDataDecoderTest, Dxt5AlphaInterpolatesInEightAndSixStepModes) {
    // a0 = 255 > a1 = 0: index 2 is 6/7 of the way to a0. Texels 0..2 take indices 0, 1, 2.
    uint8_t block[16] = {255, 0, 0b10001000, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
    uint32_t texels[16];
    TextureDataDecoder::decodeDxt5Block(block, texels);
    EXPECT_EQ(texels[0] >> 24, 255u);
    EXPECT_EQ(texels[1] >> 24, 0u);
    // 6 x 255 / 7 = 218.6, and the expected 218 shows the fraction is dropped.
    EXPECT_EQ(texels[2] >> 24, 218u);
    // The colour half of the block still decodes to red.
    EXPECT_EQ(texels[0] & 0xffffffu, kRed & 0xffffffu);
    // a0 <= a1: indices 6 and 7 are 0 and 255; index 5 is 4/5 of the way to a1.
    uint8_t six[16] = {0, 100, 0b01111110, 0b00000001, 0, 0, 0, 0, 0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0};
    TextureDataDecoder::decodeDxt5Block(six, texels);
    EXPECT_EQ(texels[0] >> 24, 0u);
    EXPECT_EQ(texels[1] >> 24, 255u);
    // Four fifths of the way from 0 to 100 is 80.
    EXPECT_EQ(texels[2] >> 24, 80u);
}

// A new-header container of one 4 x 4 level: the DXT1 block, then empty PVRTC and ETC1 data.
ByteArray container(uint8_t format, uint32_t blockLength, uint8_t logSize = 2) {
    ByteArray data{'A', 'T', 'F', 0, 0, 0, 0xff, 2, 0, 0, 0, 0, format, logSize, logSize, 1};
    // Writing continues after the header bytes, and numbers from here on are big-endian.
    data.setPosition(data.length());
    data.setEndian(ByteArray::Endian::Big);
    // The declared length is separate from the 8 block bytes that follow, so a test can make the
    // two disagree.
    data.writeUnsignedInt(blockLength);
    for (uint8_t byte : {0x00, 0xf8, 0x1f, 0x00, 0x00, 0x00, 0x55, 0x55})
        data.writeByte(byte);
    data.writeUnsignedInt(0);
    data.writeUnsignedInt(0);
    return data;
}

TEST_F(GpuTest, CompressedDataIsDecodedUploadedAndAnnouncedWhenAsync) {
    auto& c = context();
    auto texture = c.createTexture(4, 4, "compressed", false);
    int ready = 0;
    texture->addEventListener(platform::Texture::TEXTURE_READY,
                              platform::EventListener::keyed(&ready, [&] { ++ready; }));
    // true asks for an asynchronous upload: the ready event waits until the main loop runs its
    // pending work.
    texture->uploadCompressedTextureFromByteArray(container(3, 8), 0, true);
    EXPECT_EQ(ready, 0);
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(ready, 1);

    // Rows 0 and 1 take colour 0 (red), rows 2 and 3 colour 1 (blue), rows top first.
    auto p = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnone>\n");
    c.setTextureAt(0, texture.get());
    draw(quad(0, 0, kSize, kSize), p.get());
    auto picture = readBack();
    // Row 2 of the read-back picture is blue and row kSize - 2 is red, so the picture's rows run
    // opposite to the texture's.
    EXPECT_TRUE(pixelNear(picture->data()[2 * kSize + 2], 0xffff0000));
    EXPECT_TRUE(pixelNear(picture->data()[(kSize - 2) * kSize + 2], 0xff0000ff));
}

TEST_F(GpuTest, CompressedDataThatCannotBeDecodedIsRefused) {
    auto& c = context();
    auto texture = c.createTexture(4, 4, "compressed", false);
    // Returns the message of any platform error, or accepted when the upload goes through.
    auto refused = [&](const ByteArray& data) {
        try {
            texture->uploadCompressedTextureFromByteArray(data, 0);
        } catch (const platform::Error& error) {
            return error.message();
        }
        return std::string("accepted");
    };
    EXPECT_THAT(refused(container(2, 8)), HasSubstr("format 2 cannot be decoded here"));
    // The 0x80 bit on the format byte marks a cube map.
    EXPECT_THAT(refused(container(3 | 0x80, 8)), HasSubstr("cube maps are not supported"));
    // A 4 x 4 DXT1 level is one block of 8 bytes, so a declared 16 does not match.
    EXPECT_THAT(refused(container(3, 16)), HasSubstr("level 0 holds 16 bytes of blocks"));
    auto larger = c.createTexture(8, 8, "compressed", false);
    // A size mismatch is an ArgumentError in particular, so it is caught by that type rather than
    // through refused.
    try {
        larger->uploadCompressedTextureFromByteArray(container(3, 8), 0);
        ADD_FAILURE() << "accepted";
    } catch (const platform::ArgumentError& error) {
        EXPECT_THAT(error.message(), HasSubstr("the data holds 4 x 4 texels, the texture has 8 x 8"));
    }
    ByteArray truncated = container(3, 8);
    // Cutting 6 bytes removes the last length and half of the one before it.
    truncated.setLength(truncated.length() - 6);
    EXPECT_THAT(refused(truncated), HasSubstr("the texture data is damaged"));
    EXPECT_THAT(refused(ByteArray{'P', 'N', 'G'}), HasSubstr("not compressed texture data"));
}

} // namespace
