/*
 * Renders each entry of kLaunchImages to PNG bytes, decodes them, and checks pixel size, opacity
 * and rough colour layout. It also checks that the two tablet sizes match when sampled at the same
 * relative points, and that writing the set twice gives byte-identical files. An unreadable title
 * font and an output folder that cannot be made must raise runtime_errors naming the path. byAsset
 * finds an entry by asset name, and at samples a colour at a fraction of the width and height.
 */
#include "tools/assetgen/LaunchImages.h"

#include "platform/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using assetgen::kLaunchImages;
using assetgen::LaunchImage;
using platform::BitmapData;
using platform::PngCodec;
using platform::Ref;

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// Fractions become pixel coordinates by truncation, clamped to the last pixel so 1.0 stays inside;
// red, green and blue come from bits 16-23, 8-15 and 0-7 of the pixel value.
Rgb at(const BitmapData& bitmap, double fx, double fy) {
    int x = std::min(bitmap.width() - 1, static_cast<int>(fx * bitmap.width()));
    int y = std::min(bitmap.height() - 1, static_cast<int>(fy * bitmap.height()));
    std::uint32_t p = bitmap.getPixel(x, y);
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
}

const LaunchImage& byAsset(std::string_view asset) {
    for (const LaunchImage& image : kLaunchImages)
        if (image.asset == asset) return image;
    // An asset name missing from the table surfaces as an uncaught exception, which fails the
    // calling test.
    throw std::out_of_range(std::string(asset));
}

TEST(LaunchImages, CoverTheFourScreensAtTheirPixelSizes) {
    struct Case {
        std::string_view asset;
        int stageWidth, stageHeight, pixelWidth, pixelHeight;
    };
    // Pixel sides are the point sides times 2, except for the large tablet picture, which is 4
    // times 384 x 512.
    const Case cases[] = {
        {"Default_2x_png", 320, 480, 640, 960},
        {"Default~ipad_png", 384, 512, 768, 1024},
        {"Default-568h_2x_png", 320, 568, 640, 1136},
        {"Default_2x~ipad_png", 384, 512, 1536, 2048},
    };
    // The count check keeps a new table entry from going untested.
    ASSERT_EQ(kLaunchImages.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asset));
        const LaunchImage& image = byAsset(c.asset);
        EXPECT_EQ(image.pointWidth, c.stageWidth);
        EXPECT_EQ(image.pointHeight, c.stageHeight);
        Ref<BitmapData> bitmap = PngCodec::decode(assetgen::renderLaunchImage(image));
        EXPECT_EQ(bitmap->width(), c.pixelWidth);
        EXPECT_EQ(bitmap->height(), c.pixelHeight);
        EXPECT_FALSE(bitmap->transparent());

        // Sky above, warm haze below, the white name across the upper third.
        Rgb top = at(*bitmap, 0.5, 0.01);
        Rgb bottom = at(*bitmap, 0.5, 0.99);
        EXPECT_GT(top.b, top.r);
        EXPECT_GT(bottom.r, bottom.b);
        int white = 0;
        // The probe row lies 20 points above 36% of the stage height, converted to pixels: for 480
        // points at 960 pixels that is 152.8 points, row 305. More than an eighth of that row, 80
        // of 640 pixels, must be pure white.
        int row = static_cast<int>((0.36 * c.stageHeight - 20.0) / c.stageHeight * c.pixelHeight);
        for (int x = 0; x < bitmap->width(); ++x)
            if ((bitmap->getPixel(x, row) & 0xFFFFFF) == 0xFFFFFF) ++white;
        EXPECT_GT(white, bitmap->width() / 8);
    }
}

TEST(LaunchImages, BothTabletSizesShowTheSamePicture) {
    Ref<BitmapData> small = PngCodec::decode(assetgen::renderLaunchImage(byAsset("Default~ipad_png")));
    Ref<BitmapData> large = PngCodec::decode(assetgen::renderLaunchImage(byAsset("Default_2x~ipad_png")));
    // Probed at the centre of 2 x 2 pixel cells of the large picture, away from edges that
    // anti-aliasing resolves differently.
    int differing = 0, probes = 0;
    // Probes every 16th pixel of the small picture, starting at 8. At 768 x 1024 that makes 48 by
    // 64, or 3072 probes, of which fewer than 61 may differ by more than 24 in any channel.
    for (int y = 8; y < small->height(); y += 16) {
        for (int x = 8; x < small->width(); x += 16) {
            Rgb a = at(*small, (x + 0.5) / small->width(), (y + 0.5) / small->height());
            Rgb b = at(*large, (x + 0.5) / small->width(), (y + 0.5) / small->height());
            ++probes;
            if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24) ++differing;
        }
    }
    EXPECT_LT(differing, probes / 50) << differing << " of " << probes << " probes differ";
}

TEST(LaunchImages, WrittenTwiceTheFilesAreIdentical) {
    fs::path dir = fs::temp_directory_path() / ("zolvane-launch-" + std::to_string(getpid()));
    assetgen::writeLaunchImages(dir / "a");
    assetgen::writeLaunchImages(dir / "b");
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const LaunchImage& image : kLaunchImages) {
        std::vector<char> first = read(dir / "a" / image.file);
        // A file that failed to open reads as empty, and two empty reads would compare equal, so
        // emptiness is checked first.
        EXPECT_FALSE(first.empty()) << image.file;
        EXPECT_EQ(first, read(dir / "b" / image.file)) << image.file;
    }
    fs::remove_all(dir);
}

TEST(LaunchImages, AnUnreadableTypefaceIsReportedByName) {
    fs::path notAFont =
        fs::temp_directory_path() / ("zolvane-not-a-font-" + std::to_string(getpid()) + ".otf");
    std::ofstream(notAFont) << "no outlines in here";
    // Two different failures, a file holding no font data and a path in a folder that does not
    // exist, must give the same message naming the path.
    for (const fs::path& font : {notAFont, notAFont.parent_path() / "missing" / "font.otf"}) {
        try {
            (void)assetgen::renderLaunchImage(kLaunchImages[0], font);
            ADD_FAILURE() << "drew with " << font;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot read the title font " + font.string());
        }
    }
    fs::remove(notAFont);
}

TEST(LaunchImages, AFolderThatCannotBeMadeIsReportedByName) {
    fs::path file = fs::temp_directory_path() / ("zolvane-launch-blocker-" + std::to_string(getpid()));
    // A regular file standing where a parent folder would go makes the folder creation fail.
    std::ofstream(file) << "a file where the folder should go";
    try {
        assetgen::writeLaunchImages(file / "launch");
        ADD_FAILURE() << "writing under a file succeeded";
    } catch (const std::runtime_error& error) {
        // The message must contain the full folder path that was asked for, not only the blocking
        // file.
        EXPECT_NE(std::string(error.what()).find((file / "launch").string()), std::string::npos)
            << error.what();
    }
    fs::remove(file);
}

} // namespace
