#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace assetgen {

struct LaunchImage {
    // The name the shell knows the picture by.
    std::string_view asset;
    // The file the generator writes.
    std::string_view file;
    // The stage the picture stands in front of, in points.
    int pointWidth;
    int pointHeight;
    // The device screen it covers, in pixels.
    int pixelWidth;
    int pixelHeight;
};

// One per screen shape that shows a launch image: 2/3 (640 x 960), 3/4 at twice and at four
// times the stage (768 x 1024, 1536 x 2048) and 16/9 (640 x 1136). The 16/10 and 3/5 shapes
// start without one.
inline constexpr std::array<LaunchImage, 4> kLaunchImages{{
    {"Default_2x_png", "Default_2x.png", 320, 480, 640, 960},
    {"Default~ipad_png", "Default~ipad.png", 384, 512, 768, 1024},
    {"Default-568h_2x_png", "Default-568h_2x.png", 320, 568, 640, 1136},
    {"Default_2x~ipad_png", "Default_2x~ipad.png", 384, 512, 1536, 2048},
}};

// Where the lettering's typeface is read from: the file the build found, else where the
// distribution's package installs it.
#ifdef ASSETGEN_FONT_FILE
inline constexpr std::string_view kTitleFontPath = ASSETGEN_FONT_FILE;
#else
inline constexpr std::string_view kTitleFontPath = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";
#endif

// The picture as PNG bytes (opaque RGB), its name lettered in the typeface of fontFile. Throws
// std::runtime_error naming the file when the typeface cannot be read, or when the picture
// cannot be drawn.
[[nodiscard]] std::vector<std::uint8_t>
renderLaunchImage(const LaunchImage& image, const std::filesystem::path& fontFile = kTitleFontPath);

// Writes every picture of kLaunchImages into outDir, creating it when missing. Throws
// std::runtime_error naming the file when one cannot be written.
void writeLaunchImages(const std::filesystem::path& outDir,
                       const std::filesystem::path& fontFile = kTitleFontPath);

} // namespace assetgen
