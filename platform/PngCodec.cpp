/*
 * Decodes PNG bytes through libpng's simplified interface into a premultiplied BitmapData.
 * Encoding goes the other way: it un-premultiplies the bitmap into an RGB or RGBA buffer that
 * libpng compresses into memory. decodeFile reads a bounded regular file and adds the path to any
 * decode error, and encodeFile writes the encoded bytes to disk. An ImageGuard frees libpng's
 * state whenever an Error leaves a function.
 */
#include "platform/PngCodec.h"

#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

// Frees what the simplified libpng interface holds, on every way out.
struct ImageGuard {
    png_image image;
    ImageGuard() {
        // The simplified interface needs the struct zeroed and its version set before any
        // begin_read or write call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~ImageGuard() { png_image_free(&image); }
    ImageGuard(const ImageGuard&) = delete;
    ImageGuard& operator=(const ImageGuard&) = delete;
};

std::string libpngMessage(const png_image& image) {
    // libpng may leave the message empty, and then a fixed text stands in.
    return image.message[0] ? std::string(image.message) : std::string("unknown error");
}

} // namespace

Ref<BitmapData> PngCodec::decode(std::span<const uint8_t> bytes) {
    // The 8-byte signature is checked before libpng sees anything, so input that is not PNG gets a
    // message of its own.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw Error("Invalid PNG data: not a PNG image");

    ImageGuard guard;
    png_image& image = guard.image;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw Error("Invalid PNG data: " + libpngMessage(image));
    // Refused from the header alone, before any pixel memory is taken: a few bytes may declare
    // an image of hundreds of megabytes. No picture larger than the GPU takes is of any use.
    const auto size = [&] { return std::to_string(image.width) + "x" + std::to_string(image.height); };
    if (image.width < 1 || image.height < 1)
        throw Error("Invalid PNG data: image of " + size() + " pixels is empty");
    if (image.width > uint32_t(Context3D::kMaxTextureSize) ||
        image.height > uint32_t(Context3D::kMaxTextureSize)) {
        throw Error("Invalid PNG data: image of " + size() + " pixels is larger than the largest texture (" +
                    std::to_string(Context3D::kMaxTextureSize) + " pixels a side)");
    }

    bool transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Little-endian words 0xAARRGGBB are the bytes B, G, R, A in memory: the rows are read
    // straight into the bitmap, then premultiplied in place.
    static_assert(std::endian::native == std::endian::little);
    // Whatever the file's own format is, libpng converts its rows to 8-bit B, G, R, A as it reads.
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = make<BitmapData>(static_cast<int>(image.width), static_cast<int>(image.height), transparent,
                                   BitmapData::Unfilled{});
    uint32_t* pixels = bitmap->data();
    // A row stride of 0 lets libpng use width × 4 bytes per row, which matches the packed words
    // walked below.
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr))
        throw Error("Invalid PNG data: " + libpngMessage(image));

    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = transparent ? BitmapData::premultiply(pixels[i]) : (pixels[i] | 0xFF000000u);
    return bitmap;
}

Ref<BitmapData> PngCodec::decodeFile(const std::string& path) {
    const RegularFile::Contents file = RegularFile::read(path, kMaxFileSize);
    using Found = RegularFile::Found;
    // A missing or unreadable file gets one message; any other failure reports the reason
    // RegularFile gives.
    if (file.found == Found::Missing || file.found == Found::Unreadable)
        throw Error("Cannot open PNG file: " + path);
    if (!file) throw Error("Cannot read PNG file: " + path + " (" + file.problem + ")");
    try {
        return decode(std::span(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()));
    } catch (const Error& error) {
        throw Error(error.message() + " (" + path + ")");
    }
}

std::vector<uint8_t> PngCodec::encode(const BitmapData& bitmap) {
    int width = bitmap.width();
    int height = bitmap.height();
    // An opaque bitmap is written without alpha channel, so it reads back opaque.
    size_t channels = bitmap.transparent() ? 4 : 3;
    // The buffer holds width × height × channels bytes: a 100×50 opaque bitmap takes 15000.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * channels);
    const uint32_t* pixels = bitmap.data();
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint32_t argb = BitmapData::unpremultiply(pixels[i]);
        uint8_t* out = &rgba[i * channels];
        // Bytes go out as R, G, B from the 0xAARRGGBB word, with alpha last when it is kept.
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
        if (channels == 4) out[3] = static_cast<uint8_t>(argb >> 24);
    }

    ImageGuard guard;
    png_image& image = guard.image;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call passes no buffer, so it only measures and stores the needed byte count in
    // `size`.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw Error("Cannot encode PNG: " + libpngMessage(image));
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw Error("Cannot encode PNG: " + libpngMessage(image));
    // The vector is cut to the length the second call reports it wrote.
    bytes.resize(size);
    return bytes;
}

void PngCodec::encodeFile(const BitmapData& bitmap, const std::string& path) {
    std::vector<uint8_t> bytes = encode(bitmap);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw Error("Cannot write PNG file: " + path);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // This is checked again after close, because a failed write may only show once the stream
    // flushes.
    if (!file) throw Error("Cannot write PNG file: " + path);
}

} // namespace platform
