/*
 * Tests how a sub-texture maps texture coordinates from its own region into its parent's space.
 * This covers plain and rotated regions and chains of sub-textures down to the root. It also
 * covers how coordinates are rewritten in a list at an offset, stride and count, how a frame moves
 * quad positions onto the trimmed image, and that disposing reaches the parent only when the
 * sub-texture owns it. The helpers run single points through adjustTexCoords and build quad vertex
 * data whose texture coordinates span the unit square.
 */
#include "render/SubTexture.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "render/VertexData.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::SubTexture;
using engine::VertexData;
using platform::make;
using platform::Point;
using platform::Rectangle;
using testing_support::FakeTexture;

// Wraps one (u, v) pair in a list, runs it through adjustTexCoords and reads the pair back, so a
// single corner can be checked.
Point mapped(const engine::Texture& texture, double u, double v) {
    std::vector<double> coords{u, v};
    texture.adjustTexCoords(coords);
    return {coords[0], coords[1]};
}

// The tolerance covers matrix products that miss exact fractions such as 0.5 in the last bits.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

TEST(SubTexture, MapsCornersOfPlainAndRotatedRegions) {
    auto parent = make<FakeTexture>(64, 32);
    struct Case {
        bool rotated;
        double width, height;
        Point corners[4]; // images of (0, 0), (1, 0), (0, 1), (1, 1)
    };
    // Region (32, 0, 32, 16) on a 64 × 32 parent: plain, u 0..1 becomes 0.5..1 and v 0..1 becomes
    // 0..0.5; rotated, the size reads 16 × 32 and the corners are permuted over the same area.
    const Case cases[] = {
        {false, 32, 16, {{0.5, 0}, {1, 0}, {0.5, 0.5}, {1, 0.5}}},
        // Turned: the image's top-left corner is the region's top-right one.
        {true, 16, 32, {{1, 0}, {1, 0.5}, {0.5, 0}, {0.5, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotated ? "rotated" : "plain");
        auto sub = make<SubTexture>(parent, Rectangle(32, 0, 32, 16), false, std::nullopt, c.rotated);
        EXPECT_EQ(sub->width(), c.width);
        EXPECT_EQ(sub->height(), c.height);
        const Point uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
            expectNear(mapped(*sub, uv[i].x, uv[i].y), c.corners[i]);
        // Both cases expect the same clipping, the region as a fraction of the parent, so rotation
        // does not enter it.
        const Rectangle clip = sub->clipping();
        expectNear(clip.topLeft(), {0.5, 0});
        expectNear({clip.width, clip.height}, {0.5, 0.5});
    }
}

TEST(SubTexture, ChainsMapThroughEveryLevelToTheRoot) {
    auto root = make<FakeTexture>(100, 100, 2.0);
    auto half = make<SubTexture>(root, Rectangle(0, 0, 50, 50));
    auto quarter = make<SubTexture>(half, Rectangle(25, 25, 25, 25));
    // The quarter covers 25..50 of the half, which covers 0..50 of the 100-wide root: (0, 0) goes
    // to 0.5 of the half, then 0.5 × 0.5 = 0.25 of the root, and (1, 1) goes to 0.5.
    expectNear(mapped(*quarter, 0, 0), {0.25, 0.25});
    expectNear(mapped(*quarter, 1, 1), {0.5, 0.5});
    // Only the own matrix counts for the clipping.
    EXPECT_EQ(quarter->clipping(), Rectangle(0.5, 0.5, 0.5, 0.5));
    // The scale is the root's 2.0, so a 25-point-wide region is 50 native pixels wide.
    EXPECT_EQ(quarter->scale(), 2.0);
    EXPECT_EQ(quarter->nativeWidth(), 50.0);

    // Without a region the sub-texture covers the whole parent and its matrix is the identity.
    auto whole = make<SubTexture>(root);
    EXPECT_EQ(whole->region(), Rectangle(0, 0, 100, 100));
    EXPECT_EQ(whole->transformationMatrix(), platform::Matrix());
}

TEST(SubTexture, TexCoordsWithStrideAndCount) {
    auto sub = make<SubTexture>(make<FakeTexture>(10, 10), Rectangle(5, 0, 5, 10));
    // Pairs at 1 and 4 (stride 1); index 0 and 3 are other values and stay.
    std::vector<double> coords{-1, 1, 1, -1, 0, 0};
    // The region is the right half of a 10 × 10 parent, so u becomes 0.5 + 0.5u and v stays; the
    // pair (1, 1) at index 1 maps onto itself and only (0, 0) at index 4 visibly changes.
    sub->adjustTexCoords(coords, 1, 1);
    EXPECT_EQ(coords, (std::vector<double>{-1, 1, 1, -1, 0.5, 0}));

    std::vector<double> counted{0, 0, 0, 0};
    // A count of 1 rewrites only the first pair; the second stays at (0, 0).
    sub->adjustTexCoords(counted, 0, 0, 1);
    EXPECT_EQ(counted, (std::vector<double>{0.5, 0, 0, 0}));

    // Pairs past the end are refused before anything changes.
    std::vector<double> shortList{0, 0, 0};
    EXPECT_THROW(sub->adjustTexCoords(shortList, 0, 0, 2), platform::RangeError);
    // A negative offset is refused the same way.
    EXPECT_THROW(sub->adjustTexCoords(shortList, -2, 0, 1), platform::RangeError);
    EXPECT_EQ(shortList, (std::vector<double>{0, 0, 0}));
}

// Sets vertices 1 to 3 to the other corners of a width × height quad with matching unit-square
// texture coordinates; vertex 0 and any later vertices are not set here.
VertexData quad(double width, double height, int vertices = 4) {
    VertexData data(vertices);
    data.setPosition(1, width, 0);
    data.setPosition(2, 0, height);
    data.setPosition(3, width, height);
    data.setTexCoords(1, 1, 0);
    data.setTexCoords(2, 0, 1);
    data.setTexCoords(3, 1, 1);
    return data;
}

TEST(SubTexture, FrameMovesTheQuadOntoTheTrimmedImage) {
    auto parent = make<FakeTexture>(32, 28);
    // The 16 × 14 image sits at (2, 3) inside a 20 × 20 frame, so the quad's corners move to x
    // 2..18 and y 3..17.
    auto sub = make<SubTexture>(parent, Rectangle(16, 14, 16, 14), false, Rectangle(-2, -3, 20, 20));
    VertexData data = quad(20, 20);
    sub->adjustVertexData(data, 0, 4);
    EXPECT_EQ(data.getPosition(0), Point(2, 3));
    EXPECT_EQ(data.getPosition(1), Point(18, 3));
    EXPECT_EQ(data.getPosition(2), Point(2, 17));
    EXPECT_EQ(data.getPosition(3), Point(18, 17));
    // The region is the parent's lower-right quarter, so texture coordinates run from 0.5 to 1.
    EXPECT_EQ(data.getTexCoords(0), Point(0.5, 0.5));
    EXPECT_EQ(data.getTexCoords(3), Point(1, 1));

    VertexData six = quad(20, 20, 6);
    EXPECT_THROW(
        {
            try {
                sub->adjustVertexData(six, 0, 6);
            } catch (const platform::ArgumentError& e) {
                EXPECT_STREQ(e.what(), "Textures with a frame can only be used on quads");
                throw;
            }
        },
        platform::ArgumentError);

    // Without a frame any vertex count is accepted and positions are left alone; vertex 5, which
    // quad never sets, ends at the region's corner (0.5, 0.5).
    auto unframed = make<SubTexture>(parent, Rectangle(16, 14, 16, 14));
    VertexData six2 = quad(20, 20, 6);
    unframed->adjustVertexData(six2, 0, 6);
    EXPECT_EQ(six2.getTexCoords(5), Point(0.5, 0.5));
    EXPECT_EQ(six2.getPosition(3), Point(20, 20));
}

TEST(SubTexture, DisposesItsParentOnlyWhenItOwnsIt) {
    auto parent = make<FakeTexture>(8, 8);
    make<SubTexture>(parent)->dispose();
    EXPECT_EQ(parent->disposeCount, 0);
    // The third argument passes ownership, so only this dispose reaches the parent.
    make<SubTexture>(parent, std::nullopt, true)->dispose();
    EXPECT_EQ(parent->disposeCount, 1);
}

} // namespace
