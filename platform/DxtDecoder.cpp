/*
 * Decodes DXT1 and DXT5 images block by block into 0xAARRGGBB pixels. decodeDxt1 and decodeDxt5
 * first check every size in checkImage. decodeImage then walks the blocks in row order, lets a
 * per-block decoder fill a 4x4 texel buffer and copies the part of it inside the image. Both block
 * decoders share decodeColors, which expands the two RGB565 end colours through colorPalette. DXT5
 * then overwrites each texel's alpha from alphaPalette and may premultiply.
 */
#include "platform/DxtDecoder.h"

#include "platform/BitmapData.h"
#include "platform/Error.h"

#include <string>

namespace platform {

namespace {

// Blocks along a side; in 64 bits, as a side near INT_MAX would overflow the rounding up.
uint64_t blocksAlong(int side) noexcept {
    // Rounds up: a side of 5 needs 2 blocks, a side of 4 needs 1.
    return (uint64_t(side) + 3) / 4;
}

uint64_t blockCount(int width, int height) noexcept {
    // A side of zero or less gives no blocks, so both size functions return 0 for it.
    if (width <= 0 || height <= 0) return 0;
    return blocksAlong(width) * blocksAlong(height);
}

uint8_t channel(uint32_t argb, int shift) noexcept {
    return static_cast<uint8_t>(argb >> shift);
}

// Weighted mean of two colours' channels, rounded, with the alpha of neither (opaque).
uint32_t mix(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB) noexcept {
    // Adding total / 2 before dividing rounds to nearest: weights 2 and 1 on channels 255 and 0
    // give (510 + 1) / 3 = 170.
    const uint32_t total = weightA + weightB;
    uint32_t result = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const uint32_t value =
            (weightA * channel(a, shift) + weightB * channel(b, shift) + total / 2) / total;
        result |= value << shift;
    }
    return result;
}

uint16_t read16(const uint8_t* bytes) noexcept {
    // Little-endian: the first byte is the low one.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void decodeColors(const uint8_t* block, bool alwaysFourColors, uint32_t texels[16]) noexcept {
    uint32_t palette[4];
    DxtDecoder::colorPalette(read16(block), read16(block + 2), alwaysFourColors, palette);
    for (int row = 0; row < 4; ++row) {
        // One byte per row, texel x taking bits 2x and 2x + 1, so the leftmost texel sits in the
        // lowest two bits.
        const uint8_t indices = block[4 + row];
        for (int x = 0; x < 4; ++x)
            texels[row * 4 + x] = palette[(indices >> (2 * x)) & 3];
    }
}

void checkImage(const char* kind, std::span<const uint8_t> blocks, uint64_t expected, int width, int height,
                std::span<uint32_t> pixels) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Checks run in this order, so a non-positive size is reported before any byte count; the
    // ArgumentError carries errorID 0.
    if (width <= 0 || height <= 0)
        throw ArgumentError(std::string(kind) + " image size " + size + " is not positive");
    if (blocks.size() != expected) {
        throw ArgumentError(std::string(kind) + " image of " + size + " needs " + std::to_string(expected) +
                            " bytes of blocks, got " + std::to_string(blocks.size()));
    }
    // Multiplied in 64 bits so that large sides cannot overflow int.
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (pixels.size() < count) {
        throw ArgumentError(std::string(kind) + " image of " + size + " needs room for " +
                            std::to_string(count) + " pixels, got " + std::to_string(pixels.size()));
    }
}

template <uint32_t BlockBytes, class DecodeBlock>
void decodeImage(std::span<const uint8_t> blocks, int width, int height, std::span<uint32_t> pixels,
                 DecodeBlock decodeBlock) {
    const uint64_t blocksWide = blocksAlong(width);
    const uint64_t blocksHigh = blocksAlong(height);
    uint32_t texels[16];
    for (uint64_t by = 0; by < blocksHigh; ++by) {
        for (uint64_t bx = 0; bx < blocksWide; ++bx) {
            const size_t index = size_t(by * blocksWide + bx);
            // checkImage has made the span exactly one block per position, so each subspan of
            // BlockBytes stays in range.
            decodeBlock(blocks.subspan(index * BlockBytes).template first<BlockBytes>(),
                        std::span<uint32_t, 16>(texels));
            // The bounds tests clip edge blocks: with width 5 the second block column writes only
            // x = 0, pixel column 4.
            for (uint64_t y = 0; y < 4 && by * 4 + y < uint64_t(height); ++y) {
                for (uint64_t x = 0; x < 4 && bx * 4 + x < uint64_t(width); ++x) {
                    pixels[size_t((by * 4 + y) * uint64_t(width) + bx * 4 + x)] = texels[y * 4 + x];
                }
            }
        }
    }
}

} // namespace

uint64_t DxtDecoder::dxt1Size(int width, int height) noexcept {
    // For example 5x3 is 2 by 1 blocks, 16 bytes.
    return blockCount(width, height) * kDxt1BlockBytes;
}

uint64_t DxtDecoder::dxt5Size(int width, int height) noexcept {
    return blockCount(width, height) * kDxt5BlockBytes;
}

uint32_t DxtDecoder::expand565(uint16_t color) noexcept {
    const uint32_t r = (color >> 11) & 0x1F;
    const uint32_t g = (color >> 5) & 0x3F;
    const uint32_t b = color & 0x1F;
    // Repeating the top bits maps 31 to 255 and 0 to 0: 31 << 3 is 248, 31 >> 2 is 7, and 248 | 7
    // = 255; green's six bits map 63 to 252 | 3 = 255.
    return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

void DxtDecoder::colorPalette(uint16_t color0, uint16_t color1, bool alwaysFourColors,
                              uint32_t palette[4]) noexcept {
    palette[0] = expand565(color0);
    palette[1] = expand565(color1);
    // The comparison is on the raw 565 words; DXT5 passes alwaysFourColors, so its blocks never
    // take the three-colour branch.
    if (alwaysFourColors || color0 > color1) {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        // Zero is transparent black in every channel, alpha included.
        palette[3] = 0;
    }
}

void DxtDecoder::alphaPalette(uint8_t alpha0, uint8_t alpha1, uint8_t palette[8]) noexcept {
    palette[0] = alpha0;
    palette[1] = alpha1;
    // alpha0 = 255 and alpha1 = 0 give six steps, the first (6 * 255 + 3) / 7 = 219; the + 3 here
    // and + 2 below round to nearest.
    if (alpha0 > alpha1) {
        for (uint32_t i = 1; i <= 6; ++i)
            palette[i + 1] = static_cast<uint8_t>(((7 - i) * alpha0 + i * alpha1 + 3) / 7);
    } else {
        // Otherwise four steps lie between the two ends, with 0 and 255 fixed as the last two
        // entries.
        for (uint32_t i = 1; i <= 4; ++i)
            palette[i + 1] = static_cast<uint8_t>(((5 - i) * alpha0 + i * alpha1 + 2) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
}

void DxtDecoder::decodeDxt1Block(std::span<const uint8_t, kDxt1BlockBytes> block,
                                 std::span<uint32_t, 16> texels) {
    // Straight and premultiplied agree here: every texel is opaque or transparent black.
    decodeColors(block.data(), false, texels.data());
}

void DxtDecoder::decodeDxt5Block(std::span<const uint8_t, kDxt5BlockBytes> block,
                                 std::span<uint32_t, 16> texels, Alpha alpha) {
    uint8_t alphas[8];
    alphaPalette(block[0], block[1], alphas);
    // The 48 index bits come from bytes 2 to 7, first byte lowest, so texel i's index is bits 3i
    // to 3i + 2.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t{block[2 + i]} << (8 * i);
    // The colour half starts at byte 8 and always uses four colours, whatever the order of its
    // ends.
    decodeColors(block.data() + 8, true, texels.data());
    for (int i = 0; i < 16; ++i) {
        // The colour palette's alpha is replaced by the block's own alpha before any
        // premultiplying.
        const uint32_t straight = (texels[i] & 0xFFFFFFu) | uint32_t{alphas[(indices >> (3 * i)) & 7]} << 24;
        texels[i] = alpha == Alpha::Premultiplied ? BitmapData::premultiply(straight) : straight;
    }
}

void DxtDecoder::decodeDxt1(std::span<const uint8_t> blocks, int width, int height,
                            std::span<uint32_t> pixels) {
    checkImage("DXT1", blocks, dxt1Size(width, height), width, height, pixels);
    // decodeImage indexes blocks and pixels without checks of its own, relying on checkImage
    // having passed.
    decodeImage<kDxt1BlockBytes>(blocks, width, height, pixels, decodeDxt1Block);
}

void DxtDecoder::decodeDxt5(std::span<const uint8_t> blocks, int width, int height,
                            std::span<uint32_t> pixels, Alpha alpha) {
    checkImage("DXT5", blocks, dxt5Size(width, height), width, height, pixels);
    decodeImage<kDxt5BlockBytes>(
        blocks, width, height, pixels,
        [alpha](std::span<const uint8_t, kDxt5BlockBytes> block, std::span<uint32_t, 16> texels) {
            decodeDxt5Block(block, texels, alpha);
        });
}

} // namespace platform
