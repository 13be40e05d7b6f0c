#include "tools/assetgen/Assets.h"

#include "platform/PngCodec.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::BitmapData;
using platform::PngCodec;

// Every name the game asks of its atlases, written out here rather than taken from the
// generator, so that a picture dropped from the generator is caught.
std::set<std::string> gameNames() {
    std::set<std::string> names{"btn_back",          "btn_quelm",        "btn_sound_on", "btn_sound_off",
                                "btn_authors",       "btn_leaderboards", "btn_fb",       "btn_twitter",
                                "btn_authors_small", "btn_achievements", "btn_rate",     "bird_red_idle_0"};
    for (int i = 1; i <= 20; ++i)
        names.insert("bg_" + std::to_string(i));
    for (std::string face : {"top", "left", "right"}) {
        names.insert("p_" + face);
        names.insert("p_" + face + "_m");
        for (std::string icon : {"rev_", "wait_", "slow_", "fast_", "expand_"}) {
            names.insert(icon + face);
            names.insert(icon + face + "_2");
        }
        names.insert("red_" + face);
        names.insert("blue_" + face);
    }
    for (int i = 1; i <= 9; ++i)
        names.insert("decor_" + std::to_string(i));
    for (int i = 1; i <= 3; ++i)
        names.insert("decor_found_full_" + std::to_string(i));
    for (int i = 1; i <= 11; ++i)
        names.insert("decor_big_" + std::to_string(i));
    for (int i = 1; i <= 7; ++i)
        names.insert("decor_m_" + std::to_string(i));
    return names;
}

std::set<std::string> interfaceNames() {
    return {"romb_big",           "romb_small",         "rate_window", "logo",
            "Zolvane_tutorial_4", "Zolvane_tutorial_5", "close@2x",    "validate@2x"};
}

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    // Size in points as the texture atlas reads it: the frame when there is one.
    double pointWidth = 0, pointHeight = 0;
};

struct LoadedAtlas {
    std::map<std::string, Region> regions;
    platform::Ref<BitmapData> image;
    int scale = 1;

    uint32_t alphaAt(const std::string& name, double px, double py) const {
        const Region& r = regions.at(name);
        return image->getPixel32(r.x + int(px * scale), r.y + int(py * scale)) >> 24;
    }
};

LoadedAtlas load(const fs::path& directory, const std::string& stem, int scale) {
    LoadedAtlas atlas;
    atlas.scale = scale;
    pugi::xml_document xml;
    pugi::xml_parse_result parsed = xml.load_file((directory / (stem + ".xml")).c_str());
    EXPECT_TRUE(parsed) << stem << ".xml: " << parsed.description();
    EXPECT_EQ(std::string(xml.document_element().attribute("imagePath").value()), stem + ".png");
    for (pugi::xml_node node : xml.document_element().children("SubTexture")) {
        Region r{node.attribute("x").as_int(), node.attribute("y").as_int(), node.attribute("width").as_int(),
                 node.attribute("height").as_int()};
        bool framed = node.attribute("frameWidth");
        r.pointWidth = (framed ? node.attribute("frameWidth").as_double() : r.width) / scale;
        r.pointHeight = (framed ? node.attribute("frameHeight").as_double() : r.height) / scale;
        EXPECT_TRUE(atlas.regions.emplace(node.attribute("name").value(), r).second)
            << "twice: " << node.attribute("name").value();
    }
    atlas.image = PngCodec::decodeFile((directory / (stem + ".png")).string());
    return atlas;
}

std::string suffix(int scale) {
    return scale == 1 ? "" : scale == 2 ? "-hd" : "-ipadhd";
}

// The relative luminance of an sRGB colour (0xRRGGBB), as the accessibility guidelines define it.
double luminance(uint32_t rgb) {
    auto linear = [](uint32_t byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AtlasAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sDirectory = fs::temp_directory_path() / ("zolvane-assets-" + std::to_string(::getpid()));
        assetgen::Assets::writeAtlases(sDirectory.string());
        for (std::string stem : {"atlas", "atlasiface"})
            for (int scale : {1, 2, 4})
                sAtlases[stem][scale] = load(sDirectory, stem + suffix(scale), scale);
    }
    static void TearDownTestSuite() {
        sAtlases.clear();
        fs::remove_all(sDirectory);
    }

    static inline fs::path sDirectory;
    static inline std::map<std::string, std::map<int, LoadedAtlas>> sAtlases;
};

TEST_F(AtlasAssets, EveryNameTheGameAsksForIsThereAtEveryScaleWithOneSizeInPoints) {
    for (auto& [stem, names] : {std::pair{std::string("atlas"), gameNames()},
                                std::pair{std::string("atlasiface"), interfaceNames()}}) {
        const LoadedAtlas& base = sAtlases[stem][1];
        for (int scale : {1, 2, 4}) {
            const LoadedAtlas& atlas = sAtlases[stem][scale];
            SCOPED_TRACE(stem + suffix(scale));
            for (const std::string& name : names)
                EXPECT_TRUE(atlas.regions.count(name)) << "missing " << name;
            ASSERT_EQ(atlas.regions.size(), base.regions.size());
            for (const auto& [name, region] : atlas.regions) {
                ASSERT_TRUE(base.regions.count(name)) << name;
                EXPECT_EQ(region.pointWidth, base.regions.at(name).pointWidth) << name;
                EXPECT_EQ(region.pointHeight, base.regions.at(name).pointHeight) << name;
                // The stored pixels cover the picture and no more than one pixel beyond it.
                EXPECT_GE(region.width, region.pointWidth * scale) << name;
                EXPECT_LT(region.width, region.pointWidth * scale + 1) << name;
                EXPECT_GE(region.height, region.pointHeight * scale) << name;
                EXPECT_LT(region.height, region.pointHeight * scale + 1) << name;
            }
        }
    }
}

TEST_F(AtlasAssets, ImagesStayWithinTheirLimitAndRegionsKeepAMarginApart) {
    for (auto& [stem, byScale] : sAtlases) {
        for (auto& [scale, atlas] : byScale) {
            SCOPED_TRACE(stem + suffix(scale));
            int w = atlas.image->width(), h = atlas.image->height();
            EXPECT_LE(w, 2048 * scale / 4);
            EXPECT_LE(h, 2048 * scale / 4);
            EXPECT_EQ(w & (w - 1), 0);
            EXPECT_EQ(h & (h - 1), 0);
            std::vector<std::pair<std::string, Region>> list(atlas.regions.begin(), atlas.regions.end());
            for (size_t i = 0; i < list.size(); ++i) {
                const Region& a = list[i].second;
                EXPECT_GE(a.x, scale);
                EXPECT_GE(a.y, scale);
                EXPECT_LE(a.x + a.width + scale, w) << list[i].first;
                EXPECT_LE(a.y + a.height + scale, h) << list[i].first;
                for (size_t j = i + 1; j < list.size(); ++j) {
                    const Region& b = list[j].second;
                    // At least one point of margin around each region: two between neighbours.
                    int gap = 2 * scale;
                    bool apart = a.x + a.width + gap <= b.x || b.x + b.width + gap <= a.x ||
                                 a.y + a.height + gap <= b.y || b.y + b.height + gap <= a.y;
                    EXPECT_TRUE(apart) << list[i].first << " and " << list[j].first << " touch";
                }
            }
        }
    }
}

TEST_F(AtlasAssets, MarginsRepeatTheEdgePixels) {
    for (int scale : {1, 2, 4}) {
        const LoadedAtlas& atlas = sAtlases["atlas"][scale];
        for (std::string name : {"bg_1", "bg_19", "p_top"}) {
            const Region& r = atlas.regions.at(name);
            for (int y = r.y; y < r.y + r.height; y += std::max(1, r.height / 7)) {
                EXPECT_EQ(atlas.image->getPixel32(r.x - 1, y), atlas.image->getPixel32(r.x, y))
                    << name << " row " << y;
                EXPECT_EQ(atlas.image->getPixel32(r.x + r.width, y),
                          atlas.image->getPixel32(r.x + r.width - 1, y))
                    << name;
            }
            EXPECT_EQ(atlas.image->getPixel32(r.x + r.width / 2, r.y - 1),
                      atlas.image->getPixel32(r.x + r.width / 2, r.y))
                << name;
        }
    }
}

TEST_F(AtlasAssets, TilesHaveTheGridsShapeCentredInTheirBox) {
    struct Case {
        const char* name;
        double width, height;
        // A point inside the stone and one outside it, in points from the box's corner.
        double inX, inY, outX, outY;
    };
    const Case cases[] = {
        {"p_top", 55, 32, 27.5, 16, 3, 3},   {"p_top_m", 55, 32, 52, 16, 52, 3},
        {"p_left", 27.5, 48, 2, 10, 25, 4},  {"p_left_m", 27.5, 48, 25, 40, 3, 45},
        {"p_right", 27.5, 48, 25, 10, 2, 4}, {"p_right_m", 27.5, 48, 3, 40, 25, 45},
    };
    for (int scale : {1, 2, 4}) {
        const LoadedAtlas& atlas = sAtlases["atlas"][scale];
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            const Region& r = atlas.regions.at(c.name);
            EXPECT_EQ(r.pointWidth, c.width);
            EXPECT_EQ(r.pointHeight, c.height);
            EXPECT_EQ(atlas.alphaAt(c.name, c.inX, c.inY), 0xFFu);
            EXPECT_EQ(atlas.alphaAt(c.name, c.outX, c.outY), 0u);
        }
    }
}

TEST_F(AtlasAssets, TheBirdStandsOnItsFeetAndItsFramesRunInNameOrder) {
    const LoadedAtlas& atlas = sAtlases["atlas"][4];
    std::vector<std::string> idle, fly;
    for (const auto& [name, region] : atlas.regions) {
        if (name.rfind("bird_red_idle", 0) == 0) idle.push_back(name);
        if (name.rfind("bird_red_fly", 0) == 0) fly.push_back(name);
    }
    EXPECT_GE(idle.size(), 3u);
    EXPECT_GE(fly.size(), 2u);
    // The atlas hands frames out sorted by text: "_10" would come before "_2".
    for (const auto* frames : {&idle, &fly})
        for (size_t i = 0; i < frames->size(); ++i)
            EXPECT_EQ((*frames)[i].back(), char('0' + i)) << (*frames)[i];
    for (const std::string& name : idle) {
        SCOPED_TRACE(name);
        // Something at the feet (9, 16), nothing below them.
        bool feet = false;
        for (double x = 7; x <= 11; x += 0.25)
            feet = feet || atlas.alphaAt(name, x, 15.75) > 0x80;
        EXPECT_TRUE(feet);
        const Region& r = atlas.regions.at(name);
        for (int y = 17 * 4; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                ASSERT_EQ(atlas.alphaAt(name, x / 4.0, y / 4.0), 0u) << x << "," << y;
    }
}

TEST_F(AtlasAssets, DecorationsStandOnTheirPins) {
    const LoadedAtlas& atlas = sAtlases["atlas"][2];
    for (const auto& [name, r] : atlas.regions) {
        if (name.rfind("decor_", 0) != 0) continue;
        SCOPED_TRACE(name);
        double w = r.pointWidth, h = r.pointHeight;
        if (name.rfind("decor_found_full_", 0) == 0) {
            // A block whose top tile is centred 16 below the picture's top.
            EXPECT_EQ(w, 55);
            EXPECT_EQ(atlas.alphaAt(name, 27.5, 16), 0xFFu);
            EXPECT_EQ(atlas.alphaAt(name, 2, 2), 0u);
        } else if (name.rfind("decor_big_", 0) == 0 || name.rfind("decor_m_", 0) == 0) {
            // Its own ground tile centred 16 above the bottom: solid there, empty at its corners.
            EXPECT_EQ(atlas.alphaAt(name, w / 2, h - 16), 0xFFu);
            EXPECT_EQ(atlas.alphaAt(name, w / 2, h - 1.5), 0xFFu);
            EXPECT_EQ(atlas.alphaAt(name, 1, h - 1), 0u);
        } else {
            // A plant whose foot is 16 above the bottom and whose top centre is a perch.
            EXPECT_GT(atlas.alphaAt(name, w / 2, h - 17), 0u);
            bool perch = false;
            for (double y = 0; y < 2; y += 0.5)
                perch = perch || atlas.alphaAt(name, w / 2, y) > 0x80;
            EXPECT_TRUE(perch);
        }
    }
}

// The toolbar's hint ("tap to step", "do not stray from the path") and its labels are written in
// one light yellow and lie, on the phone and tablet shapes, between 78 % and 92 % of the stage's
// height, over the stretched sky. Each classic sky must carry them at 3 : 1 or better there.
//
// The worst case is taken: the lightest pixel of every pixel row the band touches, at every
// scale, measured as the darker side of the pair. Filtering and the cross-fade between two skies
// mix these colours, and luminance is convex in the mixed sRGB values, so nothing on screen in
// that band is lighter than the lightest pixel mixed into it.
TEST_F(AtlasAssets, TheHintReadsOverEveryClassicSky) {
    constexpr uint32_t kHintColour = 0xfeec9e;
    for (int n = 1; n <= 18; ++n) {
        const std::string name = "bg_" + std::to_string(n);
        double lightest = 0;
        for (int scale : {1, 2, 4}) {
            const LoadedAtlas& atlas = sAtlases["atlas"][scale];
            const Region& r = atlas.regions.at(name);
            for (int y = 0; y < r.height; ++y) {
                if (y + 1 <= 0.78 * r.height || y >= 0.92 * r.height) continue;
                for (int x = 0; x < r.width; ++x)
                    lightest = std::max(lightest, luminance(atlas.image->getPixel(r.x + x, r.y + y)));
            }
        }
        const double ratio = (luminance(kHintColour) + 0.05) / (lightest + 0.05);
        EXPECT_GE(ratio, 3.0) << name;
        RecordProperty(name, std::to_string(ratio));
    }
}

TEST_F(AtlasAssets, GeneratingAgainGivesIdenticalFiles) {
    fs::path again = sDirectory.string() + "-again";
    assetgen::Assets::writeAtlases(again.string());
    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(sDirectory)) {
        EXPECT_EQ(contents(entry.path()), contents(again / entry.path().filename()))
            << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 12u);
    fs::remove_all(again);
}

} // namespace
