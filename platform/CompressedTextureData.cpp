/*
 * Reads and writes compressed texture data. parse checks the header and every mip level and keeps
 * views into the caller's bytes; decodeLevel turns one level into 32-bit ARGB words; encode builds
 * the bytes from a chain of bitmaps. The header comes in two lengths, told apart by byte 6, and
 * both end with the same four fields: format code, width exponent, height exponent and level
 * count. Every level's length is checked against levelSize, which encode also uses to size its
 * BGRA output, so what encode writes parses back with the same level sizes.
 */
#include "platform/CompressedTextureData.h"

#include "platform/DxtDecoder.h"
#include "platform/DxtEncoder.h"
#include "platform/Error.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// In the shorter header byte 6 is the format code, which may be at most 5, so it never equals
// kNewHeaderMark.
constexpr uint32_t kOldHeaderSize = 10;
constexpr uint32_t kNewHeaderSize = 16;
// Byte 6 holds this in the longer header.
constexpr uint8_t kNewHeaderMark = 255;

ArgumentError invalid(const std::string& what) {
    return ArgumentError("Invalid compressed texture data: " + what);
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string levelText(size_t index, int width, int height) {
    return "level " + std::to_string(index) + " (" + sizeText(width, height) + ")";
}

// Returns the smallest e with 2^e at least size, so 8 gives 3 and 1 gives 0; for the powers of two
// passed here the result is exact.
int exponentOf(int size) {
    int exponent = 0;
    while ((1 << exponent) < size)
        ++exponent;
    return exponent;
}

bool isPowerOfTwo(int size) {
    return size > 0 && (size & (size - 1)) == 0;
}

} // namespace

const char* CompressedTextureData::formatName(Format format) noexcept {
    switch (format) {
    case Format::Bgra:
        return "bgra";
    case Format::Dxt1:
        return "compressed";
    case Format::Dxt5:
        return "compressedAlpha";
    }
    return "bgra";
}

uint64_t CompressedTextureData::levelSize(Format format, int width, int height) noexcept {
    switch (format) {
    case Format::Bgra:
        // Four bytes per pixel, so 4x4 takes 64; a zero or negative side takes 0.
        return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 4 : 0;
    case Format::Dxt1:
        return DxtDecoder::dxt1Size(width, height);
    case Format::Dxt5:
        return DxtDecoder::dxt5Size(width, height);
    }
    return 0;
}

CompressedTextureData CompressedTextureData::parse(const ByteArray& data, uint32_t offset) {
    // An offset equal to the length passes here and then fails the signature check on an empty
    // view.
    if (offset > data.length()) {
        throw invalid("offset " + std::to_string(offset) + " lies past the end of the " +
                      std::to_string(data.length()) + " bytes");
    }
    const std::span<const uint8_t> bytes = data.bytes().subspan(offset);
    if (bytes.size() < 3 || bytes[0] != 'A' || bytes[1] != 'T' || bytes[2] != 'F') {
        throw invalid("no \"ATF\" signature at offset " + std::to_string(offset));
    }
    // Byte 6 is only looked at when it exists; a buffer of 3 to 6 bytes is taken as the shorter
    // header and then fails the length check.
    const bool newHeader = bytes.size() > 6 && bytes[6] == kNewHeaderMark;
    const uint32_t headerSize = newHeader ? kNewHeaderSize : kOldHeaderSize;
    if (bytes.size() < headerSize) {
        throw invalid("the header takes " + std::to_string(headerSize) + " bytes, only " +
                      std::to_string(bytes.size()) + " are there");
    }

    // The fields are the last four header bytes: bytes 6 to 9 in the shorter header and 12 to 15
    // in the longer one.
    const uint32_t fields = headerSize - 4;
    CompressedTextureData result;
    const uint8_t formatCode = bytes[fields];
    if (formatCode > 5) throw invalid("unknown format code " + std::to_string(formatCode));
    // Codes 0 and 1 are BGRA, 2 and 3 DXT1, 4 and 5 DXT5.
    result.mFormat = formatCode < 2 ? Format::Bgra : formatCode < 4 ? Format::Dxt1 : Format::Dxt5;

    const uint8_t widthExponent = bytes[fields + 1];
    const uint8_t heightExponent = bytes[fields + 2];
    for (uint8_t exponent : {widthExponent, heightExponent}) {
        if (exponent > kMaxExponent) {
            throw invalid("a size of 2^" + std::to_string(exponent) + " exceeds the largest texture, 2^" +
                          std::to_string(kMaxExponent));
        }
    }
    // The exponent check above keeps these shifts at most 1 << 12.
    result.mWidth = 1 << widthExponent;
    result.mHeight = 1 << heightExponent;

    // The longer header may carry the count in byte 5, where bit 0 alone means one level.
    uint32_t count = bytes[fields + 3];
    // A non-zero byte 5 overrides the count field. Bit 0 means one level; otherwise bits 1 to 7
    // give the count, so 0x03 gives 1 and 0x0A gives 5.
    if (newHeader && bytes[5] != 0) count = (bytes[5] & 1) ? 1 : (bytes[5] >> 1) & 0x7f;
    // A chain halves the larger side down to 1, so exponents 3 and 1 (8x2) allow 4 levels.
    const uint32_t maxCount = std::max(widthExponent, heightExponent) + 1u;
    if (count == 0) throw invalid("no mip levels");
    if (count > maxCount) {
        throw invalid(std::to_string(count) + " mip levels, but a " +
                      sizeText(result.mWidth, result.mHeight) + " texture has at most " +
                      std::to_string(maxCount));
    }

    size_t position = headerSize;
    result.mLevels.reserve(count);
    // position never passes bytes.size(), because each step checks what remains before advancing;
    // the unsigned subtractions below therefore cannot wrap.
    for (uint32_t index = 0; index < count; ++index) {
        // Each level halves both sides but never goes below 1, so level 2 of an 8x2 texture is
        // 2x1.
        const int width = std::max(1, result.mWidth >> index);
        const int height = std::max(1, result.mHeight >> index);
        auto level = [&] { return levelText(index, width, height); };
        if (bytes.size() - position < 4) throw invalid(level() + ": its byte length is cut short");
        const uint32_t length = uint32_t{bytes[position]} | uint32_t{bytes[position + 1]} << 8 |
                                uint32_t{bytes[position + 2]} << 16 | uint32_t{bytes[position + 3]} << 24;
        position += 4;
        const uint64_t expected = levelSize(result.mFormat, width, height);
        // The length must match exactly: a smaller or larger one is refused even when enough bytes
        // follow.
        if (length != expected) {
            throw invalid(level() + " says it holds " + std::to_string(length) + " bytes, " +
                          formatName(result.mFormat) + " needs " + std::to_string(expected));
        }
        if (bytes.size() - position < length) {
            throw invalid(level() + " needs " + std::to_string(length) + " bytes, only " +
                          std::to_string(bytes.size() - position) + " remain");
        }
        result.mLevels.push_back({width, height, bytes.subspan(position, length)});
        position += length;
    }
    return result;
}

Ref<BitmapData> CompressedTextureData::decodeLevel(size_t level) const {
    const Level& source = levelAt(level);
    // The bitmap starts transparent and filled with 0, and decoding writes width * height words
    // straight into its pixel store.
    Ref<BitmapData> bitmap = make<BitmapData>(source.width, source.height, true, 0);
    decodeLevel(level, std::span<uint32_t>(bitmap->data(), size_t(source.width) * size_t(source.height)),
                DxtDecoder::Alpha::Premultiplied);
    return bitmap;
}

void CompressedTextureData::decodeLevel(size_t level, std::span<uint32_t> pixels,
                                        DxtDecoder::Alpha alpha) const {
    const Level& source = levelAt(level);
    switch (mFormat) {
    case Format::Bgra: {
        const size_t count = size_t(source.width) * size_t(source.height);
        if (pixels.size() < count) {
            throw ArgumentError("BGRA image of " + sizeText(source.width, source.height) +
                                " needs room for " + std::to_string(count) + " pixels, got " +
                                std::to_string(pixels.size()));
        }
        for (size_t i = 0; i < count; ++i) {
            // Pixel i starts at byte i * 4 in the order blue, green, red, alpha; the shifts pack
            // it as alpha, red, green, blue from the high byte down.
            const uint8_t* bgra = &source.bytes[i * 4];
            const uint32_t straight =
                uint32_t{bgra[3]} << 24 | uint32_t{bgra[2]} << 16 | uint32_t{bgra[1]} << 8 | bgra[0];
            pixels[i] =
                alpha == DxtDecoder::Alpha::Premultiplied ? BitmapData::premultiply(straight) : straight;
        }
        break;
    }
    case Format::Dxt1:
        DxtDecoder::decodeDxt1(source.bytes, source.width, source.height, pixels);
        break;
    case Format::Dxt5:
        DxtDecoder::decodeDxt5(source.bytes, source.width, source.height, pixels, alpha);
        break;
    }
}

const CompressedTextureData::Level& CompressedTextureData::levelAt(size_t level) const {
    // Both decodeLevel forms call this before touching any output, so a bad index writes nothing.
    if (level >= mLevels.size()) {
        throw RangeError("Level " + std::to_string(level) + " does not exist: the data holds " +
                         std::to_string(mLevels.size()));
    }
    return mLevels[level];
}

ByteArray CompressedTextureData::encode(std::span<const Ref<BitmapData>> levels, Format format) {
    // Every level is checked for null before any size is read, so the error names the missing
    // level.
    if (levels.empty()) throw ArgumentError("Cannot encode compressed texture data: no levels");
    for (size_t index = 0; index < levels.size(); ++index) {
        if (!levels[index])
            throw ArgumentError("Cannot encode compressed texture data: level " + std::to_string(index) +
                                " is missing");
    }
    const int width = levels[0]->width();
    const int height = levels[0]->height();
    // Only the first level must have power-of-two sides; later levels are checked against halving
    // it.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > (1 << kMaxExponent) ||
        height > (1 << kMaxExponent)) {
        throw ArgumentError("Cannot encode compressed texture data: " + sizeText(width, height) +
                            " is not a power-of-two size up to 2^" + std::to_string(kMaxExponent));
    }
    // An 8x2 first level gives exponents 3 and 1, the values written into the header below.
    const int widthExponent = exponentOf(width);
    const int heightExponent = exponentOf(height);
    const size_t maxCount = size_t(std::max(widthExponent, heightExponent)) + 1;
    if (levels.size() > maxCount) {
        throw ArgumentError("Cannot encode compressed texture data: " + std::to_string(levels.size()) +
                            " levels, but a " + sizeText(width, height) + " texture has at most " +
                            std::to_string(maxCount));
    }
    // Level i must be max(1, side >> i) on each side, so for 8x2 level 3 must be 1x1.
    for (size_t index = 1; index < levels.size(); ++index) {
        const int levelWidth = std::max(1, width >> index);
        const int levelHeight = std::max(1, height >> index);
        if (levels[index]->width() != levelWidth || levels[index]->height() != levelHeight) {
            throw ArgumentError("Cannot encode compressed texture data: level " + std::to_string(index) +
                                " is " + sizeText(levels[index]->width(), levels[index]->height()) + ", " +
                                sizeText(levelWidth, levelHeight) + " expected");
        }
    }

    ByteArray out;
    out.setEndian(ByteArray::Endian::Little);
    // The longer header; the bytes between signature and format are not read.
    static constexpr uint8_t kHeaderStart[] = {'A', 'T', 'F', 0, 0, 0, kNewHeaderMark, 0, 0, 0, 0, 0};
    out.writeBytes(kHeaderStart);
    // Writes the lower code of each pair that parse accepts.
    const uint8_t formatCode = format == Format::Bgra ? 0 : format == Format::Dxt1 ? 2 : 4;
    out.writeByte(formatCode);
    out.writeByte(widthExponent);
    out.writeByte(heightExponent);
    out.writeByte(static_cast<int32_t>(levels.size()));
    for (const Ref<BitmapData>& level : levels) {
        std::vector<uint8_t> bytes;
        switch (format) {
        case Format::Bgra:
            bytes.reserve(levelSize(format, level->width(), level->height()));
            for (int y = 0; y < level->height(); ++y) {
                for (int x = 0; x < level->width(); ++x) {
                    const uint32_t argb = level->getPixel32(x, y);
                    // Bytes go out in the order blue, green, red, alpha, the order decodeLevel
                    // reads back.
                    bytes.insert(bytes.end(), {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16),
                                               uint8_t(argb >> 24)});
                }
            }
            break;
        case Format::Dxt1:
            bytes = DxtEncoder::encodeDxt1(*level);
            break;
        case Format::Dxt5:
            bytes = DxtEncoder::encodeDxt5(*level);
            break;
        }
        // Each level's bytes follow their little-endian length, as parse expects.
        out.writeUnsignedInt(static_cast<uint32_t>(bytes.size()));
        out.writeBytes(bytes);
    }
    return out;
}

} // namespace platform
