/*
 * Tests that QuadBatch::compile flattens a display tree into a list of quad batches, and that
 * QuadBatch::optimize merges them afterwards. The fixture makes an engine and a texture atlas from
 * the shared test art, and each case builds a small tree and compiles it into a vector. The cases
 * check that a change of state starts a new batch, and that child transforms and alphas are folded
 * into the vertices while the root's own are not. They also check that a recompile reuses the
 * batches it is given, how the "auto" blend mode resolves, and that 3D containers and unknown
 * object types are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "render/QuadBatch.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Internal.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Sprite3D.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestAtlas.h"

namespace {

using engine::Image;
using engine::Quad;
using engine::QuadBatch;
using engine::Sprite;
using engine::Texture;
using platform::make;
using platform::Ref;

// Neither container, quad nor batch.
class Widget : public engine::DisplayObject {
public:
    using DisplayObject::getBounds;
    // Reports a fixed 1 × 1 box and draws nothing, so it is a complete display object that compile
    // has no way to flatten.
    platform::Rectangle& getBounds(DisplayObject*, platform::Rectangle& resultRect) override {
        resultRect.setTo(0, 0, 1, 1);
        return resultRect;
    }
    void render(engine::RenderSupport&, double) override {}
};

class QuadBatchCompileTest : public testing_support::EngineFixture {
protected:
    QuadBatchCompileTest() {
        makeEngine();
        const testing_support::TestAtlas art = testing_support::TestAtlas::make();
        atlas = make<engine::TextureAtlas>(Texture::fromBitmapData(art.bitmap, true), art.xml);
    }
    // Disposes the atlas, which was made from a texture this fixture created itself.
    ~QuadBatchCompileTest() override { atlas->dispose(); }

    // Image, untextured quad, image of the same atlas texture.
    Ref<Sprite> imageQuadImage() {
        // The untextured quad sits between the two images, so compiling gives three batches even
        // though both images share one atlas texture.
        auto sprite = make<Sprite>();
        sprite->addChild(make<Image>(atlas->getTexture("plain")));
        sprite->addChild(make<Quad>(10, 10, 0xff0000));
        sprite->addChild(make<Image>(atlas->getTexture("tile")));
        return sprite;
    }

    // Starts from an empty vector, so every batch in the result is made by this call.
    static std::vector<Ref<QuadBatch>> compiled(engine::DisplayObject* object) {
        std::vector<Ref<QuadBatch>> batches;
        QuadBatch::compile(object, batches);
        return batches;
    }

    Ref<engine::TextureAtlas> atlas;
};

TEST_F(QuadBatchCompileTest, EmptySpriteLeavesOneEmptyBatch) {
    auto sprite = make<Sprite>();
    // The only child is invisible, yet compile still yields one batch, holding zero quads.
    sprite->addChild(make<Quad>(10, 10))->setVisible(false);
    auto batches = compiled(sprite.get());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 0);
}

TEST_F(QuadBatchCompileTest, StateChangesSplitAndOptimizeMergesAcrossThem) {
    auto sprite = imageQuadImage();
    auto batches = compiled(sprite.get());
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_NE(batches[0]->texture(), nullptr);
    EXPECT_EQ(batches[1]->texture(), nullptr);

    // Optimize merges the two image batches across the untextured one between them, giving one
    // batch of 2 quads followed by the quad's batch of 1.
    QuadBatch::optimize(batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_NE(batches[0]->texture(), nullptr);
    EXPECT_EQ(batches[0]->numQuads(), 2);
    EXPECT_EQ(batches[1]->texture(), nullptr);
    EXPECT_EQ(batches[1]->numQuads(), 1);
}

TEST_F(QuadBatchCompileTest, ChildTransformsAndAlphasAreFoldedInButNotTheRoots) {
    auto root = make<Sprite>();
    root->setAlpha(0.3);
    root->setX(100);
    auto inner = make<Sprite>();
    inner->setAlpha(0.5);
    inner->setScaleX(2);
    inner->setX(10);
    auto quad = make<Quad>(10, 10, 0x00ff00);
    quad->setAlpha(0.5);
    quad->setY(5);
    inner->addChild(quad);
    root->addChild(inner);

    auto batches = compiled(root.get());
    ASSERT_EQ(batches.size(), 1u);
    // Only the inner sprite's and the quad's alphas are multiplied, 0.5 × 0.5 = 0.25; the root's
    // 0.3 is left out. Likewise the root's x of 100 is ignored: the inner x 10 and scaleX 2 give x
    // 10 and width 20, and the quad's y gives 5.
    EXPECT_DOUBLE_EQ(batches[0]->getVertexAlpha(0, 0), 0.25);
    EXPECT_EQ(batches[0]->getQuadBounds(0), platform::Rectangle(10, 5, 20, 10));
}

TEST_F(QuadBatchCompileTest, AChildBatchIsAddedWhole) {
    auto root = make<Sprite>();
    auto batch = make<QuadBatch>();
    auto quad = make<Quad>(4, 4);
    for (int i = 0; i < 3; ++i) {
        quad->setX(i * 4);
        batch->addQuad(quad.get());
    }
    batch->setY(10);
    root->addChild(make<Quad>(4, 4));
    root->addChild(batch);

    auto batches = compiled(root.get());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 4);
    // The root's own quad comes first, so the child batch's three quads follow it. Index 3 is the
    // last of them, at x 8 plus the batch's y of 10.
    EXPECT_EQ(batches[0]->getQuadBounds(3), platform::Rectangle(8, 10, 4, 4));
}

TEST_F(QuadBatchCompileTest, AutoBlendModeTakesTheRootsOrStaysAuto) {
    struct Case {
        std::string root;
        std::string child;
        std::string expected;
    };
    // A child set to "auto" takes the root's mode, "auto" under "auto" stays "auto", and a child's
    // explicit mode wins over the root's.
    for (const Case& c :
         {Case{"add", "auto", "add"}, Case{"auto", "auto", "auto"}, Case{"add", "multiply", "multiply"}}) {
        SCOPED_TRACE(c.root + " / " + c.child);
        auto root = make<Sprite>();
        root->setBlendMode(c.root);
        root->addChild(make<Quad>(4, 4))->setBlendMode(c.child);
        auto batches = compiled(root.get());
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0]->blendMode(), c.expected);
    }
}

TEST_F(QuadBatchCompileTest, RecompilingReusesBatchesAndDisposesTheSurplus) {
    auto root = make<Sprite>();
    for (int i = 0; i < 5; ++i) {
        root->addChild(make<Quad>(4, 4));
        root->addChild(make<Image>(atlas->getTexture("plain")));
    }
    std::vector<Ref<QuadBatch>> batches;
    QuadBatch::compile(root.get(), batches);
    ASSERT_EQ(batches.size(), 10u);
    std::vector<Ref<QuadBatch>> before = batches;

    // Only the first quad and first image remain, so two batches result, and they are the same
    // objects as before. The eight surplus batches must end with no capacity and no quads.
    root->removeChildren(2);
    QuadBatch::compile(root.get(), batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0], before[0]);
    EXPECT_EQ(batches[1], before[1]);
    for (std::size_t i = 2; i < before.size(); ++i) {
        EXPECT_EQ(before[i]->capacity(), 0) << i;
        EXPECT_EQ(before[i]->numQuads(), 0) << i;
    }
}

TEST_F(QuadBatchCompileTest, ThreeDContainersCannotBeFlattenedUnlessInvisible) {
    auto expectRefused = [](engine::DisplayObject* object) {
        std::vector<Ref<QuadBatch>> batches;
        try {
            QuadBatch::compile(object, batches);
            FAIL() << "no error";
        } catch (const platform::IllegalOperationError& error) {
            EXPECT_EQ(error.message(), "Sprite3D objects cannot be flattened");
        }
    };
    auto root = make<Sprite>();
    root->addChild(make<Quad>(4, 4));
    auto threeD = make<engine::Sprite3D>();
    threeD->addChild(make<Quad>(4, 4));
    root->addChild(threeD);
    // A Sprite3D is refused both when it is nested in the tree and when it is the root itself.
    expectRefused(root.get());
    expectRefused(threeD.get());

    threeD->setVisible(false);
    EXPECT_EQ(compiled(root.get()).at(0)->numQuads(), 1);

    // Content inside a 3D container may be flattened on its own.
    auto inside = make<Sprite>();
    inside->addChild(make<Quad>(4, 4));
    threeD->addChild(inside);
    // A plain sprite inside the 3D container, with its 3D flag set, is still accepted when it is
    // compiled as the root.
    inside->setIs3D(true, engine::Internal());
    EXPECT_EQ(compiled(inside.get()).at(0)->numQuads(), 1);
}

TEST_F(QuadBatchCompileTest, UnsupportedObjectsAreRefusedByClassName) {
    auto root = make<Sprite>();
    root->addChild(make<Quad>(4, 4));
    root->addChild(make<Widget>());
    std::vector<Ref<QuadBatch>> batches;
    try {
        QuadBatch::compile(root.get(), batches);
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        // The message carries the offending object's qualified class name, including the anonymous
        // namespace.
        EXPECT_EQ(error.message(), "Unsupported display object: (anonymous namespace)::Widget");
    }
    // What was compiled before the error stays.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->numQuads(), 1);
}

} // namespace
