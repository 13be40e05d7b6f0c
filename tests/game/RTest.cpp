/*
 * Checks static helpers reached through R: point-in-triangle containment, distance, the choice of
 * atlas files for a content scale factor, how asset names map to file paths, the shared pointers
 * after reset, and the error raised when atlas files are missing. Tests that set an asset
 * directory call R::reset before finishing, so the next test does not inherit it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/R.h"
#include "platform/Error.h"

namespace {

using platform::Point;
using zolvane::R;

// A point on the outline counts as inside, and a NaN coordinate is never inside.
TEST(R, PointInTriangleCountsTheOutlineAndNeedsClockwiseCorners) {
    // Clockwise on the screen (y pointing down): top left, top right, bottom left.
    const Point A(0, 0), B(10, 0), C(0, 10);
    struct Case {
        const char* name;
        Point p;
        bool inside;
    };
    // {5, 5} lies on the edge from B to C, where x + y = 10; {6, 6} lies just past it.
    const Case cases[] = {
        {"inside", {2, 2}, true},
        {"corner A", A, true},
        {"corner B", B, true},
        {"corner C", C, true},
        {"on an edge", {5, 0}, true},
        {"on the long edge", {5, 5}, true},
        {"beyond the long edge", {6, 6}, false},
        {"left of it", {-1, 2}, false},
        {"above it", {3, -0.5}, false},
        {"x not a number", {NAN, 2}, false},
        {"y not a number", {2, NAN}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R::pointInTriangle(A, B, C, c.p), c.inside);
        // Counter-clockwise corners contain nothing, not even themselves.
        EXPECT_FALSE(R::pointInTriangle(A, C, B, c.p));
    }
}

// Compared exactly rather than with a tolerance, the sqrt(2) case included; swapping the two
// points gives the same distance.
TEST(R, DistIsEuclidean) {
    struct Case {
        double x1, y1, x2, y2, expected;
    };
    for (const Case& c : {Case{3, 4, 0, 0, 5}, Case{0, 0, 3, 4, 5}, Case{1, 1, 1, 1, 0},
                          Case{-1, -1, 2, 3, 5}, Case{0, 0, 1, 1, std::sqrt(2.0)}}) {
        EXPECT_EQ(R::dist(c.x1, c.y1, c.x2, c.y2), c.expected);
    }
}

// From the cases: factors 0.5 and 1 pick the plain files at scale 1, 2 and 2.9 the -hd files at
// scale 2, and 3 and 4 the -ipadhd files at scale 4; 2.9 shows the choice does not round up.
TEST(R, AtlasResolutionFollowsTheContentScaleFactor) {
    struct Case {
        double factor;
        const char* image;
        const char* xml;
        const char* ifaceImage;
        const char* ifaceXml;
        double scale;
    };
    const Case cases[] = {
        {0.5, "atlas_png", "atlas_xml", "atlasiface_png", "atlasiface_xml", 1},
        {1, "atlas_png", "atlas_xml", "atlasiface_png", "atlasiface_xml", 1},
        {2, "atlas-hd_png", "atlas-hd_xml", "atlasiface-hd_png", "atlasiface-hd_xml", 2},
        {2.9, "atlas-hd_png", "atlas-hd_xml", "atlasiface-hd_png", "atlasiface-hd_xml", 2},
        {3, "atlas-ipadhd_png", "atlas-ipadhd_xml", "atlasiface-ipadhd_png", "atlasiface-ipadhd_xml", 4},
        {4, "atlas-ipadhd_png", "atlas-ipadhd_xml", "atlasiface-ipadhd_png", "atlasiface-ipadhd_xml", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const R::AtlasSet set = R::atlasSet(c.factor);
        EXPECT_STREQ(set.image, c.image);
        EXPECT_STREQ(set.xml, c.xml);
        EXPECT_STREQ(set.ifaceImage, c.ifaceImage);
        EXPECT_STREQ(set.ifaceXml, c.ifaceXml);
        EXPECT_EQ(set.scale, c.scale);
    }
}

// Only the last underscore becomes the dot, so "Default_2x~ipad_png" keeps its first underscore; a
// space in a name passes through unchanged.
TEST(R, AnAssetIsTheFileOfItsNameWithTheLastUnderscoreAsADot) {
    R::setAssetsDirectory("/assets");
    EXPECT_EQ(R::assetPath(R::atlasXml), "/assets/atlas-hd.xml");
    EXPECT_EQ(R::assetPath(R::fontBebas), "/assets/BebasNeue Bold.otf");
    EXPECT_EQ(R::assetPath("Default_2x~ipad_png"), "/assets/Default_2x~ipad.png");
    // The sounds are synthesised as WAV files.
    EXPECT_EQ(R::assetPath(R::AmbientDarkSound), "/assets/ambient_dark.wav");
    R::reset();
}

// Resetting first clears whatever earlier tests stored, so all four pointers must then be null.
TEST(R, SharedReferencesAreEmptyBeforeTheirOwnersExist) {
    R::reset();
    EXPECT_EQ(R::game, nullptr);
    EXPECT_EQ(R::main, nullptr);
    EXPECT_EQ(R::juggler, nullptr);
    EXPECT_EQ(R::atlas, nullptr);
}

TEST(R, APreparedSetFailsAsOneLoadedAtOnce) {
    // An asset folder without the files: the error is the same whether the worker met it
    // first or not, and it comes before anything needs a GPU context.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "zolvane-r-prepared";
    // Removing and recreating the folder leaves it empty, so the atlas image cannot be found.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const R::AtlasSet set = R::atlasSet(2);
    R::setAssetsDirectory(folder.string());
    // The lambda returns the error message with or without a prepareAtlases call before
    // loadAtlases, so both paths can be compared.
    auto failure = [&](bool prepared) {
        if (prepared) R::prepareAtlases(set);
        try {
            R::loadAtlases(set);
        } catch (const platform::Error& error) {
            return error.message();
        }
        // A sentinel that cannot match the expected message, so a load that throws nothing fails
        // the test.
        return std::string("(no error)");
    };
    const std::string direct = failure(false);
    EXPECT_EQ(direct, "Cannot open PNG file: " + R::assetPath(set.image));
    EXPECT_EQ(failure(true), direct);
    R::reset();
    fs::remove_all(folder);
}

} // namespace
