#include "platform/JpegDecoder.h"

#include "platform/Error.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

// Progressive images with endless scans would keep the decoder busy for minutes.
constexpr int kMaxScans = 500;
constexpr const char* kCutShort = "the data ends before the picture does";

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings about damaged data are not printed, and the decoder carries on as libjpeg does,
// except where the scan data ends before the picture does: at the end of the input, or at a
// marker (a damaged file often still ends with its end marker). libjpeg would then make up the
// rest of the picture (grey), and a picture cut short would be shown as if whole.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    const int code = info->err->msg_code;
    if (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER) return;
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, "%s", kCutShort);
    std::longjmp(manager->jump, 1);
}

// Which components the scans so far carried, for a picture sent in several sequential scans.
struct Progress {
    jpeg_progress_mgr base;
    unsigned scanned = 0;
};

void onProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxScans);
        std::longjmp(manager->jump, 1);
    }
    auto* progress = reinterpret_cast<Progress*>(decompress->progress);
    for (int i = 0; i < decompress->comps_in_scan; ++i)
        progress->scanned |= 1u << decompress->cur_comp_info[i]->component_index;
}

// Whether every scan the picture needs came: every coefficient of every component in some scan
// of a progressive picture, every component in some scan of a sequential one. A file whose data
// stops between two scans ends well in libjpeg, with what is missing left at zero.
bool scannedWhole(const jpeg_decompress_struct& info, const Progress& progress) {
    for (int c = 0; c < info.num_components; ++c) {
        if (!info.progressive_mode) {
            if (!(progress.scanned & (1u << info.comp_info[c].component_index))) return false;
            continue;
        }
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[c][k] < 0) return false;
        }
    }
    return true;
}

// libjpeg reports errors by a long jump. Each step that calls into it sets its own jump point
// and keeps only plain locals, so the jump skips no destructor; this owner frees the
// decompressor on every way out.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    Progress progress{};
    bool created = false;

    Decompressor() {
        info.err = jpeg_std_error(&error.base);
        error.base.error_exit = onError;
        error.base.emit_message = onMessage;
        progress.base.progress_monitor = onProgress;
    }
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

bool readHeader(Decompressor& d, const uint8_t* data, std::size_t size) {
    if (setjmp(d.error.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.progress = &d.progress.base;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool readPixels(Decompressor& d, uint8_t* out, std::size_t stride) {
    if (setjmp(d.error.jump)) return false;
    // Little-endian words 0xAARRGGBB are the bytes B, G, R, A in memory; alpha comes out 0xFF.
    d.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = out + static_cast<std::size_t>(d.info.output_scanline) * stride;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    // Before the finish, which frees the record of the coefficients read.
    if (!scannedWhole(d.info, d.progress)) {
        std::snprintf(d.error.message, sizeof d.error.message, "%s", kCutShort);
        return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

[[noreturn]] void fail(const Decompressor& d) {
    throw Error(std::string("Invalid JPEG data: ") + d.error.message);
}

void checkSignature(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        throw Error("Invalid JPEG data: not a JPEG image");
    }
}

} // namespace

JpegDecoder::Size JpegDecoder::readSize(std::span<const uint8_t> bytes) {
    checkSignature(bytes);
    Decompressor d;
    if (!readHeader(d, bytes.data(), bytes.size())) fail(d);
    return {static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
}

Ref<BitmapData> JpegDecoder::decode(std::span<const uint8_t> bytes) {
    checkSignature(bytes);
    Decompressor d;
    if (!readHeader(d, bytes.data(), bytes.size())) fail(d);
    unsigned width = d.info.image_width;
    unsigned height = d.info.image_height;
    if (width < 1 || height < 1 || width > BitmapData::kMaxSize || height > BitmapData::kMaxSize) {
        throw Error("Invalid JPEG data: image of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels is too large");
    }
    auto bitmap = make<BitmapData>(static_cast<int>(width), static_cast<int>(height), false, 0xFF000000u);
    if (!readPixels(d, reinterpret_cast<uint8_t*>(bitmap->data()), std::size_t{width} * 4)) fail(d);
    return bitmap;
}

} // namespace platform
