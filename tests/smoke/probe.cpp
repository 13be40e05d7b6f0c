// Checks pixels of a PNG picture: each probe "X,Y=RRGGBB" must match within a tolerance of 24
// per channel. After "--like REFERENCE", a probe "X,Y" must match the reference picture at the
// same place relative to the pictures' sizes (a picture shown scaled). Prints every mismatch and
// exits 1 on any; exits 2 on bad arguments.
//
//   window_probe FILE [--like REFERENCE] X,Y=RRGGBB|X,Y...
#include "platform/BitmapData.h"
#include "platform/PngCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kTolerance = 24;

int channelDistance(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_probe FILE [--like REFERENCE] X,Y=RRGGBB|X,Y...\n");
        return 2;
    }
    try {
        const platform::Ref<platform::BitmapData> picture = platform::PngCodec::decodeFile(argv[1]);
        platform::Ref<platform::BitmapData> reference;
        int first = 2;
        if (std::strcmp(argv[2], "--like") == 0) {
            if (argc < 5) {
                std::fprintf(stderr, "window_probe: --like needs a picture and probes\n");
                return 2;
            }
            reference = platform::PngCodec::decodeFile(argv[3]);
            first = 4;
        }
        int failures = 0;
        for (int i = first; i < argc; ++i) {
            int x = 0;
            int y = 0;
            unsigned expected = 0;
            int consumed = 0;
            const int read = std::sscanf(argv[i], "%d,%d%n=%6x", &x, &y, &consumed, &expected);
            const bool relative = read == 2 && argv[i][consumed] == '\0';
            if (read != 3 && !(relative && reference)) {
                std::fprintf(stderr, "window_probe: not a probe: %s\n", argv[i]);
                return 2;
            }
            if (x < 0 || y < 0 || x >= picture->width() || y >= picture->height()) {
                std::fprintf(stderr, "window_probe: %d,%d lies outside the %d x %d picture\n", x, y,
                             picture->width(), picture->height());
                ++failures;
                continue;
            }
            if (relative) {
                const int rx = x * reference->width() / picture->width();
                const int ry = y * reference->height() / picture->height();
                expected = reference->getPixel(rx, ry) & 0xffffffu;
            }
            const std::uint32_t actual = picture->getPixel(x, y);
            int worst = 0;
            for (int shift : {16, 8, 0})
                worst = std::max(worst, channelDistance(actual, expected, shift));
            if (worst > kTolerance) {
                std::fprintf(stderr, "window_probe: pixel %d,%d is %06x, not %06x\n", x, y,
                             actual & 0xffffffu, expected);
                ++failures;
            }
        }
        return failures ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "window_probe: %s\n", error.what());
        return 1;
    }
}
