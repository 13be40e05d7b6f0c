#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

// A small JPEG of one colour (0xRRGGBB), or its grey, at high quality, made by libjpeg itself.
inline std::vector<uint8_t> encodeJpeg(int width, int height, uint32_t rgb, bool grey = false,
                                       bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<std::size_t>(width) * info.input_components);
    for (int x = 0; x < width; ++x) {
        if (grey) {
            row[x] = static_cast<uint8_t>(rgb);
        } else {
            row[x * 3] = static_cast<uint8_t>(rgb >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(rgb);
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Rewrites the size in the frame header (the first SOF0 or SOF2 marker) of a JPEG, leaving the
// image data as it is.
inline void setJpegSize(std::vector<uint8_t>& bytes, int width, int height) {
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            return;
        }
    }
}

// The offset just past the header of the `scan`th scan (from 1): where that scan's image data
// begins; the size of the data when there is no such scan.
inline std::size_t jpegScanStart(const std::vector<uint8_t>& bytes, int scan = 1) {
    std::size_t i = 2;
    while (i + 4 <= bytes.size() && bytes[i] == 0xFF && bytes[i + 1] != 0xD9) {
        const std::size_t length = std::size_t{bytes[i + 2]} << 8 | bytes[i + 3];
        const bool isScan = bytes[i + 1] == 0xDA;
        i += 2 + length;
        if (isScan && --scan == 0) return i;
        // Past a scan's data: the next marker that is neither stuffing nor a restart.
        if (isScan) {
            while (i + 1 < bytes.size() &&
                   !(bytes[i] == 0xFF && bytes[i + 1] != 0 && (bytes[i + 1] < 0xD0 || bytes[i + 1] > 0xD7)))
                ++i;
        }
    }
    return bytes.size();
}

} // namespace testing_support
