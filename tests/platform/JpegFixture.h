#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

// How the picture's data is sent: in one scan, progressively, or in one sequential scan per
// component.
enum class JpegScans { One, Progressive, OnePerComponent };

// A small JPEG of one colour (0xRRGGBB), or its grey, at high quality, made by libjpeg itself.
inline std::vector<uint8_t> encodeJpeg(int width, int height, uint32_t rgb, bool grey = false,
                                       JpegScans scans = JpegScans::One) {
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
    if (scans == JpegScans::Progressive) jpeg_simple_progression(&info);
    static const jpeg_scan_info kComponentScans[] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (scans == JpegScans::OnePerComponent) {
        info.scan_info = kComponentScans;
        info.num_scans = grey ? 1 : 3;
    }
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

// The offset of the first marker at or after `i` that is neither stuffing nor a restart: where
// a scan's data that begins at `i` ends.
inline std::size_t jpegDataEnd(const std::vector<uint8_t>& bytes, std::size_t i) {
    while (i + 1 < bytes.size() &&
           !(bytes[i] == 0xFF && bytes[i + 1] != 0 && (bytes[i + 1] < 0xD0 || bytes[i + 1] > 0xD7)))
        ++i;
    return i;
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
        if (isScan) i = jpegDataEnd(bytes, i);
    }
    return bytes.size();
}

// The offset just past the image data of the `scan`th scan (from 1).
inline std::size_t jpegScanEnd(const std::vector<uint8_t>& bytes, int scan = 1) {
    return jpegDataEnd(bytes, jpegScanStart(bytes, scan));
}

// The bytes with the end marker after them, as a damaged file often still ends.
inline std::vector<uint8_t> endMarked(std::vector<uint8_t> bytes) {
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

// A bare header of a 2048 x 2048 grey picture (a quantisation table, the frame, a scan without
// Huffman tables, which the decoder then takes as the standard ones), 64 zero bytes of scan data
// and the end marker.
inline std::vector<uint8_t> bareJpeg() {
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    bytes.insert(bytes.end(), 64, 1);
    const uint8_t frame[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x08, 0x00, 0x08, 0x00, 0x01, 0x01, 0x11, 0x00};
    bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
    const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    bytes.insert(bytes.end(), std::begin(scan), std::end(scan));
    bytes.insert(bytes.end(), 64, 0);
    return endMarked(std::move(bytes));
}

} // namespace testing_support
