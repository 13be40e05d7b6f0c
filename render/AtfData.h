#pragma once

#include "platform/ByteArray.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The header of compressed texture data: its native format, size and number of mip levels.
// Nothing is decoded or copied; the texture that is made from it uploads the whole array.
class AtfData {
public:
    // Sizes beyond this are refused: no profile creates a larger texture, and larger
    // exponents would not fit a 32-bit size at all.
    static constexpr int kMaxExponent = 12;
    static constexpr int kMaxSize = 1 << kMaxExponent;

    // Whether the array starts with the signature "ATF". Reads by index; the position stays.
    static bool isAtfData(const platform::ByteArray& data) noexcept;

    // Keeps the array itself, not a copy, and leaves its position after the header.
    // Raises ArgumentError "Invalid ATF data" for data without the signature (or none at all)
    // and for a size beyond kMaxSize, Error "Invalid ATF format" for an unknown format, and
    // RangeError where the header is cut short.
    explicit AtfData(std::shared_ptr<platform::ByteArray> data);

    // "bgra", "compressed" or "compressedAlpha".
    const std::string& format() const noexcept { return mFormat; }
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    int numTextures() const noexcept { return mNumTextures; }
    const std::shared_ptr<platform::ByteArray>& data() const noexcept { return mData; }

private:
    static int sizeOf(uint8_t exponent);

    std::string mFormat;
    int mWidth = 0;
    int mHeight = 0;
    int mNumTextures = 0;
    std::shared_ptr<platform::ByteArray> mData;
};

} // namespace engine
