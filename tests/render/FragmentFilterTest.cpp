/*
 * Tests the fragment-filter machinery through a filter that swaps red and blue and a quad that
 * logs each time it is drawn. The areas covered are argument checks, pass-texture sizing,
 * alternation between pass textures, modes, caching, compiling into quad batches, refusal of
 * nesting, context loss and disposal. The fixture builds a started engine, and each test drives
 * whole frames with frame(), then reads stage pixels back through drawToBitmapData. SwapFilter and
 * LoggingQuad both append to the fixture's shared `log`, so its order is the order of draws and
 * pass calls. The fixture's destructor restores the capability version and SystemUtil state that
 * the nesting test lowers, so no test depends on running after another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Capabilities.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Program3D.h"
#include "platform/TextureBase.h"
#include "render/FragmentFilter.h"
#include "render/FragmentFilterMode.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "scene/Internal.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/Stage.h"
#include "scene/SystemUtil.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingSupport.h"

namespace {

using engine::FragmentFilter;
using engine::Quad;
using engine::QuadBatch;
using platform::make;
using platform::Ref;

// Swaps the red and blue channels of its input in every pass, so that an even number of passes
// gives back the original colours. Logs what the machinery asks of it into `log`.
class SwapFilter : public FragmentFilter {
public:
    // By default there is no log, one pass and full resolution. The log vector is only borrowed,
    // so it has to outlive the filter.
    explicit SwapFilter(std::vector<std::string>* log = nullptr, int numPasses = 1, double resolution = 1.0)
        : FragmentFilter(numPasses, resolution), mLog(log) {}

    // Incremented by createPrograms, so the context-loss and disposal tests can tell whether
    // programs were rebuilt.
    int programsCreated = 0;

protected:
    // Runs once per context: the ANewContext test expects a second call after device loss.
    void createPrograms() override {
        ++programsCreated;
        // The zyxw swizzle writes the sampled blue into red and the sampled red into blue, leaving
        // green and alpha alone. A red input therefore comes out blue.
        mProgram = assembleAgal("tex ft0, v0, fs0 <2d, clamp, linear, mipnone>\nmov oc, ft0.zyxw");
    }
    // Called once per pass, so the program is set again for every pass rather than once per
    // render.
    void activate(int pass, platform::Context3D& context, engine::Texture*) override {
        if (mLog) mLog->push_back("activate " + std::to_string(pass));
        context.setProgram(mProgram.get());
    }
    // Only logs, because the filter leaves no per-pass state behind to undo.
    void deactivate(int pass, platform::Context3D&, engine::Texture*) override {
        if (mLog) mLog->push_back("deactivate " + std::to_string(pass));
    }

private:
    // May be null, in which case activate and deactivate record nothing.
    std::vector<std::string>* mLog;
    Ref<platform::Program3D> mProgram;
};

// A quad that notes each time it is drawn.
class LoggingQuad : public Quad {
public:
    // The log must be non-null, since render appends to it without a check.
    LoggingQuad(std::vector<std::string>* log, double width, double height, std::uint32_t color)
        : Quad(width, height, color), mLog(log) {}
    // Logs before drawing, so in the log the object always comes before the pass that reads what
    // it drew.
    void render(engine::RenderSupport& support, double parentAlpha) override {
        mLog->push_back("object");
        Quad::render(support, parentAlpha);
    }

private:
    std::vector<std::string>* mLog;
};

// A 320 × 480 stage on a dark background, its root a sprite; `box` is a red 40 × 40 quad at
// (10, 10) that the tests put filters on.
class FragmentFilterTest : public testing_support::EngineFixture {
protected:
    FragmentFilterTest() {
        // Set before makeEngine so the engine recovers from the simulated device loss used by the
        // context tests.
        engine::Engine::setHandleLostContext(true);
        engine::Engine& e = makeEngine();
        e.stage()->setColor(0x203040);
        // The cast assumes the engine's root is a Sprite; the tests add and remove children
        // through it.
        root = static_cast<engine::Sprite*>(e.root());
        // The box writes into the fixture's own `log`, which the mode and pass tests compare
        // against expected sequences.
        box = make<LoggingQuad>(&log, 40, 40, 0xff0000);
        box->setX(10);
        box->setY(10);
        root->addChild(box);
        // Started here so that each frame() call renders the whole stage.
        e.start();
    }
    ~FragmentFilterTest() override {
        // Undoes the version that NestedFiltersNeedRelaxedTargetClearing lowers. Resetting
        // SystemUtil afterwards lets the restored version take effect.
        platform::Capabilities::setVersion("LNX 15,0,0,0");
        engine::SystemUtil::resetForTests(engine::Internal{});
    }

    // The engine most recently made by makeEngine, which is the one the constructor started.
    engine::Engine& engine() { return *engines.back(); }
    // Draws the stage into a new bitmap whose pixel coordinates are stage pixels, so at the
    // default scale they equal stage points.
    Ref<platform::BitmapData> picture() { return engine().stage()->drawToBitmapData(nullptr, false); }
    // Gives the form in which the recording context prints a texture argument, so expected call
    // lines can be built to match.
    static std::string text(engine::Texture* texture) {
        return platform::Context3D::argumentText(texture->base());
    }

    std::vector<std::string> log;
    engine::Sprite* root = nullptr;
    Ref<LoggingQuad> box;
};

// ARGB with full alpha, as getPixel32 returns it: the stage colour 0x203040 made opaque.
constexpr std::uint32_t kBackground = 0xff203040;
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kBlue = 0xff0000ff;

TEST_F(FragmentFilterTest, BadPassCountsAndResolutionsAreRefused) {
    struct Case {
        int numPasses;
        double resolution;
        const char* message;
    };
    // NaN fails every comparison, so a `> 0` test refuses it just as it refuses zero and
    // negatives.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c :
         {Case{0, 1.0, "At least one pass is required."}, Case{-3, 1.0, "At least one pass is required."},
          Case{1, 0.0, "Resolution must be > 0"}, Case{1, -1.0, "Resolution must be > 0"},
          Case{1, nan, "Resolution must be > 0"}}) {
        SCOPED_TRACE(std::to_string(c.numPasses) + " passes, resolution " + std::to_string(c.resolution));
        // make must throw; reaching ADD_FAILURE means the constructor accepted the bad values.
        try {
            make<SwapFilter>(nullptr, c.numPasses, c.resolution);
            ADD_FAILURE() << "not refused";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }

    // A valid filter is used to check that the setters refuse the same values as the constructor.
    auto filter = make<SwapFilter>(nullptr, 2, 0.5);
    for (double value : {0.0, -2.0, nan}) {
        try {
            filter->setResolution(value);
            ADD_FAILURE() << "resolution " << value << " not refused";
        } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Resolution must be > 0");
        }
    }
    // The refused setter calls left the constructor's 0.5 in place.
    EXPECT_EQ(filter->resolution(), 0.5);
    // Without a last pass the output would never leave the pass textures.
    EXPECT_THROW(filter->setNumPasses(0), platform::ArgumentError);
    EXPECT_EQ(filter->numPasses(), 2);
    filter->setNumPasses(3);
    EXPECT_EQ(filter->numPasses(), 3);
    // A filter whose mode was never set uses REPLACE.
    EXPECT_EQ(filter->mode(), engine::FragmentFilterMode::REPLACE);
}

TEST_F(FragmentFilterTest, PassTexturesArePowersOfTwoOfTheBoundsWithMargins) {
    struct Case {
        const char* name;
        double resolution;
        double margin;
        double nativeSize[2];
        double pointSize[2];
    };
    // The box is 100 × 30 points at (10, 10), and each case sizes a single pass texture from that.
    box->setWidth(100);
    box->setHeight(30);
    // Plain rounds 100 and 30 up to powers of two, giving 128 and 64. Margin 10 on each side gives
    // 120 × 50, which still fits in 128 × 64. Margin 20 gives 140 × 70, which grows to 256 × 128.
    // At half resolution the native width is 64 and the point size is native size divided by
    // resolution, so 64 / 0.5 = 128.
    for (const Case& c :
         {Case{"plain", 1.0, 0, {128, 64}, {128, 64}}, Case{"margins", 1.0, 10, {128, 64}, {128, 64}},
          Case{"half resolution", 0.5, 0, {64, 64}, {128, 128}},
          Case{"margins past a power", 1.0, 20, {256, 128}, {256, 128}}}) {
        SCOPED_TRACE(c.name);
        auto filter = make<SwapFilter>(nullptr, 1, c.resolution);
        filter->setMarginX(c.margin);
        filter->setMarginY(c.margin);
        // Setting a new filter on the box replaces the previous case's filter.
        box->setFilter(filter);
        frame();
        ASSERT_EQ(filter->numPassTextures(), 1);
        EXPECT_EQ(filter->passTexture(0)->nativeWidth(), c.nativeSize[0]);
        EXPECT_EQ(filter->passTexture(0)->nativeHeight(), c.nativeSize[1]);
        EXPECT_DOUBLE_EQ(filter->passTexture(0)->width(), c.pointSize[0]);
        EXPECT_DOUBLE_EQ(filter->passTexture(0)->height(), c.pointSize[1]);
        // Each case's filter is disposed so its pass texture is released before the next case
        // sizes a new one.
        filter->dispose();
    }
}

TEST_F(FragmentFilterTest, TexturesHaveTheDensityOfTheContentScale) {
    // 160 × 240 points on 320 × 480 pixels.
    engine().stage()->setStageWidth(160);
    // With content scale 2, the 100 × 30 point box covers 200 × 60 pixels. That rounds to a 256 ×
    // 64 texture, whose height in points is 64 / 2 = 32.
    engine().stage()->setStageHeight(240);
    box->setWidth(100);
    box->setHeight(30);
    auto filter = make<SwapFilter>();
    box->setFilter(filter);
    frame();
    ASSERT_EQ(filter->numPassTextures(), 1);
    EXPECT_EQ(filter->passTexture(0)->nativeWidth(), 256);
    EXPECT_EQ(filter->passTexture(0)->nativeHeight(), 64);
    EXPECT_DOUBLE_EQ(filter->passTexture(0)->height(), 32);
    Ref<platform::BitmapData> shot = picture();
    // The clip's far edge comes through the projection with rounding noise; the last row is
    // not probed.
    EXPECT_EQ(shot->getPixel32(20, 20), kBlue);
    // The box spans points (10, 10) to (110, 40), which is pixels (20, 20) to (220, 80). So (219,
    // 78) lies inside it, while column 220 and row 80 lie just outside.
    EXPECT_EQ(shot->getPixel32(219, 78), kBlue);
    EXPECT_EQ(shot->getPixel32(220, 50), kBackground);
    EXPECT_EQ(shot->getPixel32(100, 80), kBackground);
}

TEST_F(FragmentFilterTest, TexturesFollowTheSizeButAreKeptWhileItFits) {
    // At width 40 the first frame makes a 64-wide texture.
    auto filter = make<SwapFilter>();
    box->setFilter(filter);
    frame();
    engine::Texture* first = filter->passTexture(0);
    box->setWidth(50);
    // A width of 50 still fits in 64, so the same texture object is reused.
    frame();
    EXPECT_EQ(filter->passTexture(0), first);
    box->setWidth(200);
    // A width of 200 needs 256, so the texture is replaced.
    frame();
    EXPECT_EQ(filter->passTexture(0)->nativeWidth(), 256);
    // Only the part on the stage is drawn live.
    box->setX(-150);
    // At x = -150 only 50 of the 200 points are on the stage, and that 50 rounds to 64.
    frame();
    EXPECT_EQ(filter->passTexture(0)->nativeWidth(), 64);
}

TEST_F(FragmentFilterTest, TheRootCoversTheWholeStageWithoutMargins) {
    auto filter = make<SwapFilter>();
    // On the root these margins are ignored; the texture still matches the stage.
    filter->setMarginX(100);
    filter->setMarginY(100);
    root->setFilter(filter);
    frame();
    ASSERT_EQ(filter->numPassTextures(), 1);
    // The 320 × 480 stage rounds to 512 in both directions.
    EXPECT_EQ(filter->passTexture(0)->nativeWidth(), 512);
    EXPECT_EQ(filter->passTexture(0)->nativeHeight(), 512);
    Ref<platform::BitmapData> shot = picture();
    EXPECT_EQ(shot->getPixel32(20, 20), kBlue);
    // The background is drawn by the stage's clear, not by the root: it stays outside the filter.
    EXPECT_EQ(shot->getPixel32(300, 400), kBackground);
}

TEST_F(FragmentFilterTest, PassesPingPongBetweenTwoTextures) {
    struct Case {
        int numPasses;
        int textures;
        // Entries of the pass textures: the targets in order, then each pass's input.
        std::vector<int> targets;
        std::vector<int> inputs;
        std::uint32_t colour;
    };
    // Odd pass counts swap the colour once more than they swap it back, so one or three passes
    // give blue and two give red. With three passes the third pass writes to texture 0 again and
    // reads from it again, so only two textures are ever made.
    for (const Case& c : {Case{1, 1, {0}, {0}, kBlue}, Case{2, 2, {0, 1}, {0, 1}, kRed},
                          Case{3, 2, {0, 1, 0}, {0, 1, 0}, kBlue}}) {
        SCOPED_TRACE(std::to_string(c.numPasses) + " passes");
        auto filter = make<SwapFilter>(&log, c.numPasses);
        box->setFilter(filter);
        // A warm-up frame creates the pass textures, so the recorded frame shows only steady-state
        // calls.
        frame();
        // The warm-up frame's entries are dropped so the log holds exactly one frame.
        log.clear();
        context().setRecording(true);
        context().clearRecordedCalls();
        frame();
        context().setRecording(false);
        ASSERT_EQ(filter->numPassTextures(), c.textures);

        std::vector<std::string> targets;
        for (int entry : c.targets)
            targets.push_back("setRenderToTexture(" + text(filter->passTexture(entry)) + ", false, 0, 0, 0)");
        EXPECT_EQ(context().recordedCalls("setRenderToTexture"), targets);
        std::vector<std::string> bound;
        for (int entry : c.inputs)
            bound.push_back("setTextureAt(0, " + text(filter->passTexture(entry)) + ")");
        // After the last pass, sampler 0 is unbound once.
        bound.push_back("setTextureAt(0, null)");
        std::vector<std::string> samplerZero;
        for (const std::string& line : context().recordedCalls("setTextureAt"))
            if (line.rfind("setTextureAt(0, ", 0) == 0) samplerZero.push_back(line);
        EXPECT_EQ(samplerZero, bound);

        // The object is drawn once into the first pass texture, then each pass is activated and
        // deactivated in turn.
        std::vector<std::string> expectedLog{"object"};
        for (int i = 0; i < c.numPasses; ++i) {
            expectedLog.push_back("activate " + std::to_string(i));
            expectedLog.push_back("deactivate " + std::to_string(i));
        }
        EXPECT_EQ(log, expectedLog);
        EXPECT_EQ(picture()->getPixel32(30, 30), c.colour);
        // The filter is disposed and detached so the next case starts from a box without one.
        filter->dispose();
        box->setFilter(nullptr);
    }
}

TEST_F(FragmentFilterTest, EveryPassCountsAsADraw) {
    auto filter = make<SwapFilter>(nullptr, 3);
    box->setFilter(filter);
    // The filter is rendered by hand. The support needs a projection and the box's transform
    // pushed, as the box's parent would push it during a frame.
    auto support = make<engine::RenderSupport>();
    support->setProjectionMatrix(0, 0, 320, 480);
    support->pushMatrix();
    support->transformMatrix(box.get());
    filter->render(box.get(), *support, 1.0);
    support->popMatrix();
    // Three passes and the quad drawn into the first texture.
    EXPECT_EQ(support->drawCount(), 4);
    support->dispose();
}

TEST_F(FragmentFilterTest, FilteredQuadShowsItsOutputAtTheOffset) {
    auto filter = make<SwapFilter>();
    box->setFilter(filter);
    frame();
    Ref<platform::BitmapData> shot = picture();
    // Without margins or offset, the output covers exactly the box's pixels, 10 to 49.
    EXPECT_EQ(shot->getPixel32(10, 10), kBlue);
    EXPECT_EQ(shot->getPixel32(49, 49), kBlue);
    EXPECT_EQ(shot->getPixel32(50, 30), kBackground);
    EXPECT_EQ(shot->getPixel32(9, 30), kBackground);

    // Live output stays inside the bounds and margins; the offset moves it within them.
    filter->setMarginX(10);
    // Margin 10 widens the output area to x 0 to 59. Offset 8 moves the box's image to x 18 to 57,
    // so 15 and 58 show the background.
    filter->setOffsetX(8);
    frame();
    shot = picture();
    EXPECT_EQ(shot->getPixel32(15, 30), kBackground);
    EXPECT_EQ(shot->getPixel32(18, 30), kBlue);
    EXPECT_EQ(shot->getPixel32(57, 30), kBlue);
    EXPECT_EQ(shot->getPixel32(58, 30), kBackground);
}

TEST_F(FragmentFilterTest, ModesOrderTheObjectAndTheOutput) {
    struct Case {
        std::string mode;
        std::vector<std::string> order;
    };
    // The object drawn into the first pass texture comes right before the pass.
    for (const Case& c : {Case{"above", {"object", "object", "activate 0", "deactivate 0"}},
                          Case{"below", {"object", "activate 0", "deactivate 0", "object"}},
                          Case{"replace", {"object", "activate 0", "deactivate 0"}},
                          Case{"sideways", {"object", "activate 0", "deactivate 0"}}}) {
        SCOPED_TRACE(c.mode);
        auto filter = make<SwapFilter>(&log);
        // The mode is set from a string, so unknown names are accepted without an exception.
        filter->setMode(c.mode);
        box->setFilter(filter);
        log.clear();
        frame();
        EXPECT_EQ(log, c.order);
        filter->dispose();
    }
}

TEST_F(FragmentFilterTest, EmptyBoundsDrawNothingAndCompileToAnEmptyBatch) {
    auto filter = make<SwapFilter>(&log);
    box->setFilter(filter);
    frame();
    ASSERT_EQ(filter->numPassTextures(), 1);
    // Entirely off the stage: nothing of it is drawn live.
    box->setX(1000);
    log.clear();
    frame();
    EXPECT_TRUE(log.empty());
    // The pass textures are released once the object is out of view.
    EXPECT_EQ(filter->numPassTextures(), 0);

    auto empty = make<engine::Sprite>();
    root->addChild(empty);
    // An empty sprite still compiles to a batch, one with no quads rather than a null result.
    Ref<QuadBatch> compiled = filter->compile(empty.get(), engine::Internal{});
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->numQuads(), 0);
    compiled->dispose();
}

TEST_F(FragmentFilterTest, CacheCapturesOnceAndIsReusedUntilCleared) {
    auto filter = make<SwapFilter>(&log);
    box->setFilter(filter);
    // cache() only requests a capture; the next frame performs it.
    filter->cache();
    EXPECT_TRUE(filter->isCached());
    log.clear();
    frame();
    frame();
    // The first frame captures (object, one pass) and the second draws the capture with no further
    // calls.
    EXPECT_EQ(log, (std::vector<std::string>{"object", "activate 0", "deactivate 0"}));
    ASSERT_TRUE(filter->cachedOutput());
    EXPECT_EQ(filter->cachedOutput()->numQuads(), 1);
    // The pass textures are freed once the output has been captured.
    EXPECT_EQ(filter->numPassTextures(), 0);
    // The capture moves with the object, as the live output would.
    box->setX(60);
    frame();
    Ref<platform::BitmapData> shot = picture();
    // At x = 60 the box spans 60 to 99, so (65, 15) is inside the moved capture and (30, 30) is
    // the background it left.
    EXPECT_EQ(shot->getPixel32(65, 15), kBlue);
    EXPECT_EQ(shot->getPixel32(30, 30), kBackground);

    // Asking again captures again.
    filter->cache();
    // A repeated cache() drops the old output until the next frame captures again.
    EXPECT_EQ(filter->cachedOutput(), nullptr);
    log.clear();
    frame();
    EXPECT_EQ(log.size(), 3u);
    // While cached, compile hands back the cached batch itself rather than building a new one.
    EXPECT_EQ(filter->compile(box.get(), engine::Internal{}), Ref<QuadBatch>(filter->cachedOutput()));

    filter->clearCache();
    EXPECT_FALSE(filter->isCached());
    log.clear();
    frame();
    frame();
    // Without a cache each frame runs the object and the pass again: 3 entries per frame, 6 over
    // two frames.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(FragmentFilterTest, CompiledOutputLivesInTheObjectsSpaceAndOutlivesTheFilter) {
    auto filter = make<SwapFilter>();
    box->setX(30);
    // With scale 2 the 40-wide box spans stage x 30 to 110. Margin 4 widens that to 26 to 114,
    // which is 88 points and rounds to 128.
    box->setScaleX(2);
    filter->setMarginX(4);
    filter->setOffsetY(3);
    Ref<QuadBatch> compiled = filter->compile(box.get(), engine::Internal{});
    // Compiling does not fill the filter's cache.
    EXPECT_EQ(filter->cachedOutput(), nullptr);
    ASSERT_EQ(compiled->numQuads(), 1);
    // Stage bounds (26, 10) to (114, 50) widened to 128 × 64 points, back in the object's space.
    platform::Rectangle bounds = compiled->getQuadBounds(0);
    // Mapped back into the object's space, x = (26 − 30) / 2 = −2 and width = 128 / 2 = 64. The y
    // value comes from the offset of 3 and is not scaled.
    EXPECT_NEAR(bounds.x, -2, 1e-9);
    EXPECT_NEAR(bounds.y, 3, 1e-9);
    EXPECT_NEAR(bounds.width, 64, 1e-9);
    EXPECT_NEAR(bounds.height, 64, 1e-9);

    // Compiling is not limited to the part on the stage.
    box->setX(-60);
    box->setScaleX(2.5);
    Ref<QuadBatch> wide = filter->compile(box.get(), engine::Internal{});
    ASSERT_EQ(wide->numQuads(), 1);
    // At x = −60 and scale 2.5 the box spans −60 to 40, or −64 to 44 with margins. That is 108
    // points, rounded to 128, even though only 44 points are on the stage.
    EXPECT_NEAR(wide->getQuadBounds(0).width * 2.5, 128, 1e-9);
    wide->dispose();

    // The batch keeps its texture: it still draws after the filter has gone.
    filter->dispose();
    filter = nullptr;
    root->removeChild(box);
    compiled->setX(10);
    compiled->setY(200);
    // The batch is placed at (10, 200), so (20, 220) falls inside its blue output.
    root->addChild(compiled);
    frame();
    EXPECT_EQ(picture()->getPixel32(20, 220), kBlue);
    compiled->dispose();
}

TEST_F(FragmentFilterTest, NestedFiltersNeedRelaxedTargetClearing) {
    // Outer and inner swap cancel out.
    auto holder = make<engine::Sprite>();
    root->removeChild(box);
    holder->addChild(box);
    root->addChild(holder);
    auto outer = make<SwapFilter>();
    auto inner = make<SwapFilter>();
    holder->setFilter(outer);
    box->setFilter(inner);
    frame();
    // The outer swap turns the inner filter's blue back to red.
    EXPECT_EQ(picture()->getPixel32(30, 30), kRed);

    platform::Capabilities::setVersion("LNX 11,0,0,0");
    // The lowered version takes effect only after SystemUtil is reset.
    engine::SystemUtil::resetForTests(engine::Internal{});
    testing_support::RecordingSupport support;
    support.setProjectionMatrix(0, 0, 320, 480);
    // Rendering while a texture is the render target is what counts as nesting here.
    Ref<engine::Texture> target = engine::Texture::empty(64, 64, true, false, true);
    support.setRenderTarget(target.get());
    try {
        inner->render(box.get(), support, 1.0);
        ADD_FAILURE() << "nesting not refused";
    } catch (const platform::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "To nest filters, you need at least Flash Player / AIR version 15.");
    }
    // Refused before anything was pushed, so the caller's stacks are whole.
    EXPECT_TRUE(support.log.empty());
    // The caller's render target is untouched by the refused call.
    EXPECT_EQ(support.renderTarget(), target.get());
    // The target is cleared before the support and the texture are disposed.
    support.setRenderTarget(nullptr);
    support.dispose();
    target->dispose();
}

TEST_F(FragmentFilterTest, ANewContextRebuildsProgramsBuffersAndTheCache) {
    auto live = make<SwapFilter>();
    auto cached = make<SwapFilter>();
    box->setFilter(live);
    auto other = make<Quad>(20, 20, 0xff0000);
    other->setX(100);
    other->setY(100);
    other->setFilter(cached);
    root->addChild(other);
    // `cached` captures on the first frame, while `live` renders every frame.
    cached->cache();
    frame();
    EXPECT_EQ(live->programsCreated, 1);

    engine().stage3D()->simulateDeviceLoss();
    // One frame after the loss rebuilds the context and recreates every registered filter's
    // programs.
    frame();
    ASSERT_TRUE(engine().contextValid());
    EXPECT_EQ(live->programsCreated, 2);
    EXPECT_EQ(cached->programsCreated, 2);
    // A filter that was cached before the loss stays cached afterwards and captures again.
    EXPECT_TRUE(cached->isCached());
    frame();
    Ref<platform::BitmapData> shot = picture();
    EXPECT_EQ(shot->getPixel32(30, 30), kBlue);
    // The second quad spans 100 to 119, so (110, 110) checks the recaptured output.
    EXPECT_EQ(shot->getPixel32(110, 110), kBlue);
}

TEST_F(FragmentFilterTest, DisposalIsIdempotentAndStopsListening) {
    auto filter = make<SwapFilter>();
    box->setFilter(filter);
    filter->cache();
    frame();
    // Clearing the cache makes the next frame render live, so a pass texture exists again.
    filter->clearCache();
    frame();
    ASSERT_EQ(filter->numPassTextures(), 1);
    filter->cache();
    frame();
    // Disposing the box disposes its filter along with its textures and cached output.
    box->dispose();
    EXPECT_TRUE(filter->isDisposed());
    EXPECT_EQ(filter->numPassTextures(), 0);
    EXPECT_EQ(filter->cachedOutput(), nullptr);
    // A second dispose of an already disposed filter is allowed.
    filter->dispose();

    root->removeChild(box);
    // A filter dropped without disposal does not hear of the next context either.
    make<SwapFilter>();
    engine().stage3D()->simulateDeviceLoss();
    frame();
    // The disposed filter created no programs for the new context.
    EXPECT_EQ(filter->programsCreated, 1);
}

// Supplies programs but no per-pass state.
class ProgramsOnlyFilter : public FragmentFilter {
protected:
    // Supplies createPrograms but inherits activate, so the failure comes at the first pass.
    void createPrograms() override {}
};

// Supplies nothing.
class BareFilter : public FragmentFilter {};

TEST_F(FragmentFilterTest, FiltersMissingTheirOwnPartsFailWhenTheyAreReached) {
    for (Ref<FragmentFilter> filter :
         {Ref<FragmentFilter>(make<ProgramsOnlyFilter>()), Ref<FragmentFilter>(make<BareFilter>())}) {
        auto support = make<engine::RenderSupport>();
        support->setProjectionMatrix(0, 0, 320, 480);
        try {
            // Each filter type must throw the base class's message when the render reaches the
            // part it lacks.
            filter->render(box.get(), *support, 1.0);
            ADD_FAILURE() << "not refused";
        } catch (const platform::Error& error) {
            EXPECT_STREQ(error.what(), "Method has to be implemented in subclass!");
        }
        support->dispose();
        // The support and the filter are disposed whether or not the render threw.
        filter->dispose();
    }
}

TEST_F(FragmentFilterTest, RenderingWithoutAContextIsRefused) {
    auto filter = make<SwapFilter>();
    auto support = make<engine::RenderSupport>();
    // An engine that never had a context, made current for the call.
    auto bare = make<engine::Engine>(make<engine::Stage>(320, 480), engine::Internal{});
    // While `bare` is current, the filter finds no context.
    bare->makeCurrent();
    EXPECT_THROW(filter->render(box.get(), *support, 1.0), engine::MissingContextError);
    // compile is refused the same way as render.
    EXPECT_THROW(filter->compile(box.get(), engine::Internal{}), engine::MissingContextError);
    bare->dispose();
    // The fixture's engine is made current again so the rest of the test and the teardown use its
    // context.
    engine().makeCurrent();
    support->dispose();
}

} // namespace

namespace {

// A flattened sprite compiles a filtered child into the filter's output, placed as the mode
// says, and draws what the live tree would: the red box with its blue swapped output.
TEST_F(FragmentFilterTest, FlattenedSpritesCompileTheFilterOutputInItsPlace) {
    struct Case {
        std::string mode;
        // A quad without a texture has a null texture(), so a false entry is the box and a true
        // entry is the filter output.
        std::vector<bool> textured; // per compiled batch, in drawing order
        std::uint32_t atBox;
    };
    auto holder = make<engine::Sprite>();
    root->addChild(holder);
    holder->addChild(box);
    // In "below" the red box is drawn over its own blue output, so the pixel reads red. In "above"
    // the output is drawn over the box, and in "replace" only the output is drawn.
    for (const Case& c : {Case{"replace", {true}, kBlue}, Case{"above", {false, true}, kBlue},
                          Case{"below", {true, false}, kRed}}) {
        SCOPED_TRACE(c.mode);
        auto filter = make<SwapFilter>();
        filter->setMode(c.mode);
        box->setFilter(filter);
        std::vector<Ref<QuadBatch>> batches;
        // Compiling appends batches to the vector, and each one is disposed by the test.
        QuadBatch::compile(holder.get(), batches);
        std::vector<bool> textured;
        for (const Ref<QuadBatch>& batch : batches)
            textured.push_back(batch->texture() != nullptr);
        EXPECT_EQ(textured, c.textured);
        for (const Ref<QuadBatch>& batch : batches)
            batch->dispose();

        holder->flatten();
        frame();
        EXPECT_EQ(picture()->getPixel32(30, 30), c.atBox);
        // Unflattening and removing the filter leave the holder and box ready for the next mode.
        holder->unflatten();
        box->setFilter(nullptr);
    }
}

} // namespace
