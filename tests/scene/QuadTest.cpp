/*
 * Checks Quad's size validation, default colour, tint flag and bounds, using an engine::Sprite as
 * the parent in the bounds cases. The tint cases form a table of changes, each applied to a fresh
 * 10x10 quad and compared with the expected tinted() result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/Error.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"

namespace {

using engine::Quad;
using platform::make;
using platform::Rectangle;

TEST(Quad, ShapeAndColour) {
    auto quad = make<Quad>(100, 50);
    // Bounds in the quad's own space start at the origin and span the constructed size.
    EXPECT_EQ(quad->getBounds(quad.get()), Rectangle(0, 0, 100, 50));
    EXPECT_EQ(quad->color(), 0xffffffu);
    EXPECT_FALSE(quad->tinted());
    EXPECT_TRUE(quad->premultipliedAlpha());
    // The two passes make one dimension zero (0x10, then 10x0), and each must throw ArgumentError
    // with the same message.
    for (double width : {0.0, 10.0}) {
        try {
            make<Quad>(width, width == 0 ? 10 : 0);
            FAIL() << "no error";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), "Invalid size: width and height must not be zero");
        }
    }
    // Negative sizes are accepted.
    EXPECT_EQ(make<Quad>(-10, 5)->getBounds(nullptr), Rectangle(-10, 0, 10, 5));
}

TEST(Quad, TintFollowsColoursAndAlpha) {
    struct Case {
        const char* name;
        std::function<void(Quad&)> change;
        bool tinted;
    };
    const Case cases[] = {
        {"coloured", [](Quad& q) { q.setColor(0xff0000); }, true},
        {"white again", [](Quad& q) { q.setColor(0xff0000); q.setColor(0xffffff); }, false},
        {"half alpha", [](Quad& q) { q.setAlpha(0.5); }, true},
        {"alpha back to 1", [](Quad& q) { q.setAlpha(0.5); q.setAlpha(1.0); }, false},
        {"vertex alpha", [](Quad& q) { q.setVertexAlpha(2, 0.5); }, true},
        {"vertex alpha back", [](Quad& q) { q.setVertexAlpha(2, 0.5); q.setVertexAlpha(2, 1.0); }, false},
        {"vertex colour back", [](Quad& q) { q.setVertexColor(1, 0x00ff00); q.setVertexColor(1, 0xffffff); }, false},
        // A translucent quad stays tinted whatever its vertices become, or it would draw opaque.
        {"white vertex while translucent", [](Quad& q) { q.setAlpha(0.5); q.setVertexColor(1, 0xffffff); }, true},
        {"opaque vertex while translucent", [](Quad& q) { q.setAlpha(0.5); q.setVertexAlpha(1, 1.0); }, true},
        {"white colour while translucent", [](Quad& q) { q.setAlpha(0.5); q.setColor(0xffffff); }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a new quad, so earlier changes cannot carry over into it.
        auto quad = make<Quad>(10, 10);
        c.change(*quad);
        EXPECT_EQ(quad->tinted(), c.tinted) << c.name;
    }
    EXPECT_EQ(make<Quad>(10, 10)->getVertexColor(2), 0xffffffu);
}

TEST(Quad, BoundsInTheParent) {
    auto parent = make<engine::Sprite>();
    auto quad = make<Quad>(100, 50);
    parent->addChild(quad);
    quad->setX(10);
    quad->setY(20);
    quad->setPivotX(5);
    quad->setPivotY(5);
    quad->setScaleX(-2);
    // Local x runs 0..100, minus the pivot 5 gives -5..95, scale -2 maps that to -190..10, and
    // adding x = 10 gives -180..20, a width of 200. In y, -5..45 plus 20 gives 15..65.
    EXPECT_EQ(quad->getBounds(parent.get()), Rectangle(-180, 15, 200, 50));
    auto mirrored = make<Quad>(-10, 5);
    parent->addChild(mirrored);
    // Mirroring flips the -10..0 span to 0..10.
    mirrored->setScaleX(-1);
    EXPECT_EQ(mirrored->getBounds(parent.get()), Rectangle(0, 0, 10, 5));

    // A skewed quad gets the box of its skewed corners, as any other target space would give.
    auto skewed = make<Quad>(10, 10);
    parent->addChild(skewed);
    skewed->setSkewX(std::numbers::pi / 4);
    Rectangle bounds = skewed->getBounds(parent.get());
    Rectangle viaRoot = skewed->getBounds(nullptr);
    EXPECT_NEAR(bounds.x, viaRoot.x, 1e-9);
    EXPECT_NEAR(bounds.width, viaRoot.width, 1e-9);
    // Skewing x by pi/4 leans the 10-high side by 10·sin(pi/4), which widens the box by that
    // amount.
    EXPECT_NEAR(bounds.width, 10 + 10 * std::sin(std::numbers::pi / 4), 1e-9);
}

} // namespace
