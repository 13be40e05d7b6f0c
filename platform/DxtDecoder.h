#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Turns DXT1 and DXT5 blocks into pixels for GPUs that cannot sample them directly.
//
// A block covers 4x4 texels. DXT1 takes 8 bytes: two RGB565 colours (little-endian) and
// 2-bit indices, one byte per row, the leftmost texel in the lowest bits. When the first
// colour is the greater the palette is the two colours and two thirds between them;
// otherwise it is the two colours, their midpoint and transparent black. DXT5 takes 16
// bytes: two alpha values with 3-bit indices (48 bits, little-endian, texel 0 lowest), then
// a DXT1 colour block that always uses four colours. Interpolated values are rounded to the
// nearest integer.
//
// Pixels come out as 0xAARRGGBB words, premultiplied as BitmapData keeps them unless asked
// for straight colours (a texture that does not premultiply samples them as they are).
class DxtDecoder {
public:
    DxtDecoder() = delete;

    enum class Alpha : uint8_t { Premultiplied, Straight };

    static constexpr uint32_t kDxt1BlockBytes = 8;
    static constexpr uint32_t kDxt5BlockBytes = 16;

    // Bytes of an image of that size: whole blocks even where the image is smaller than 4.
    static uint64_t dxt1Size(int width, int height) noexcept;
    static uint64_t dxt5Size(int width, int height) noexcept;

    // One block into 16 texels, row by row. DXT1 texels are opaque or transparent black, the
    // same either way.
    static void decodeDxt1Block(std::span<const uint8_t, kDxt1BlockBytes> block,
                                std::span<uint32_t, 16> texels);
    static void decodeDxt5Block(std::span<const uint8_t, kDxt5BlockBytes> block,
                                std::span<uint32_t, 16> texels, Alpha alpha = Alpha::Premultiplied);

    // A whole image, blocks in rows from the top, into width * height words (row-major); the
    // parts of blocks beyond the image are dropped. Raises ArgumentError naming the mismatch
    // when a size is not positive, the blocks do not match the size or the pixels are too few.
    static void decodeDxt1(std::span<const uint8_t> blocks, int width, int height,
                           std::span<uint32_t> pixels);
    static void decodeDxt5(std::span<const uint8_t> blocks, int width, int height, std::span<uint32_t> pixels,
                           Alpha alpha = Alpha::Premultiplied);

    // The palettes as the decoder builds them, straight (not premultiplied) colours and
    // alphas, so that an encoder picks indices against exactly what will be decoded.
    static void colorPalette(uint16_t color0, uint16_t color1, bool alwaysFourColors,
                             uint32_t palette[4]) noexcept;
    static void alphaPalette(uint8_t alpha0, uint8_t alpha1, uint8_t palette[8]) noexcept;
    // An RGB565 colour as 0xFFRRGGBB, each channel widened by repeating its top bits.
    static uint32_t expand565(uint16_t color) noexcept;
};

} // namespace platform
