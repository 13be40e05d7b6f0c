/*
 * Tests VertexData, a list of vertices stored as eight numbers each: position, red, green, blue,
 * alpha and texture coordinates, in that order in the expectations. It covers resizing, colour
 * storage with and without premultiplied alpha, switching between the two modes, alpha scaling,
 * copies with and without transforms, index checks, bounds in 2D and projected, and the text form.
 * The helpers copy out all raw numbers or one vertex's eight, so tests compare plain vectors.
 */
#include "render/VertexData.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/Error.h"

namespace {

using engine::VertexData;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;

std::vector<double> values(const VertexData& data) {
    auto raw = data.rawData();
    return {raw.begin(), raw.end()};
}

std::vector<double> vertex(const VertexData& data, int id) {
    // Vertex id starts at raw index id × 8; for example, vertex 3 is numbers 24 to 31.
    auto raw = data.rawData().subspan(static_cast<std::size_t>(id) * 8, 8);
    return {raw.begin(), raw.end()};
}

TEST(VertexData, NewListsAndResizingGiveOpaqueBlackVertices) {
    VertexData data(4);
    ASSERT_EQ(data.rawData().size(), 32u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(vertex(data, v), (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0}));
    // Black vertices count as tinted; after setUniformColor with white they no longer do.
    EXPECT_TRUE(data.tinted());

    for (int v = 0; v < 4; ++v)
        data.setPosition(v, v + 1, v + 2);
    // Growing keeps vertices 0 to 3 and adds opaque black ones after them.
    data.setNumVertices(8);
    ASSERT_EQ(data.numVertices(), 8);
    EXPECT_EQ(vertex(data, 3), (std::vector<double>{4, 5, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(vertex(data, 7), (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0}));

    // Shrinking drops the raw numbers of the removed vertices, leaving 2 × 8.
    data.setNumVertices(2);
    EXPECT_EQ(data.rawData().size(), 16u);
    EXPECT_EQ(data.getPosition(1), Point(2, 3));

    data.setUniformColor(0xffffff);
    EXPECT_FALSE(data.tinted());
    EXPECT_THROW(data.setNumVertices(-1), platform::RangeError);
}

TEST(VertexData, ColoursWithPremultipliedAlpha) {
    VertexData data(1, true);
    data.setColorAndAlpha(0, 0xff8000, 0.5);
    // Each channel is multiplied by the alpha: red 1 × 0.5, green 128/255 × 0.5, blue 0.
    EXPECT_EQ(vertex(data, 0), (std::vector<double>{0, 0, 0.5, 0.5 * (128 / 255.0), 0, 0.5, 0, 0}));
    // getColor divides by the alpha again to give back the colour that was set.
    EXPECT_EQ(data.getColor(0), 0xff8000u);

    // The read-back truncates: 7 / 255 × 0.3 / 0.3 × 255 is 6.999...
    data.setColorAndAlpha(0, 0x070000, 0.3);
    EXPECT_EQ(data.getColor(0), 0x060000u);

    // Alpha 0 is floored so the colour stays recoverable.
    data.setColorAndAlpha(0, 0xff8000, 1.0);
    data.setAlpha(0, 0);
    EXPECT_EQ(data.getAlpha(0), 0.001);
    EXPECT_DOUBLE_EQ(data.rawData()[2], 0.001);
    EXPECT_EQ(data.getColor(0), 0xff8000u);

    // An alpha of 7 is clamped to 1.
    data.setColorAndAlpha(0, 0x123456, 7);
    EXPECT_EQ(data.getAlpha(0), 1.0);
}

TEST(VertexData, ColoursWithoutPremultipliedAlpha) {
    VertexData data(1);
    data.setColor(0, 0xff8000);
    // In straight mode setAlpha stores 0 as given, and the colour keeps its full values.
    data.setAlpha(0, 0);
    EXPECT_EQ(vertex(data, 0), (std::vector<double>{0, 0, 1, 128 / 255.0, 0, 0, 0, 0}));
    EXPECT_EQ(data.getColor(0), 0xff8000u);
    data.setAlpha(0, 1.5);
    // setAlpha does not clamp in straight mode, so 1.5 is kept.
    EXPECT_EQ(data.getAlpha(0), 1.5);
    // setColorAndAlpha clamps in both modes.
    data.setColorAndAlpha(0, 0xff8000, 0);
    EXPECT_EQ(data.getAlpha(0), 0.001);
}

TEST(VertexData, SwitchingTheColourMode) {
    VertexData data(2);
    data.setColorAndAlpha(0, 0xffffff, 0.5);
    data.setColor(1, 0xffffff);
    data.rawData()[1 * 8 + 5] = 0; // a vertex with alpha 0 cannot be divided back

    // Passing false switches only the flag and leaves every number as it was.
    VertexData flipped = data.clone();
    flipped.setPremultipliedAlpha(true, false);
    EXPECT_TRUE(flipped.premultipliedAlpha());
    EXPECT_EQ(values(flipped), values(data));

    data.setPremultipliedAlpha(true);
    // Converting multiplies colour by alpha: white at 0.5 becomes 0.5s, and the vertex with alpha
    // 0 becomes all zero.
    EXPECT_EQ(vertex(data, 0), (std::vector<double>{0, 0, 0.5, 0.5, 0.5, 0.5, 0, 0}));
    EXPECT_EQ(vertex(data, 1), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0}));

    data.rawData()[1 * 8 + 2] = 0.25; // kept as is on the way back
    data.setPremultipliedAlpha(false);
    // Converting back divides by alpha, except for the vertex with alpha 0, whose red stays 0.25.
    EXPECT_EQ(vertex(data, 0), (std::vector<double>{0, 0, 1, 1, 1, 0.5, 0, 0}));
    EXPECT_EQ(vertex(data, 1), (std::vector<double>{0, 0, 0.25, 0, 0, 0, 0, 0}));
}

TEST(VertexData, ScaleAlpha) {
    VertexData straight(3);
    // A count of -1 scales every vertex from the start to the end; 1.0 then 0.5 leave each alpha
    // at 0.5.
    straight.scaleAlpha(0, 1.0, -1);
    straight.scaleAlpha(0, 0.5, -1);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(straight.getAlpha(v), 0.5);
    // Without a count only one vertex is scaled, so only vertex 1 drops to 0.25.
    straight.scaleAlpha(1, 0.5);
    EXPECT_EQ(straight.getAlpha(0), 0.5);
    EXPECT_EQ(straight.getAlpha(1), 0.25);
    EXPECT_EQ(straight.getAlpha(2), 0.5);

    VertexData premultiplied(1, true);
    premultiplied.setColorAndAlpha(0, 0xffffff, 1.0);
    // With premultiplied alpha, scaling the alpha scales the colour channels with it.
    premultiplied.scaleAlpha(0, 0.5);
    EXPECT_EQ(vertex(premultiplied, 0), (std::vector<double>{0, 0, 0.5, 0.5, 0.5, 0.5, 0, 0}));
}

TEST(VertexData, CloneCopyAndAppend) {
    VertexData data(4);
    for (int v = 0; v < 4; ++v) {
        data.setPosition(v, v, 10 * v);
        data.setTexCoords(v, 0.1 * v, 0.2 * v);
    }
    // Copies 2 vertices starting at vertex 1.
    VertexData part = data.clone(1, 2);
    ASSERT_EQ(part.numVertices(), 2);
    EXPECT_EQ(part.rawData().size(), 16u);
    EXPECT_EQ(part.getPosition(0), Point(1, 10));
    EXPECT_EQ(part.getPosition(1), Point(2, 20));
    EXPECT_EQ(values(data.clone()), values(data));
    // A count past the end is cut down to the vertices that remain: 1 from vertex 3.
    EXPECT_EQ(data.clone(3, 100).numVertices(), 1);

    VertexData target(4, true);
    Matrix shift(1, 0, 0, 1, 100, 200);
    // Writes vertices 0 and 1 of data, shifted by 100 and 200, into target vertices 2 and 3.
    // Texture coordinates are copied unchanged and target vertex 0 is left alone.
    data.copyTransformedTo(target, 2, &shift, 0, 2);
    EXPECT_EQ(target.getPosition(2), Point(100, 200));
    EXPECT_EQ(target.getPosition(3), Point(101, 210));
    EXPECT_EQ(target.getTexCoords(3), data.getTexCoords(1));
    EXPECT_EQ(target.getPosition(0), Point(0, 0));

    data.copyTo(target);
    EXPECT_EQ(values(target), values(data));

    VertexData twice = data.clone();
    // Appending a list to itself doubles it, so vertex 5 is a copy of vertex 1.
    twice.append(twice);
    ASSERT_EQ(twice.numVertices(), 8);
    EXPECT_EQ(vertex(twice, 5), vertex(data, 1));
}

TEST(VertexData, IndicesOutsideTheListAreRefused) {
    VertexData data(4);
    VertexData small(2);
    EXPECT_THROW(data.setPosition(4, 0, 0), platform::RangeError);
    EXPECT_THROW(data.getColor(-1), platform::RangeError);
    EXPECT_THROW(data.setAlpha(4, 0.5), platform::RangeError);
    // The start index 5 is past the last vertex, index 3.
    EXPECT_THROW(data.clone(5), platform::RangeError);
    // Three vertices from vertex 3 would reach vertex 5 of a 4-vertex list.
    EXPECT_THROW(data.transformVertex(3, Matrix(), 2), platform::RangeError);
    EXPECT_THROW(data.copyTo(small), platform::RangeError);
    // Writing 2 vertices from target index 1 would reach index 2 of a 2-vertex list.
    EXPECT_THROW(data.copyTo(small, 1, 0, 2), platform::RangeError);
    // Failed copies write nothing into the target.
    EXPECT_EQ(values(small), values(VertexData(2)));
    // A count below 1 transforms nothing, wherever it points.
    data.transformVertex(99, Matrix(), 0);
}

TEST(VertexData, Bounds) {
    VertexData empty(0);
    EXPECT_EQ(empty.getBounds(), Rectangle(0, 0, 0, 0));
    Matrix shift(1, 0, 0, 1, 5, 7);
    // Empty bounds sit at the matrix's translation, with zero size.
    EXPECT_EQ(empty.getBounds(&shift), Rectangle(5, 7, 0, 0));

    VertexData data(3);
    data.setPosition(0, -1, 2);
    data.setPosition(1, 4, -3);
    data.setPosition(2, 0, 0);
    // x runs from -1 to 4 and y from -3 to 2, so both sides are 5.
    EXPECT_EQ(data.getBounds(), Rectangle(-1, -3, 5, 5));
    EXPECT_EQ(data.getBounds(&shift), Rectangle(4, 4, 5, 5));
    Rectangle result(9, 9, 9, 9);
    // Passing an output rectangle fills it and returns it; with one vertex from id 1, the bounds
    // are the point (4, -3).
    Rectangle& returned = data.getBounds(nullptr, 1, 1, result);
    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(result, Rectangle(4, -3, 0, 0));

    data.translateVertex(2, 10, 10);
    Matrix twice(2, 0, 0, 2, 0, 0);
    data.transformVertex(0, twice, 3);
    // After the move and the doubling, the points are (-2, 4), (8, -6) and (20, 20), so x spans -2
    // to 20 and y spans -6 to 20.
    EXPECT_EQ(data.getBounds(), Rectangle(-2, -6, 22, 26));
}

TEST(VertexData, ProjectedBounds) {
    VertexData data(2);
    data.setPosition(0, 0, 0);
    data.setPosition(1, 10, 10);
    // A point in the plane z = 0 projects onto itself; one behind it moves towards the camera's axis.
    Vector3D camera(0, 0, -10);
    EXPECT_EQ(data.getBoundsProjected(nullptr, &camera), Rectangle(0, 0, 10, 10));
    Matrix3D away;
    away.appendTranslation(0, 0, 10);
    // With the camera 10 in front of the plane and the points 10 behind it, sizes scale by 10 /
    // 20, so (10, 10) projects to (5, 5).
    EXPECT_EQ(data.getBoundsProjected(&away, &camera), Rectangle(0, 0, 5, 5));
    EXPECT_EQ(VertexData(0).getBoundsProjected(&away, &camera), Rectangle(0, 0, 0, 0));

    try {
        // A null camera position is refused with an ArgumentError.
        data.getBoundsProjected(&away, nullptr);
        ADD_FAILURE();
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "camPos must not be null");
    }
}

TEST(VertexData, TextForm) {
    VertexData data(2);
    data.setPosition(0, 1.25, -2);
    data.setColorAndAlpha(0, 0x0a0b0c, 0.5);
    data.setTexCoords(1, 0.5, 1);
    // Positions print with one decimal (1.25 shows as 1.3), the colour in hex without leading
    // zeros, alpha with two decimals and texture coordinates with four.
    EXPECT_EQ(data.toString(), "[VertexData \n"
                               "  [Vertex 0: x=1.3, y=-2.0, rgb=a0b0c, a=0.50, u=0.0000, v=0.0000],\n"
                               "  [Vertex 1: x=0.0, y=0.0, rgb=0, a=1.00, u=0.5000, v=1.0000]\n"
                               "]");
}

} // namespace
