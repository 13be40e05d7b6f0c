/*
 * Tests how RenderSupport keeps its rendering state: the clip-rectangle stack and the scissor
 * pixels it yields, the matrix stacks, blend modes, quad batching and its per-frame trimming,
 * context clearing, texture lookup flags, shader assembly and the projection matrices. The fixture
 * builds an engine with a recording context, so each test reads back the context calls it caused.
 * Most tests use the fixture; one builds a RenderSupport with no engine to check how it acts
 * without a context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Error.h"
#include "platform/Program3D.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestBox.h"

namespace {

using engine::Quad;
using engine::QuadBatch;
using engine::RenderSupport;
using platform::make;
using platform::Rectangle;
using platform::Ref;

// The fixture's stage is half the back-buffer size on both axes, so every stage-space clip
// rectangle turns into scissor pixels scaled by 2.
class RenderSupportTest : public testing_support::EngineFixture {
protected:
    RenderSupportTest() {
        // A 320 × 480 stage on a 640 × 960 back buffer.
        nativeStage->setSize(640, 960);
        engine::Engine& e = makeEngine();
        e.stage()->setStageWidth(320);
        e.stage()->setStageHeight(480);
        support = make<RenderSupport>();
        support->setProjectionMatrix(0, 0, 320, 480);
        // Recording must be on before any test acts, because the assertions read the context's
        // recorded calls.
        context().setRecording(true);
    }
    // Each support is disposed here, so no test has to do it.
    ~RenderSupportTest() override { support->dispose(); }

    Ref<RenderSupport> support;
};

TEST_F(RenderSupportTest, ClipRectanglesIntersectAndBecomeScissorPixels) {
    // The first push is intersected with nothing and is returned as given.
    Rectangle& top = support->pushClipRect(Rectangle(0, 0, 100, 100));
    EXPECT_EQ(top, Rectangle(0, 0, 100, 100));
    // (50,50,100,100) meets (0,0,100,100) only in (50,50,50,50), and that intersection is what the
    // stack holds.
    Rectangle& inner = support->pushClipRect(Rectangle(50, 50, 100, 100));
    EXPECT_EQ(inner, Rectangle(50, 50, 50, 50));
    support->popClipRect();
    // Popping the last rectangle shows up as setScissorRectangle(null) in the recorded calls.
    support->popClipRect();
    support->pushClipRect(Rectangle(0, 0, 160, 240));
    // This rectangle lies wholly outside (0,0,160,240); the expected calls show it becomes a 1 × 1
    // scissor at the origin, not an empty one.
    support->pushClipRect(Rectangle(1000, 1000, 10, 10));
    support->popClipRect();
    support->popClipRect();
    std::vector<std::string> scissors = context().recordedCalls("setScissorRectangle");
    // Pixel edges computed through the projection carry rounding noise; whole pixels are meant.
    for (std::string& line : scissors) {
        // Each argument is rounded to a whole number and the call is rebuilt with ", " between
        // arguments, which turns text such as 199.99999 into 200 while leaving null as it is.
        std::string rounded = "setScissorRectangle(";
        std::size_t at = rounded.size();
        while (at < line.size() && line[at] != ')') {
            std::size_t end = line.find_first_of(",)", at);
            std::string value = line.substr(at, end - at);
            if (value != "null") value = std::to_string(static_cast<long>(std::lround(std::stod(value))));
            rounded += value + line[end];
            // After a comma the scan skips the comma and the space after it; at ')' it stays on
            // it, and that ends the while loop.
            at = line[end] == ',' ? end + 2 : end;
            if (line[end] == ',') rounded += " ";
        }
        line = rounded;
    }
    // In pixels, (0,0,100,100) × 2 gives (0,0,200,200) and (50,50,50,50) × 2 gives
    // (100,100,100,100); each pop re-applies the rectangle beneath it.
    EXPECT_EQ(scissors, (std::vector<std::string>{
                            "setScissorRectangle(0, 0, 200, 200)", "setScissorRectangle(100, 100, 100, 100)",
                            "setScissorRectangle(0, 0, 200, 200)", "setScissorRectangle(null)",
                            "setScissorRectangle(0, 0, 320, 480)", "setScissorRectangle(0, 0, 1, 1)",
                            "setScissorRectangle(0, 0, 320, 480)", "setScissorRectangle(null)"}));
}

TEST_F(RenderSupportTest, PoppingEmptyMatrixStacksIsRefusedAnEmptyClipStackIsLeftAlone) {
    // Both the 2D and the 3D matrix stacks throw when popped while empty.
    EXPECT_THROW(support->popMatrix(), platform::IllegalOperationError);
    EXPECT_THROW(support->popMatrix3D(), platform::IllegalOperationError);
    // The clip stack defines the case: nothing happens, not even a scissor update.
    context().clearRecordedCalls();
    support->popClipRect();
    EXPECT_EQ(support->clipRectStackSize(), 0);
    EXPECT_TRUE(context().recordedCalls("setScissorRectangle").empty());
    support->pushClipRect(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(support->clipRectStackSize(), 1);
    // Balanced use restores the saved matrix.
    support->translateMatrix(5, 6);
    // A push saves the current matrix, so the scale between push and pop is dropped and the
    // earlier translation of (5,6) remains.
    support->pushMatrix();
    support->scaleMatrix(2, 2);
    support->popMatrix();
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix(1, 0, 0, 1, 5, 6));
}

TEST_F(RenderSupportTest, BlendModeAutoKeepsTheCurrentMode) {
    support->setBlendMode("add");
    // "auto" is no mode of its own and keeps the mode already set.
    support->setBlendMode("auto");
    EXPECT_EQ(support->blendMode(), "add");
    // A new frame resets the mode to "normal".
    support->nextFrame();
    EXPECT_EQ(support->blendMode(), "normal");
}

TEST_F(RenderSupportTest, ASavedMatrixIsTheOneBeforeThePush) {
    support->translateMatrix(5, 6);
    support->pushMatrix();
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix(1, 0, 0, 1, 5, 6));
    support->pushMatrix();
    support->scaleMatrix(2, 3);
    support->pushMatrix();
    // Translating after a scale of (2,3) moves by (2×1, 3×1), which gives tx = 5+2 = 7 and ty =
    // 6+3 = 9, so the translation acts in the scaled space.
    support->translateMatrix(1, 1);
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix(2, 0, 0, 3, 7, 9));
    support->popMatrix();
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix(2, 0, 0, 3, 5, 6));
    support->popMatrix();
    support->popMatrix();
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix(1, 0, 0, 1, 5, 6));
}

// What a leaf sees of the support while it is drawn.
class Probe : public testing_support::TestBox {
public:
    // One entry per render call, holding the leaf's name, the support's blend mode, and the
    // matrix's a and tx printed by std::to_string.
    std::vector<std::string> seen;

    void render(RenderSupport& support, double) override {
        const platform::Matrix& m = support.modelViewMatrix();
        seen.push_back(name() + " " + support.blendMode() + " " + std::to_string(m.a) + " " +
                       std::to_string(m.tx));
    }
};

// Root is at x=100; a adds 10 to reach tx 110; b sits in inner at x=5 and scales by 2, giving a=2
// and tx 105; c sets no mode of its own and so sees the support's mode.
TEST_F(RenderSupportTest, ContainersDrawEachChildInItsOwnSpaceAndModeAndRestoreTheirOwn) {
    auto root = make<engine::Sprite>();
    auto inner = make<engine::Sprite>();
    auto probe = [&](const char* name, engine::Sprite* parent) {
        auto leaf = make<Probe>();
        leaf->setName(name);
        parent->addChild(leaf);
        return leaf;
    };
    root->setX(100);
    auto a = probe("a", root.get());
    a->setX(10);
    a->setBlendMode("custom-a");
    root->addChild(inner);
    inner->setX(5);
    inner->setBlendMode("add");
    auto b = probe("b", inner.get());
    b->setScaleX(2);
    auto c = probe("c", root.get());
    // Modes that are not standard ones are held as text of their own.
    support->setBlendMode("custom-base");
    support->pushMatrix();
    support->transformMatrix(root.get());
    root->render(*support, 1.0);
    support->popMatrix();
    EXPECT_EQ(a->seen, std::vector<std::string>{"a custom-a 1.000000 110.000000"});
    EXPECT_EQ(b->seen, std::vector<std::string>{"b add 2.000000 105.000000"});
    EXPECT_EQ(c->seen, std::vector<std::string>{"c custom-base 1.000000 100.000000"});
    // After the render, the container has put back the blend mode and the matrix it found.
    EXPECT_EQ(support->blendMode(), "custom-base");
    EXPECT_EQ(support->modelViewMatrix(), platform::Matrix());
}

TEST_F(RenderSupportTest, QuadsThatShareStateShareADraw) {
    auto red = make<Quad>(10, 10, 0xff0000);
    auto green = make<Quad>(10, 10, 0x00ff00);
    // The fourth argument false gives a quad that the comment below treats as not premultiplied.
    auto faint = make<Quad>(10, 10, 0x0000ff, false);
    faint->setAlpha(0.5);
    support->batchQuad(red.get(), 1.0);
    support->batchQuad(green.get(), 0.5);
    // Quads that share state just collect in the current batch, so no draw happens yet.
    EXPECT_TRUE(context().recordedCalls("drawTriangles").empty());
    // A non-premultiplied quad does not join premultiplied ones.
    support->batchQuad(faint.get(), 1.0);
    // The premultiplied batch of red and green is drawn before the other quad is taken.
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 1u);
    support->setBlendMode("add");
    // The change of blend mode forces the pending batch of the faint quad to be drawn first.
    support->batchQuad(faint.get(), 1.0);
    support->finishQuadBatch();
    // Finishing with nothing pending draws nothing, so the count stays at 3.
    support->finishQuadBatch();
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 3u);
    EXPECT_EQ(support->drawCount(), 3);
    // One blend-factor call is recorded per draw: premultiplied normal, non-premultiplied normal,
    // then non-premultiplied add.
    EXPECT_EQ(context().recordedCalls("setBlendFactors"),
              (std::vector<std::string>{"setBlendFactors(one, oneMinusSourceAlpha)",
                                        "setBlendFactors(sourceAlpha, oneMinusSourceAlpha)",
                                        "setBlendFactors(sourceAlpha, destinationAlpha)"}));
}

TEST_F(RenderSupportTest, ABatchThatWouldOverflowTheCurrentOneStartsTheNext) {
    auto big = make<QuadBatch>();
    auto quad = make<Quad>(1, 1);
    for (int i = 0; i < 10000; ++i)
        big->addQuad(quad.get(), 1.0, nullptr, {}, nullptr, "normal");
    support->batchQuadBatch(big.get(), 1.0);
    // The second 10000-quad batch can't join the first, so the first is drawn and the second is
    // left pending.
    support->batchQuadBatch(big.get(), 1.0);
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 1u);
    support->finishQuadBatch();
    EXPECT_EQ(support->drawCount(), 2);
}

TEST_F(RenderSupportTest, BatchListIsTrimmedAfterABusyFrame) {
    auto quad = make<Quad>(1, 1);
    // Each call begins a frame and draws count separate one-quad batches, each closed by
    // finishQuadBatch.
    auto drawBatches = [&](int count) {
        support->nextFrame();
        for (int i = 0; i < count; ++i) {
            support->batchQuad(quad.get(), 1.0);
            support->finishQuadBatch();
        }
    };
    drawBatches(40);
    // Forty drawn batches leave 41 in the list, one more than were drawn.
    EXPECT_EQ(support->numQuadBatches(), 41);
    drawBatches(3);
    EXPECT_EQ(support->numQuadBatches(), 41);
    support->nextFrame();
    // The trim comes at the next frame boundary, bringing the list down to the 3 batches of the
    // last frame plus one.
    EXPECT_EQ(support->numQuadBatches(), 4);

    drawBatches(14);
    drawBatches(0);
    support->nextFrame();
    // A frame that draws nothing still leaves 15 batches after the next boundary, as asserted
    // here.
    EXPECT_EQ(support->numQuadBatches(), 15);
}

TEST_F(RenderSupportTest, ClearTakesTheColourBytes) {
    // 0xff8000 splits into red 0xff → 1, green 0x80 → 128/255 and blue 0 → 0; alpha 1.0 passes
    // through.
    RenderSupport::clearContext(0xff8000, 1.0);
    EXPECT_EQ(context().recordedCalls("clear"),
              (std::vector<std::string>{"clear(1, " + platform::Context3D::argumentText(128 / 255.0) +
                                        ", 0, 1, 1, 0, 4294967295)"}));
}

TEST_F(RenderSupportTest, TextureLookupFlags) {
    struct Case {
        const char* format;
        bool mipMapping, repeat;
        const char* smoothing;
        const char* flags;
    };
    // bgra adds no format word, compressed adds dxt1 and compressedAlpha dxt5; "none" smoothing
    // gives nearest, any other gives linear; without mipmapping the flag is mipnone, otherwise
    // trilinear gives miplinear and the rest mipnearest.
    for (const Case& c :
         {Case{"bgra", false, false, "bilinear", "<2d,clamp,linear,mipnone>"},
          Case{"compressed", true, true, "none", "<2d,repeat,dxt1,nearest,mipnearest>"},
          Case{"bgra", true, false, "trilinear", "<2d,clamp,linear,miplinear>"},
          Case{"compressedAlpha", false, false, "trilinear", "<2d,clamp,dxt5,linear,mipnone>"}}) {
        EXPECT_EQ(RenderSupport::getTextureLookupFlags(c.format, c.mipMapping, c.repeat, c.smoothing),
                  c.flags);
    }
}

TEST_F(RenderSupportTest, AssemblyFailureIsRaisedNotUploaded) {
    try {
        // zz0 is no register name, so the fragment source fails to assemble and the error message
        // names it.
        RenderSupport::assembleAgal("m44 op, va0, vc0\n", "mov oc, zz0\n");
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string(error.message()).find("zz0"), std::string::npos) << error.message();
    }
    // A failed assembly uploads nothing.
    EXPECT_TRUE(context().recordedCalls("Program3D.upload").empty());
    Ref<platform::Program3D> program = RenderSupport::assembleAgal("m44 op, va0, vc0\n", "mov oc, fc0\n");
    EXPECT_TRUE(program->isUploaded());
}

// This is a plain TEST with no fixture, so no engine and no context exist here.
TEST(RenderSupportWithoutContext, AssemblyNeedsAContext) {
    auto support = make<RenderSupport>();
    try {
        RenderSupport::assembleAgal("m44 op, va0, vc0\n", "mov oc, fc0\n");
        FAIL() << "no error";
    } catch (const engine::MissingContextError& error) {
        EXPECT_EQ(error.message(), "Engine context is missing");
    }
    // Without a context, applying a clip only finishes the batch.
    support->pushClipRect(Rectangle(0, 0, 10, 10));
    support->popClipRect();
}

TEST_F(RenderSupportTest, ProjectionMapsTheStageToClipSpace) {
    // The projection maps the stage rectangle starting at (10,20), 100 wide and 200 high, to clip
    // space with y flipped, so (10,20) goes to (-1,1) and (110,220) goes to (1,-1).
    support->setProjectionMatrix(10, 20, 100, 200);
    const platform::Matrix& p = support->projectionMatrix();
    platform::Point topLeft = p.transformPoint({10, 20});
    platform::Point bottomRight = p.transformPoint({110, 220});
    EXPECT_DOUBLE_EQ(topLeft.x, -1);
    EXPECT_DOUBLE_EQ(topLeft.y, 1);
    EXPECT_DOUBLE_EQ(bottomRight.x, 1);
    EXPECT_DOUBLE_EQ(bottomRight.y, -1);
    // The 3D projection agrees with the 2D one on the plane z = 0.
    platform::Vector3D corner =
        support->projectionMatrix3D().transformVector(platform::Vector3D(110, 220, 0));
    // The 3D result is compared after dividing by w.
    EXPECT_NEAR(corner.x / corner.w, 1, 1e-9);
    EXPECT_NEAR(corner.y / corner.w, -1, 1e-9);
}

} // namespace
