/*
 * Tests Image built on FakeTexture and SubTexture: its size taken from a texture's frame, the
 * vertex positions and texture coordinates it copies into a batch, bounds under pivot, negative
 * scale and rotation, texture swaps, and refusal messages. Refusals are compared by message
 * through argumentErrorOf.
 */
#include "scene/Image.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "render/SubTexture.h"
#include "render/VertexData.h"
#include "scene/Sprite.h"
#include "scene/Utils.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::Image;
using engine::SubTexture;
using engine::VertexData;
using platform::make;
using platform::Point;
using platform::Rectangle;
using testing_support::FakeTexture;

using testing_support::argumentErrorOf;

TEST(Image, TakesItsSizeFromTheFrameAndDrawsTheTrimmedImage) {
    // An 80 × 60 region trimmed out of a 100 × 70 image.
    auto atlas = make<FakeTexture>(200, 100);
    // The region sits at (100, 0), is 80 × 60 in a 200 × 100 atlas, and has the frame (-10, -5,
    // 100, 70), so the image reports the frame's 100 × 70. Vertex 0 is moved in by the frame
    // offset to (10, 5), and vertex 3 lands at (10 + 80, 5 + 60). Texture coordinates become
    // 100/200 = 0.5 and (100 + 80)/200 = 0.9 across, and 60/100 = 0.6 down.
    auto region = make<SubTexture>(atlas, Rectangle(100, 0, 80, 60), false, Rectangle(-10, -5, 100, 70));
    auto image = make<Image>(region);
    EXPECT_EQ(image->width(), 100.0);
    EXPECT_EQ(image->height(), 70.0);
    EXPECT_EQ(image->getBounds(image.get()), Rectangle(0, 0, 100, 70));

    VertexData batch(4);
    image->copyVertexDataTo(batch);
    EXPECT_EQ(batch.getPosition(0), Point(10, 5));
    EXPECT_EQ(batch.getPosition(3), Point(90, 65));
    EXPECT_EQ(batch.getTexCoords(0), Point(0.5, 0));
    EXPECT_EQ(batch.getTexCoords(3), Point(0.9, 0.6));
    // The image's own vertices stay untouched.
    EXPECT_EQ(image->getTexCoords(3), Point(1, 1));

    // A later change of the texture coordinates reaches the batch again, mapped.
    image->setTexCoordsTo(3, 0.5, 0.5);
    image->copyVertexDataTo(batch);
    EXPECT_EQ(batch.getTexCoords(3), Point(0.7, 0.3));
}

TEST(Image, BoundsFollowPivotsAndTransformations) {
    auto sprite = make<engine::Sprite>();
    auto image = make<Image>(make<FakeTexture>(100, 50));
    sprite->addChild(image);
    image->setX(10);
    image->setY(20);
    image->setPivotX(5);
    image->setPivotY(5);
    image->setScaleX(-2);
    // Local x runs 0..100. Minus pivot 5 gives -5..95, scale -2 gives 10..-190, and adding x 10
    // gives -180..20, so width is 200. Local y 0..50 minus 5 plus 20 gives 15..65.
    EXPECT_EQ(image->getBounds(sprite.get()), Rectangle(-180, 15, 200, 50));

    image->setScaleX(1);
    // A quarter turn maps (x, y) to (-y, x). Local y -5..45 becomes x -45..5, which plus 10 is
    // -35..15. Local x -5..95 becomes y -5..95, which plus 20 is 15..115.
    image->setRotation(engine::PI / 2);
    const Rectangle turned = image->getBounds(sprite.get());
    EXPECT_NEAR(turned.x, 10 + 5 - 50, 1e-9);
    EXPECT_NEAR(turned.y, 20 - 5, 1e-9);
    EXPECT_NEAR(turned.width, 50, 1e-9);
    EXPECT_NEAR(turned.height, 100, 1e-9);
}

TEST(Image, TextureSwapsKeepTheSizeUntilReadjusted) {
    // The color, the alpha and vertex 0's alpha set here let the swap show that the color
    // survives, while the premultiplied flag follows the new texture.
    auto image = make<Image>(make<FakeTexture>(32, 32, 1.0, true));
    image->setColor(0x804020);
    image->setAlpha(0.5);
    image->setVertexAlpha(0, 0.5);
    auto straight = make<FakeTexture>(64, 16, 1.0, false);

    image->setTexture(straight);
    EXPECT_EQ(image->texture(), straight.get());
    EXPECT_FALSE(image->premultipliedAlpha());
    EXPECT_EQ(image->getVertexColor(0), 0x804020u);
    EXPECT_EQ(image->width(), 32.0);

    // The width stays 32 after the swap. Only readjustSize takes the new texture's 64 × 16.
    image->readjustSize();
    EXPECT_EQ(image->getBounds(image.get()), Rectangle(0, 0, 64, 16));
    // A refused null texture leaves the previous texture in place.
    EXPECT_EQ(argumentErrorOf([&] { image->setTexture(nullptr); }), "Texture cannot be null");
    EXPECT_EQ(image->texture(), straight.get());
}

TEST(Image, RefusesBadInputByName) {
    EXPECT_EQ(argumentErrorOf([] { make<Image>(nullptr); }), "Texture cannot be null");
    auto image = make<Image>(make<FakeTexture>(8, 8));
    EXPECT_EQ(image->smoothing(), "bilinear");
    EXPECT_EQ(argumentErrorOf([&] { image->setSmoothing("linear"); }), "Invalid smoothing mode: linear");
    image->setSmoothing("none");
    EXPECT_EQ(image->smoothing(), "none");
    // A texture without area cannot make a quad.
    EXPECT_EQ(argumentErrorOf([] { make<Image>(make<FakeTexture>(0, 8)); }),
              "Invalid size: width and height must not be zero");
}

} // namespace
