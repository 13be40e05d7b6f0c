#pragma once

#include "platform/BitmapData.h"
#include "platform/ByteArray.h"
#include "platform/DxtDecoder.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Compressed texture data as the GPU layer uploads it: the "ATF" header, then every mip
// level from the largest down, each a 32-bit little-endian byte length followed by that many
// bytes of BGRA pixels, DXT1 blocks or DXT5 blocks (docs/COMPRESSED_TEXTURES.md).
class CompressedTextureData {
public:
    enum class Format : uint8_t { Bgra, Dxt1, Dxt5 };

    // Sizes above 2^12 are refused: no texture may be larger.
    static constexpr int kMaxExponent = 12;

    struct Level {
        int width = 0;
        int height = 0;
        // A view into the parsed array.
        std::span<const uint8_t> bytes;
    };

    // Reads the data that starts at `offset`. Raises ArgumentError, with a message beginning
    // "Invalid compressed texture data: " and naming what is wrong, for a missing signature,
    // an unknown format, a size beyond 2^12, a level count the size cannot have, a level
    // whose length does not match its size, and data cut short. Bytes after the last level
    // are ignored. The levels are views into `data`: they are valid while it lives unchanged.
    [[nodiscard]] static CompressedTextureData parse(const ByteArray& data, uint32_t offset = 0);
    // The views would outlive a temporary array.
    static CompressedTextureData parse(ByteArray&& data, uint32_t offset = 0) = delete;

    Format format() const noexcept { return mFormat; }
    // The texture format the data fits: "bgra", "compressed" or "compressedAlpha".
    const char* formatName() const noexcept { return formatName(mFormat); }
    static const char* formatName(Format format) noexcept;
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    const std::vector<Level>& levels() const noexcept { return mLevels; }

    // A level's pixels, premultiplied, in a new transparent bitmap of the level's size.
    // Raises RangeError for a level that does not exist.
    [[nodiscard]] Ref<BitmapData> decodeLevel(size_t level) const;
    // The same into width * height words, row by row, premultiplied or with straight colours.
    // Raises ArgumentError, writing nothing, when the words are too few.
    void decodeLevel(size_t level, std::span<uint32_t> pixels, DxtDecoder::Alpha alpha) const;

    // Bytes a level of this size takes in a format.
    static uint64_t levelSize(Format format, int width, int height) noexcept;

    // Writes data with the longer header from mip levels, largest first. The first level's
    // sizes must be powers of two up to 2^12, each further level half the size of the one
    // before (at least 1), so a 8x2 texture has levels 8x2, 4x1, 2x1 and 1x1; a shorter
    // chain is fine. BGRA keeps colours exactly, un-premultiplied; DXT encodes lossily
    // (DxtEncoder). Raises ArgumentError naming the level that does not fit.
    [[nodiscard]] static ByteArray encode(std::span<const Ref<BitmapData>> levels, Format format);

private:
    CompressedTextureData() = default;
    const Level& levelAt(size_t level) const;

    Format mFormat = Format::Bgra;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Level> mLevels;
};

} // namespace platform
