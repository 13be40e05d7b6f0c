/*
 * Decides whether a rendered bitmap matches a committed PNG, or records it as the new one. With
 * the update variable set, it creates the folder and writes the PNG, and it always passes.
 * Otherwise, a missing file or a different size fails at once. Pixels are then compared row by row
 * over all four bytes of each 32-bit value, and the first byte past the tolerance ends the
 * comparison, naming that pixel.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/PngCodec.h"

namespace testing_support {

// Compares a picture with the committed PNG `golden`: every channel of every pixel within
// `tolerance` levels (drivers round filtered and anti-aliased texels differently by a level or
// two). With ZOLVANE_UPDATE_GOLDEN set, the picture is written there instead.
inline testing::AssertionResult matchesGolden(const platform::BitmapData& picture,
                                              const std::filesystem::path& golden, int tolerance = 3) {
    // Only the variable's presence counts, so even "0" switches to writing.
    if (std::getenv("ZOLVANE_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        platform::PngCodec::encodeFile(picture, golden.string());
        return testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(golden))
        return testing::AssertionFailure() << golden << " is missing; ZOLVANE_UPDATE_GOLDEN=1 writes it";
    const platform::Ref<platform::BitmapData> expected = platform::PngCodec::decodeFile(golden.string());
    if (picture.width() != expected->width() || picture.height() != expected->height()) {
        return testing::AssertionFailure()
               << "the picture is " << picture.width() << " x " << picture.height() << ", the golden image "
               << expected->width() << " x " << expected->height();
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t a = picture.getPixel32(x, y);
            const std::uint32_t e = expected->getPixel32(x, y);
            // Covers all four bytes of each 32-bit pixel. With a tolerance of 3, 0x80 against 0x83
            // passes and 0x84 fails.
            for (int shift = 0; shift < 32; shift += 8) {
                const int difference =
                    static_cast<int>((a >> shift) & 0xff) - static_cast<int>((e >> shift) & 0xff);
                if (std::abs(difference) > tolerance) {
                    // Reports only the first differing pixel in row order, with both values
                    // printed in hex.
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                       << a << ", the golden image has " << e;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

} // namespace testing_support
