/*
 * Encodes bitmaps into DXT1 or DXT5 blocks that DxtDecoder reads back. encodeImage gathers each
 * 4x4 cell of pixels, clamping at the edges, and hands it to a block encoder. The block encoders
 * pick end colours with endColors and build the decoder's own palettes through
 * DxtDecoder::colorPalette and alphaPalette. They then store each texel's nearest index. The order
 * in which the end colours are written selects the decoder's four- or three-colour mode.
 */
#include "platform/DxtEncoder.h"

#include "platform/DxtDecoder.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

int channelOf(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

uint16_t quantize565(int r, int g, int b) {
    // Each channel is scaled to 5 or 6 bits with rounding: 255 gives (255 * 31 + 127) / 255 = 31,
    // and 128 gives 16.
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                                 ((b * 31 + 127) / 255));
}

// Squared RGB distance; alpha does not count.
int distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = channelOf(a, shift) - channelOf(b, shift);
        sum += d * d;
    }
    return sum;
}

// The end colours as RGB565, smaller first: the two texels that count and lie farthest apart.
std::pair<uint16_t, uint16_t> endColors(std::span<const uint32_t, 16> texels, bool (*counts)(uint32_t)) {
    int first = -1;
    int second = -1;
    int widest = -1;
    for (int i = 0; i < 16; ++i) {
        if (!counts(texels[i])) continue;
        // j starts at i, so a block with a single counting texel still pairs it with itself
        // (distance 0 beats the initial -1); ties keep the first pair found.
        for (int j = i; j < 16; ++j) {
            if (!counts(texels[j]) || distance(texels[i], texels[j]) <= widest) continue;
            widest = distance(texels[i], texels[j]);
            first = i;
            second = j;
        }
    }
    // With no counting texel at all, both ends are 0.
    if (first < 0) return {0, 0};
    auto quantize = [](uint32_t texel) {
        return quantize565(channelOf(texel, 16), channelOf(texel, 8), channelOf(texel, 0));
    };
    const uint16_t a = quantize(texels[first]);
    const uint16_t b = quantize(texels[second]);
    // Returning the smaller first lets callers choose the write order, and with it the decoder's
    // mode.
    return {std::min(a, b), std::max(a, b)};
}

int nearestColor(uint32_t texel, const uint32_t palette[4], int candidates) {
    int best = 0;
    int bestDistance = 0;
    for (int i = 0; i < candidates; ++i) {
        const int d = distance(texel, palette[i]);
        // Ties keep the lower index; candidates limits which palette entries may be chosen.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Bytes 4 to 7 of a colour block, given each texel's palette index.
void writeIndices(const int indices[16], uint8_t* out) {
    for (int y = 0; y < 4; ++y) {
        out[y] = 0;
        for (int x = 0; x < 4; ++x)
            out[y] = static_cast<uint8_t>(out[y] | indices[y * 4 + x] << (2 * x));
    }
}

void writeColors(uint16_t color0, uint16_t color1, uint8_t* out) {
    // Little-endian, matching read16 in the decoder.
    out[0] = static_cast<uint8_t>(color0);
    out[1] = static_cast<uint8_t>(color0 >> 8);
    out[2] = static_cast<uint8_t>(color1);
    out[3] = static_cast<uint8_t>(color1 >> 8);
}

bool isOpaqueEnough(uint32_t texel) {
    // DXT1's cut-off: alpha 128 and above counts as opaque.
    return (texel >> 24) >= 128;
}
bool isVisible(uint32_t texel) {
    // Used for DXT5, where only fully transparent texels are left out when choosing end colours.
    return (texel >> 24) != 0;
}

// The opaque four-colour encoding, also DXT5's colour half: the greater colour first.
void encodeFourColors(std::span<const uint32_t, 16> texels, bool (*counts)(uint32_t), uint8_t* out) {
    auto [low, high] = endColors(texels, counts);
    uint32_t palette[4];
    // Writing the greater colour first puts a DXT1 decoder in four-colour mode when the ends
    // differ; DXT5 decodes four colours regardless.
    DxtDecoder::colorPalette(high, low, true, palette);
    // Equal ends make a DXT1 block three-coloured; index 0 is the colour either way.
    const int candidates = high == low ? 1 : 4;
    int indices[16];
    for (int i = 0; i < 16; ++i)
        indices[i] = nearestColor(texels[i], palette, candidates);
    writeColors(high, low, out);
    writeIndices(indices, out + 4);
}

template <size_t BlockBytes, class EncodeBlock>
std::vector<uint8_t> encodeImage(const BitmapData& bitmap, EncodeBlock encodeBlock) {
    const int width = bitmap.width();
    const int height = bitmap.height();
    std::vector<uint8_t> out;
    // Reserves one block per started 4x4 cell; width 5 and height 3 reserve 2 * 1 blocks.
    out.reserve(static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * BlockBytes);
    uint32_t texels[16];
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texels[y * 4 + x] =
                        bitmap.getPixel32(std::min(bx + x, width - 1), std::min(by + y, height - 1));
            const auto block = encodeBlock(std::span<const uint32_t, 16>(texels));
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    return out;
}

} // namespace

std::array<uint8_t, 8> DxtEncoder::encodeDxt1Block(std::span<const uint32_t, 16> texels) {
    std::array<uint8_t, 8> block{};
    // Only when every texel has alpha 128 or more can the block use four colours.
    if (std::all_of(texels.begin(), texels.end(), isOpaqueEnough)) {
        encodeFourColors(texels, isOpaqueEnough, block.data());
        return block;
    }
    // Three colours and transparent black: the smaller colour must come first.
    auto [low, high] = endColors(texels, isOpaqueEnough);
    uint32_t palette[4];
    // Smaller first keeps color0 <= color1, which the decoder reads as three colours plus
    // transparent black; equal ends also decode this way.
    DxtDecoder::colorPalette(low, high, false, palette);
    int indices[16];
    for (int i = 0; i < 16; ++i)
        indices[i] = isOpaqueEnough(texels[i]) ? nearestColor(texels[i], palette, 3) : 3;
    writeColors(low, high, block.data());
    writeIndices(indices, block.data() + 4);
    return block;
}

std::array<uint8_t, 16> DxtEncoder::encodeDxt5Block(std::span<const uint32_t, 16> texels) {
    std::array<uint8_t, 16> block{};
    // Starting low at 255 and high at 0 lets the first texel set both.
    uint8_t low = 255;
    uint8_t high = 0;
    for (uint32_t texel : texels) {
        low = std::min(low, static_cast<uint8_t>(texel >> 24));
        high = std::max(high, static_cast<uint8_t>(texel >> 24));
    }
    // The greater alpha first gives eight steps between them; equal alphas need only index 0.
    uint8_t alphas[8];
    // With alphas 255 and 0 in a block, a texel of alpha 128 is 18 from step 146 and 19 from step
    // 109, so it takes 146.
    DxtDecoder::alphaPalette(high, low, alphas);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        const int alpha = static_cast<int>(texels[i] >> 24);
        int best = 0;
        // When the ends are equal the loop does not run and every index is 0; ties keep the lower
        // index.
        for (int candidate = 1; candidate < (high == low ? 1 : 8); ++candidate) {
            if (std::abs(alpha - alphas[candidate]) < std::abs(alpha - alphas[best])) best = candidate;
        }
        // Three bits per texel, texel 0 lowest, matching the decoder's unpacking.
        bits |= uint64_t(best) << (3 * i);
    }
    block[0] = high;
    block[1] = low;
    for (int i = 0; i < 6; ++i)
        block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
    // Colour ends come from texels with any alpha at all, so fully transparent texels do not pull
    // the colours.
    encodeFourColors(texels, isVisible, block.data() + 8);
    return block;
}

std::vector<uint8_t> DxtEncoder::encodeDxt1(const BitmapData& bitmap) {
    return encodeImage<DxtDecoder::kDxt1BlockBytes>(bitmap, encodeDxt1Block);
}

std::vector<uint8_t> DxtEncoder::encodeDxt5(const BitmapData& bitmap) {
    return encodeImage<DxtDecoder::kDxt5BlockBytes>(bitmap, encodeDxt5Block);
}

} // namespace platform
