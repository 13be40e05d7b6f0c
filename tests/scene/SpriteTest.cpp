/*
 * Covers Sprite clipping and flattening. A clip rectangle is copied into the sprite and cuts both
 * its bounds and its hit tests. flatten() marks the sprite at once and tells its subtree, but the
 * QuadBatches are compiled during the next render and kept until the next flatten, unflatten or
 * dispose. The render tests run a whole engine whose context records its calls, so draws,
 * scissors, blend factors and pixels can be read back after a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "scene/Event.h"
#include "scene/Image.h"
#include "scene/Listener.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Image;
using engine::Quad;
using engine::QuadBatch;
using engine::Sprite;
using engine::Texture;
using platform::make;
using platform::Rectangle;
using platform::Ref;

// Neither container, quad nor batch: a flattened sprite cannot compile it.
class Widget : public engine::DisplayObject {
public:
    using DisplayObject::getBounds;
    // A fixed 1 × 1 box lets bounds be taken, while rendering does nothing.
    Rectangle& getBounds(DisplayObject*, Rectangle& resultRect) override {
        resultRect.setTo(0, 0, 1, 1);
        return resultRect;
    }
    void render(engine::RenderSupport&, double) override {}
};

// Results after rotation are irrational, hence the tolerance.
void expectNear(const Rectangle& actual, const Rectangle& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(SpriteClipTest, ClipRectIsTheSpritesOwnCopy) {
    auto sprite = make<Sprite>();
    EXPECT_EQ(sprite->clipRect(), nullptr);
    Rectangle given(0, 0, 10, 10);
    sprite->setClipRect(given);
    // Changing the caller's rectangle afterwards leaves the sprite's copy alone.
    given.x = 50;
    Rectangle* stored = sprite->clipRect();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, Rectangle(0, 0, 10, 10));

    // The rectangle read back is the clip itself, and stays so when a new value is copied in.
    stored->x = 5;
    EXPECT_EQ(sprite->getClipRect(sprite.get())->x, 5);
    sprite->setClipRect(Rectangle(1, 2, 3, 4));
    // A new value is copied into the same stored rectangle, so the pointer read earlier stays
    // valid.
    EXPECT_EQ(sprite->clipRect(), stored);
    EXPECT_EQ(*stored, Rectangle(1, 2, 3, 4));

    sprite->setClipRect(std::nullopt);
    EXPECT_EQ(sprite->clipRect(), nullptr);
    EXPECT_FALSE(sprite->getClipRect(sprite.get()).has_value());
}

TEST(SpriteClipTest, BoundsAndHitTestsAreCutToTheClip) {
    auto parent = make<Sprite>();
    auto sprite = make<Sprite>();
    auto quad = make<Quad>(20, 20);
    sprite->addChild(quad);
    parent->addChild(sprite);
    sprite->setRotation(std::numbers::pi / 4);

    // Without a clip: the container's bounds.
    Rectangle unclipped = sprite->getBounds(parent.get());
    // Turned by π/4, the 20 × 20 quad has corners at (0, 0), (h, h), (-h, h) and (0, 2h), with h =
    // 10√2.
    const double h = 10 * std::sqrt(2.0);
    expectNear(unclipped, Rectangle(-h, 0, 2 * h, 2 * h));

    sprite->setClipRect(Rectangle(0, 0, 10, 10));
    // The clip turns the same way at half the size; as the quad covers the whole clip, the bounds
    // are the clip's own.
    expectNear(*sprite->getClipRect(parent.get()), Rectangle(-h / 2, 0, h, h));
    expectNear(sprite->getBounds(parent.get()), Rectangle(-h / 2, 0, h, h));
    // Children outside the clip altogether leave empty bounds.
    quad->setX(30);
    EXPECT_TRUE(sprite->getBounds(parent.get()).isEmpty());
    quad->setX(0);

    // Points are in the sprite's space: (15, 15) is on the quad but outside the 10 × 10 clip.
    EXPECT_EQ(sprite->hitTest(platform::Point(5, 5)), quad.get());
    EXPECT_EQ(sprite->hitTest(platform::Point(15, 15)), nullptr);
    sprite->setClipRect(std::nullopt);
    EXPECT_EQ(sprite->hitTest(platform::Point(15, 15)), quad.get());
}

TEST(SpriteFlattenTest, FlattenIsPendingAtOnceAndTellsTheWholeSubtree) {
    auto sprite = make<Sprite>();
    auto child = make<Sprite>();
    auto leaf = make<Quad>(4, 4);
    child->addChild(leaf);
    sprite->addChild(child);
    std::vector<std::string> told;
    for (engine::DisplayObject* object : {static_cast<engine::DisplayObject*>(sprite.get()),
                                          static_cast<engine::DisplayObject*>(leaf.get())}) {
        // Only the sprite and the leaf listen; the inner sprite has no listener, so the log shows
        // the order and reach of the event.
        object->addEventListener(engine::Event::FLATTEN,
                                 engine::Listener(object, [&told, &leaf, object](engine::Event* event) {
                                     EXPECT_FALSE(event->bubbles());
                                     told.push_back(object == leaf.get() ? "leaf" : "sprite");
                                 }));
    }
    EXPECT_FALSE(sprite->isFlattened());
    sprite->flatten();
    // The mark is set before any render has compiled anything.
    EXPECT_TRUE(sprite->isFlattened());
    EXPECT_EQ(told, (std::vector<std::string>{"sprite", "leaf"}));
    sprite->unflatten();
    EXPECT_FALSE(sprite->isFlattened());
}

class SpriteRenderTest : public testing_support::EngineFixture {
protected:
    SpriteRenderTest() : engineObject(makeEngine()) {}

    engine::Stage& stage() { return *engineObject.stage(); }
    engine::RenderSupport& support() { return *engineObject.support(); }

    // Renders one frame and returns the draws it made.
    std::size_t drawsOfOneFrame() {
        // Recording is on only around this one frame, so earlier calls are not counted.
        context().setRecording(true);
        context().clearRecordedCalls();
        engineObject.render();
        context().setRecording(false);
        return context().recordedCalls("drawTriangles").size();
    }

    engine::Engine& engineObject;
};

TEST_F(SpriteRenderTest, FlattenedSpriteShowsItsSubtreeAsItWasWhenFlattened) {
    auto sprite = make<Sprite>();
    auto quad = make<Quad>(10, 10);
    sprite->addChild(quad);
    stage().addChild(sprite);
    sprite->flatten();
    engineObject.render();
    // The compiled batches exist only once a render has followed flatten().
    ASSERT_NE(sprite->flattenedContents(), nullptr);
    const QuadBatch* batch = sprite->flattenedContents()->at(0).get();
    EXPECT_EQ(batch->getQuadBounds(0), Rectangle(0, 0, 10, 10));

    // Moving the child shows nowhere until the next flatten; moving the sprite compiles nothing.
    quad->setX(20);
    sprite->setX(50);
    engineObject.render();
    // The batch pointer is unchanged, so neither move caused a new compilation.
    EXPECT_EQ(sprite->flattenedContents()->at(0).get(), batch);
    EXPECT_EQ(batch->getQuadBounds(0), Rectangle(0, 0, 10, 10));
    sprite->flatten();
    engineObject.render();
    // The new flatten() compiles again at the next render and picks up x = 20.
    EXPECT_EQ(sprite->flattenedContents()->at(0)->getQuadBounds(0), Rectangle(20, 0, 10, 10));

    sprite->unflatten();
    EXPECT_EQ(sprite->flattenedContents(), nullptr);
    // Unflattened, the single quad is drawn live in one draw.
    EXPECT_EQ(drawsOfOneFrame(), 1u);
}

TEST_F(SpriteRenderTest, EveryCompiledBatchCountsAsADrawEvenWhenEmpty) {
    Ref<Texture> texture = Texture::fromColor(8, 8, 0xff00ff00u);
    auto sprite = make<Sprite>();
    sprite->addChild(make<Quad>(4, 4));
    sprite->addChild(make<Image>(texture));
    // An empty batch after a change of state still takes a slot of its own.
    sprite->addChild(make<QuadBatch>());
    stage().addChild(sprite);
    // The quad and the image need different states, so there are three batches: quad, image and
    // the empty one.
    sprite->flatten();

    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(drawsOfOneFrame(), 2u);
        ASSERT_EQ(sprite->flattenedContents()->size(), 3u);
        // There are two drawTriangles calls but a draw count of 3, on the first frame and the next
        // alike.
        EXPECT_EQ(support().drawCount(), 3);
    }
    texture->dispose();
}

TEST_F(SpriteRenderTest, IgnoringChildOrderMergesBatchesOfOneState) {
    Ref<Texture> texture = Texture::fromColor(8, 8, 0xff00ff00u);
    auto sprite = make<Sprite>();
    sprite->addChild(make<Image>(texture));
    sprite->addChild(make<Quad>(4, 4));
    sprite->addChild(make<Image>(texture));
    stage().addChild(sprite);

    sprite->flatten();
    // In child order the texture changes twice, giving three batches; flatten(true) lets the two
    // images share one batch.
    EXPECT_EQ(drawsOfOneFrame(), 3u);
    sprite->flatten(true);
    EXPECT_EQ(drawsOfOneFrame(), 2u);
    EXPECT_EQ(sprite->flattenedContents()->size(), 2u);
    texture->dispose();
}

TEST_F(SpriteRenderTest, AutoBatchesDrawInTheCurrentBlendModeAndSpriteAlpha) {
    auto parent = make<Sprite>();
    parent->setBlendMode("add");
    auto sprite = make<Sprite>();
    sprite->setAlpha(0.5);
    sprite->addChild(make<Quad>(4, 4));
    parent->addChild(sprite);
    stage().addChild(parent);
    sprite->flatten();

    drawsOfOneFrame();
    // The batch keeps "auto", so it draws in the parent's "add" mode, recorded as blend factors
    // (one, one).
    ASSERT_EQ(sprite->flattenedContents()->at(0)->blendMode(), "auto");
    EXPECT_EQ(context().recordedCalls("setBlendFactors").back(), "setBlendFactors(one, one)");
    // The sprite's alpha of 0.5 reaches the vertex constants.
    EXPECT_EQ(context().recordedCalls("setProgramConstantsFromVector").back(),
              "setProgramConstantsFromVector(vertex, 0, [0.5, 0.5, 0.5, 0.5], 1)");
}

TEST_F(SpriteRenderTest, ClipOutsideTheClipInForceDrawsNothingAndRestoresTheStack) {
    auto outer = make<Sprite>();
    outer->setClipRect(Rectangle(0, 0, 10, 10));
    auto inner = make<Sprite>();
    inner->setX(100);
    inner->setClipRect(Rectangle(0, 0, 10, 10));
    inner->addChild(make<Quad>(10, 10));
    outer->addChild(inner);
    outer->addChild(make<Quad>(10, 10, 0xff0000));
    stage().addChild(outer);

    // The inner clip covers 100 to 110 and the outer one 0 to 10, so their intersection is empty
    // and only the outer red quad is drawn.
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    // Every clip pushed during the frame has been popped again.
    EXPECT_EQ(support().clipRectStackSize(), 0);
    // After the frame's own reset: the outer clip, the empty one (a single pixel, as a scissor
    // cannot be empty), the outer clip again, none.
    std::vector<std::string> scissors = context().recordedCalls("setScissorRectangle");
    ASSERT_EQ(scissors.size(), 6u);
    EXPECT_EQ(scissors[3], "setScissorRectangle(0, 0, 1, 1)");
    EXPECT_EQ(scissors[4], scissors[2]);
    EXPECT_EQ(scissors[5], "setScissorRectangle(null)");
}

TEST_F(SpriteRenderTest, FailedCompilationStaysPendingAndLeavesTheClipStack) {
    auto sprite = make<Sprite>();
    sprite->setClipRect(Rectangle(0, 0, 50, 50));
    sprite->addChild(make<Quad>(10, 10));
    auto widget = make<Widget>();
    sprite->addChild(widget);
    stage().addChild(sprite);
    sprite->flatten();

    // Compilation fails on the widget and the error leaves render, yet the clip stack is emptied
    // and the sprite stays flattened.
    EXPECT_THROW(engineObject.render(), platform::Error);
    EXPECT_EQ(support().clipRectStackSize(), 0);
    EXPECT_TRUE(sprite->isFlattened());

    sprite->removeChild(widget);
    // With the widget gone, the still pending compilation succeeds in this frame.
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    EXPECT_EQ(sprite->flattenedContents()->size(), 1u);
}

TEST_F(SpriteRenderTest, FlattenedSpriteKeepsItsTexturesAfterTheirImagesAreGone) {
    auto sprite = make<Sprite>();
    {
        // The image's own Ref ends with this block, leaving the sprite as its holder.
        auto image = make<Image>(Texture::fromColor(8, 8, 0xff00ff00u));
        sprite->addChild(image);
    }
    stage().addChild(sprite);
    sprite->flatten();
    engineObject.render();

    // The only owner of the texture leaves; the compiled batch still draws with it.
    sprite->removeChildAt(0, true);
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    // The compiled batch still makes texture binding calls in this frame.
    EXPECT_EQ(context().recordedCalls("setTextureAt").size(), 2u);
    sprite->dispose();
    // Disposing the sprite drops its compiled batches.
    EXPECT_EQ(sprite->flattenedContents(), nullptr);
}

TEST_F(SpriteRenderTest, ClippedPixels) {
    auto sprite = make<Sprite>();
    sprite->setX(10);
    sprite->setY(10);
    // With the sprite at (10, 10) and a 20 × 20 clip, only stage pixels from 10 up to 30 on each
    // axis can show the red quad; the rest shows the blue stage colour.
    sprite->setClipRect(Rectangle(0, 0, 20, 20));
    sprite->addChild(make<Quad>(100, 100, 0xff0000));
    stage().addChild(sprite);
    stage().setColor(0x0000ff);

    // Live and flattened drawing must give the same pixels.
    for (bool flattened : {false, true}) {
        SCOPED_TRACE(flattened ? "flattened" : "live");
        if (flattened) sprite->flatten();
        engineObject.render();
        auto picture = make<platform::BitmapData>(320, 480, true, 0u);
        context().drawToBitmapData(*picture);
        EXPECT_EQ(picture->getPixel(15, 15), 0xff0000u);
        EXPECT_EQ(picture->getPixel(29, 29), 0xff0000u);
        EXPECT_EQ(picture->getPixel(31, 31), 0x0000ffu);
        EXPECT_EQ(picture->getPixel(5, 5), 0x0000ffu);
    }

    // The flattened picture moves with the sprite, clip and all, without a new compilation.
    const QuadBatch* batch = sprite->flattenedContents()->at(0).get();
    // At x = 100 the clip covers 100 to 120, so (105, 15) is red and (15, 15) blue.
    sprite->setX(100);
    engineObject.render();
    auto picture = make<platform::BitmapData>(320, 480, true, 0u);
    context().drawToBitmapData(*picture);
    EXPECT_EQ(picture->getPixel(105, 15), 0xff0000u);
    EXPECT_EQ(picture->getPixel(15, 15), 0x0000ffu);
    EXPECT_EQ(sprite->flattenedContents()->at(0).get(), batch);
}

} // namespace
