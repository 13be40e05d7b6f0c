/*
 * Turns the compressed container into per-level RGBA texel arrays. A bounds-checked Reader walks
 * the header, and the format, size and level count are validated before any level is read. For
 * each level the DXT block bytes are length-checked and taken, and the other encodings' sections
 * are skipped. Each 4 x 4 block is then decoded into a scratch array, and only the texels inside
 * the level's size are copied out. DXT1 and DXT5 share the colour decoding, and DXT5 then
 * overwrites each texel's alpha byte.
 */
#include "platform/TextureDataDecoder.h"

#include "platform/Error.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Red lands in the low byte and alpha in the high byte.
    return r | (g << 8) | (b << 16) | (a << 24);
}

void expand565(uint16_t c, uint32_t& r, uint32_t& g, uint32_t& b) {
    // Five- and six-bit fields scale to 0..255 with truncation. For example, 31 gives 255 and 16
    // gives 131.
    r = ((c >> 11) & 0x1f) * 255 / 31;
    g = ((c >> 5) & 0x3f) * 255 / 63;
    b = (c & 0x1f) * 255 / 31;
}

// The colour half of a block; with `alwaysFour` (DXT5) the 3-colour mode never applies.
void colourBlock(const uint8_t* block, uint32_t* texels, bool alwaysFour) {
    uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    uint32_t r[4];
    uint32_t g[4];
    uint32_t b[4];
    uint32_t a[4] = {255, 255, 255, 255};
    expand565(c0, r[0], g[0], b[0]);
    expand565(c1, r[1], g[1], b[1]);
    // The raw 16-bit endpoints are compared as numbers. When c0 is not greater than c1, DXT1 uses
    // three colours plus transparent black.
    if (c0 > c1 || alwaysFour) {
        // The two colours lie a third and two thirds of the way between the endpoints. With r0 =
        // 255 and r1 = 0 they are 170 and 85.
        r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
    } else {
        r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = a[3] = 0;
    }
    uint32_t indices = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
                       (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        // Each texel has a 2-bit index, texel 0 in the lowest bits, in row order.
        uint32_t k = (indices >> (2 * i)) & 3;
        texels[i] = rgba(r[k], g[k], b[k], a[k]);
    }
}

struct Reader {
    const char* call;
    const uint8_t* bytes;
    size_t size;
    size_t position;

    [[noreturn]] void damaged(const std::string& what) const {
        throw Error(std::string(call) + ": the texture data is damaged: " + what);
    }
    uint32_t read(int count) {
        // Values are big-endian, so bytes 00 01 00 read as 256. The bounds are checked before any
        // byte is consumed.
        if (position + static_cast<size_t>(count) > size) damaged("it ends early");
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[position++];
        return value;
    }
    const uint8_t* take(size_t count) {
        // The check is written as count > size - position so that a huge count cannot overflow.
        // Every other step keeps position at most size.
        if (count > size - position) damaged("a block reaches past the end");
        const uint8_t* start = bytes + position;
        position += count;
        return start;
    }
};

} // namespace

void TextureDataDecoder::decodeDxt1Block(const uint8_t* block, uint32_t* texels) {
    colourBlock(block, texels, false);
}

void TextureDataDecoder::decodeDxt5Block(const uint8_t* block, uint32_t* texels) {
    uint32_t alpha[8];
    alpha[0] = block[0];
    alpha[1] = block[1];
    // A larger first endpoint selects eight interpolated alphas. Otherwise there are six, plus
    // fixed 0 and 255.
    if (alpha[0] > alpha[1]) {
        for (int i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    uint64_t indices = 0;
    // Forty-eight bits of 3-bit alpha indices are read low byte first.
    for (int i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    // The colour half sits in bytes 8 to 15 and always uses four-colour mode. Its alpha byte is
    // replaced just below.
    colourBlock(block + 8, texels, true);
    for (int i = 0; i < 16; ++i) {
        uint32_t a = alpha[(indices >> (3 * i)) & 7];
        texels[i] = (texels[i] & 0x00ffffffu) | (a << 24);
    }
}

TextureDataDecoder::Image TextureDataDecoder::decode(const char* call, const ByteArray& data,
                                                     uint32_t offset) {
    // An offset equal to the length is allowed. It leaves no bytes, which then fails the "ATF"
    // check.
    if (offset > data.length()) {
        throw RangeError(std::string(call) + ": offset " + std::to_string(offset) + " lies past the " +
                         std::to_string(data.length()) + " bytes");
    }
    Reader in{call, data.data() + offset, data.length() - offset, 0};
    if (in.size < 3 || in.bytes[0] != 'A' || in.bytes[1] != 'T' || in.bytes[2] != 'F') {
        throw ArgumentError(std::string(call) + ": the data is not compressed texture data");
    }
    in.position = 3;
    // A 0xff at byte 6 selects the new header layout.
    bool newHeader = in.size > 6 && in.bytes[6] == 0xff;
    int version = 0;
    int lengthSize = 3;
    uint32_t flags = 0;
    if (newHeader) {
        // Reading this directly is in bounds because size > 6 was just established.
        flags = in.bytes[5];
        in.position = 7;
        version = static_cast<int>(in.read(1));
        // The container length is skipped without being checked.
        in.read(4);
        lengthSize = 4;
    } else {
        in.read(3);
    }
    uint32_t formatByte = in.read(1);
    uint32_t logWidth = in.read(1);
    uint32_t logHeight = in.read(1);
    uint32_t count = in.read(1);
    // Flags 0x06 have bit 0 clear, so (6 >> 1) & 0x7f = 3 levels; flags 0x01 give 1 level.
    if (newHeader && flags != 0) count = (flags & 1) ? 1 : (flags >> 1) & 0x7f;
    if (formatByte & 0x80) throw Error(std::string(call) + ": cube maps are not supported");
    uint32_t format = formatByte & 0x7f;
    if (format != 3 && format != 5) {
        throw Error(std::string(call) + ": texture data of format " + std::to_string(format) +
                    " cannot be decoded here (only raw DXT1 and DXT5 blocks can)");
    }
    // Logs above 12 are refused, which caps each side at 4096 and keeps 1 << log well within int.
    if (logWidth > 12 || logHeight > 12) in.damaged("the size exceeds 4096");
    // Thirteen levels is the full chain for 4096 down to 1; fewer levels are accepted.
    if (count < 1 || count > 13) in.damaged("it holds " + std::to_string(count) + " mip levels");

    Image image;
    image.width = 1 << logWidth;
    image.height = 1 << logHeight;
    image.alpha = format == 5;
    size_t blockSize = image.alpha ? 16 : 8;
    // DXT, PVRTC and ETC1, and from version 3 on also ETC2.
    int encodings = version >= 3 ? 4 : 3;
    for (uint32_t level = 0; level < count; ++level) {
        int width = std::max(1, image.width >> level);
        int height = std::max(1, image.height >> level);
        // Partial blocks round up, so width 2 needs 1 block and width 6 needs 2.
        int blocksWide = (width + 3) / 4;
        int blocksHigh = (height + 3) / 4;
        uint32_t length = in.read(lengthSize);
        // The length must match exactly. For example, 8 x 8 DXT5 needs 2 * 2 * 16 = 64 bytes.
        if (length != static_cast<size_t>(blocksWide) * blocksHigh * blockSize) {
            in.damaged("level " + std::to_string(level) + " holds " + std::to_string(length) +
                       " bytes of blocks");
        }
        const uint8_t* blocks = in.take(length);
        // Each other encoding's length is read and that many bytes are skipped; take still
        // bounds-checks them.
        for (int other = 1; other < encodings; ++other)
            in.take(in.read(lengthSize));

        std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
        uint32_t block[16];
        for (int by = 0; by < blocksHigh; ++by) {
            for (int bx = 0; bx < blocksWide; ++bx) {
                const uint8_t* source = blocks + (static_cast<size_t>(by) * blocksWide + bx) * blockSize;
                if (image.alpha) {
                    decodeDxt5Block(source, block);
                } else {
                    decodeDxt1Block(source, block);
                }
                // Levels smaller than a block keep only its top left part, so a 2 x 2 level copies
                // 4 of the 16 texels.
                for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                    for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                        texels[static_cast<size_t>(by * 4 + y) * width + bx * 4 + x] = block[y * 4 + x];
                    }
                }
            }
        }
        image.levels.push_back(std::move(texels));
    }
    return image;
}

} // namespace platform
