/*
 * Unit tests for a single QuadBatch: how its capacity and index data grow, the maximum quad count,
 * its state-change test and its image program names. They also cover the GPU calls a draw records,
 * buffers after a lost context, the per-quad accessors, and whether edits made between draws reach
 * the next draw. The fixture makes an engine, and batchOf fills a batch with copies of one 10 × 10
 * quad. Drawing goes through renderCustom, and the results are compared through the fake context's
 * recorded calls or through pixels read back with drawToBitmapData.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::Quad;
using engine::QuadBatch;
using platform::make;
using platform::Ref;

class QuadBatchTest : public testing_support::EngineFixture {
protected:
    QuadBatchTest() { makeEngine(); }

    // Every copy is added with alpha 1, no texture, no matrix and the "normal" mode, so all quads
    // overlap at 0..10 on both axes.
    static Ref<QuadBatch> batchOf(int quads, std::uint32_t color = 0xff0000) {
        auto batch = make<QuadBatch>();
        auto quad = make<Quad>(10, 10, color);
        for (int i = 0; i < quads; ++i)
            batch->addQuad(quad.get(), 1.0, nullptr, {}, nullptr, "normal");
        return batch;
    }
};

TEST_F(QuadBatchTest, GrowsGeometricallyAndWritesTwoTrianglesPerQuad) {
    auto batch = make<QuadBatch>();
    auto quad = make<Quad>(10, 10);
    std::vector<int> capacities;
    for (int i = 0; i < 17; ++i) {
        batch->addQuad(quad.get());
        if (capacities.empty() || capacities.back() != batch->capacity())
            capacities.push_back(batch->capacity());
    }
    // Capacity grows from 16 to 32 on the 17th quad. The index data is sized for the whole
    // capacity at six indices per quad: 32 × 6 = 192.
    EXPECT_EQ(capacities, (std::vector<int>{16, 32}));
    ASSERT_EQ(batch->indexData().size(), 192u);
    std::vector<std::uint16_t> quad16(batch->indexData().begin() + 96, batch->indexData().begin() + 102);
    // Quad 16 starts at index 16 × 6 = 96 and uses vertices 16 × 4 = 64 to 67, split into
    // triangles (0,1,2) and (1,3,2).
    EXPECT_EQ(quad16, (std::vector<std::uint16_t>{64, 65, 66, 65, 67, 66}));
}

TEST_F(QuadBatchTest, RefusesTheQuadPastTheMaximum) {
    auto batch = make<QuadBatch>();
    batch->setCapacity(QuadBatch::MAX_NUM_QUADS);
    auto quad = make<Quad>(1, 1);
    for (int i = 0; i < QuadBatch::MAX_NUM_QUADS; ++i)
        batch->addQuad(quad.get());
    try {
        batch->addQuad(quad.get());
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Exceeded maximum number of quads!");
    }
    EXPECT_EQ(batch->numQuads(), QuadBatch::MAX_NUM_QUADS);
    // A full batch keeps its count after the refused add, and reports a state change for any
    // further quad, so the next quad must start a new batch.
    EXPECT_TRUE(batch->isStateChange(false, 1.0, nullptr, {}, batch->blendMode()));
}

TEST_F(QuadBatchTest, AddingABatchThatWouldOverflowIsRefusedUntouched) {
    auto full = batchOf(10000);
    auto more = batchOf(10000);
    int capacity = full->capacity();
    try {
        // Two batches of 10000 quads each together exceed MAX_NUM_QUADS, so the whole add is
        // refused and neither count nor capacity changes.
        full->addQuadBatch(more.get());
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Exceeded maximum number of quads!");
    }
    EXPECT_EQ(full->numQuads(), 10000);
    EXPECT_EQ(full->capacity(), capacity);
    // Exactly up to the maximum is fine, and grows to the exact size.
    auto rest = batchOf(QuadBatch::MAX_NUM_QUADS - 10000);
    full->addQuadBatch(rest.get());
    EXPECT_EQ(full->numQuads(), QuadBatch::MAX_NUM_QUADS);
}

TEST_F(QuadBatchTest, CapacitySetter) {
    auto batch = batchOf(1);
    try {
        batch->setCapacity(0);
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Capacity must be > 0");
    }
    batch->setCapacity(20000);
    // A requested capacity above the maximum is clamped to MAX_NUM_QUADS rather than refused.
    EXPECT_EQ(batch->capacity(), QuadBatch::MAX_NUM_QUADS);

    // Setting the current capacity keeps the buffers.
    auto drawn = batchOf(3);
    drawn->renderCustom(platform::Matrix3D());
    ASSERT_TRUE(drawn->hasBuffers());
    drawn->setCapacity(drawn->capacity());
    EXPECT_TRUE(drawn->hasBuffers());
    // Shrinking below the current count drops the buffers and cuts the batch down to the first 2
    // quads.
    drawn->setCapacity(2);
    EXPECT_FALSE(drawn->hasBuffers());
    EXPECT_EQ(drawn->numQuads(), 2);
}

TEST_F(QuadBatchTest, StateChanges) {
    auto batch = batchOf(1);
    struct Case {
        const char* name;
        bool tinted;
        double alpha;
        std::string blendMode;
        bool premultiplied;
        bool change;
    };
    for (const Case& c : {
             Case{"same", false, 1.0, "normal", true, false},
             Case{"tint and alpha do not matter untextured", true, 0.5, "normal", true, false},
             Case{"blend mode", false, 1.0, "add", true, true},
             Case{"premultiplied mode", true, 0.5, "normal", false, true},
         }) {
        // In an untextured batch, tint and alpha do not start a new batch, but a different blend
        // mode or premultiplied flag does.
        EXPECT_EQ(batch->isStateChange(c.tinted, c.alpha, nullptr, {}, c.blendMode, 1, c.premultiplied),
                  c.change)
            << c.name;
    }
    auto empty = make<QuadBatch>();
    // An empty batch never reports a state change, whatever the arguments.
    EXPECT_FALSE(empty->isStateChange(true, 0.5, nullptr, {}, "add", 1, false));
}

TEST_F(QuadBatchTest, AnImageBringsItsOwnTextureAndSmoothing) {
    auto texture = make<testing_support::FakeTexture>(8, 4);
    auto image = make<engine::Image>(texture);
    image->setSmoothing("none");
    image->setX(100);
    auto batch = make<QuadBatch>();
    const platform::Matrix shift(1, 0, 0, 1, 3, 5);
    batch->addImage(image.get(), 0.5, &shift);
    EXPECT_EQ(batch->texture(), texture.get());
    EXPECT_EQ(batch->smoothing(), "none");
    EXPECT_TRUE(batch->tinted());
    // The given matrix replaces the image's own placement.
    EXPECT_EQ(batch->getQuadBounds(0), platform::Rectangle(3, 5, 8, 4));
    // Without one, the image's own transformation places it.
    batch->addImage(image.get());
    EXPECT_EQ(batch->getQuadBounds(1), platform::Rectangle(100, 0, 8, 4));
}

TEST_F(QuadBatchTest, ProgramNames) {
    struct Case {
        bool tinted, mipMap, repeat;
        const char* format;
        const char* smoothing;
        const char* name;
    };
    for (const Case& c : {Case{true, false, true, "compressedAlpha", "trilinear", "QB_i.55"},
                          Case{false, false, false, "bgra", "none", "QB_i.8"},
                          Case{false, false, false, "bgra", "bilinear", "QB_i.0"},
                          Case{false, true, false, "bgra", "bilinear", "QB_i.2"},
                          Case{true, true, false, "compressed", "bilinear", "QB_i.23"}}) {
        // Each row pairs tint, mip mapping, repeat, texture format and smoothing with the exact
        // program name expected.
        EXPECT_EQ(QuadBatch::getImageProgramName(c.tinted, c.mipMap, c.repeat, c.format, c.smoothing),
                  c.name);
    }
}

TEST_F(QuadBatchTest, DrawCallTrace) {
    auto batch = batchOf(2);
    context().setRecording(true);
    batch->renderCustom(platform::Matrix3D(), 0.5);
    auto calls = context().recordedCalls();
    // Buffers made at the first draw, the untextured program assembled and registered once.
    std::vector<std::string> names;
    for (const std::string& call : calls)
        names.push_back(call.substr(0, call.find('(')));
    // The first draw creates and uploads both buffers, then creates and uploads the program once,
    // binds two vertex streams, draws, and finally unbinds both streams.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "createVertexBuffer", "VertexBuffer3D.uploadFromVector", "createIndexBuffer",
                         "IndexBuffer3D.uploadFromVector", "setBlendFactors", "createProgram",
                         "Program3D.upload", "setProgram", "setProgramConstantsFromVector",
                         "setProgramConstantsFromMatrix", "setVertexBufferAt", "setVertexBufferAt",
                         "drawTriangles", "setVertexBufferAt", "setVertexBufferAt"}));
    EXPECT_EQ(context().recordedCalls("setProgramConstantsFromVector").at(0),
              "setProgramConstantsFromVector(vertex, 0, [0.5, 0.5, 0.5, 0.5], 1)");
    EXPECT_EQ(context().recordedCalls("setVertexBufferAt").at(1).find("setVertexBufferAt(1, VertexBuffer3D#"),
              0u);
    // The second stream starts at offset 2 in each vertex with the float4 format.
    EXPECT_NE(context().recordedCalls("setVertexBufferAt").at(1).find(", 2, float4)"), std::string::npos);
    EXPECT_EQ(context()
                  .recordedCalls("drawTriangles")
                  .at(0)
                  .substr(context().recordedCalls("drawTriangles")[0].find(',')),
              ", 0, 4)");
    EXPECT_TRUE(engines.back()->hasProgram("QB_q"));

    // Later draws reuse program and buffers.
    context().clearRecordedCalls();
    batch->renderCustom(platform::Matrix3D());
    EXPECT_TRUE(context().recordedCalls("createProgram").empty());
    EXPECT_TRUE(context().recordedCalls("createVertexBuffer").empty());
    // The second draw uses the default alpha of 1, so the multiplier is all ones.
    EXPECT_EQ(context().recordedCalls("setProgramConstantsFromVector").at(0),
              "setProgramConstantsFromVector(vertex, 0, [1, 1, 1, 1], 1)");
}

TEST_F(QuadBatchTest, NonPremultipliedColourMultiplierKeepsColour) {
    auto batch = make<QuadBatch>();
    auto quad = make<Quad>(10, 10, 0xff0000, false);
    batch->addQuad(quad.get());
    EXPECT_FALSE(batch->premultipliedAlpha());
    context().setRecording(true);
    batch->renderCustom(platform::Matrix3D(), 0.5);
    EXPECT_EQ(context().recordedCalls("setProgramConstantsFromVector").at(0),
              "setProgramConstantsFromVector(vertex, 0, [1, 1, 1, 0.5], 1)");
    EXPECT_EQ(context().recordedCalls("setBlendFactors").at(0),
              "setBlendFactors(sourceAlpha, oneMinusSourceAlpha)");
}

TEST_F(QuadBatchTest, EmptyBatchIssuesNoCall) {
    auto batch = make<QuadBatch>();
    context().setRecording(true);
    batch->renderCustom(platform::Matrix3D());
    EXPECT_TRUE(context().recordedCalls().empty());
}

TEST_F(QuadBatchTest, CloneHasTheQuadsAndNotBatchable) {
    auto batch = batchOf(3);
    batch->setBlendMode("add");
    batch->setAlpha(0.5);
    batch->setBatchable(true);
    Ref<QuadBatch> copy = batch->clone();
    // The clone's capacity equals the quad count of 3, not the original's grown capacity. Blend
    // mode and alpha are copied, while batchable is reset to false.
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_EQ(copy->numQuads(), 3);
    EXPECT_EQ(copy->blendMode(), "add");
    EXPECT_EQ(copy->alpha(), 0.5);
    EXPECT_FALSE(copy->batchable());
    EXPECT_EQ(copy->getQuadColor(2), 0xff0000u);
    EXPECT_EQ(copy->getBounds(copy.get()), platform::Rectangle(0, 0, 10, 10));
}

TEST_F(QuadBatchTest, NewContextRecreatesTheBuffersOfLiveBatches) {
    engines.back()->dispose();
    // Lost-context handling is turned on before a fresh engine is made for this test.
    engine::Engine::setHandleLostContext(true);
    makeEngine();
    auto drawn = batchOf(2);
    auto empty = make<QuadBatch>();
    drawn->renderCustom(platform::Matrix3D());
    engines.back()->stage3D()->simulateDeviceLoss();
    // Running the pending main-loop events delivers the new context, and the live batch's buffers
    // are remade at that point.
    platform::MainLoop::instance().runPending();
    context().setRecording(true);
    // Creating buffers happened on the event; the draw only uses them.
    drawn->renderCustom(platform::Matrix3D());
    EXPECT_TRUE(context().recordedCalls("createVertexBuffer").empty());
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 1u);
    // A batch that was never drawn gets no buffers from the new context.
    EXPECT_FALSE(empty->hasBuffers());
}

TEST_F(QuadBatchTest, PerQuadAccess) {
    auto batch = batchOf(2, 0xffffff);
    batch->setQuadColor(1, 0x00ff00);
    batch->setVertexAlpha(1, 3, 0.5);
    EXPECT_EQ(batch->getQuadColor(1), 0x00ff00u);
    EXPECT_EQ(batch->getVertexColor(0, 0), 0xffffffu);
    EXPECT_EQ(batch->getVertexAlpha(1, 3), 0.5);
    // The translation moves quad 1 from the origin to (5, 5) and leaves its size unchanged.
    batch->transformQuad(1, platform::Matrix(1, 0, 0, 1, 5, 5));
    EXPECT_EQ(batch->getQuadBounds(1), platform::Rectangle(5, 5, 10, 10));
    auto moved = make<Quad>(4, 4);
    moved->setX(100);
    moved->setAlpha(0.5);
    batch->setQuad(0, moved.get());
    EXPECT_EQ(batch->getQuadBounds(0), platform::Rectangle(100, 0, 4, 4));
    // setQuad takes both the replacement quad's placement and its alpha.
    EXPECT_EQ(batch->getQuadAlpha(0), 0.5);
}

// Drawing uploads a copy of the vertices made as quads are added: every change made between
// two draws must reach the next one.
TEST_F(QuadBatchTest, ChangesBetweenDrawsReachTheNextDraw) {
    auto support = make<engine::RenderSupport>();
    // The projection matches the 320 × 480 picture that is read back, so stage pixels and picture
    // pixels line up.
    support->setProjectionMatrix(0, 0, 320, 480);
    auto red = make<Quad>(10, 10, 0xff0000);
    auto blue = make<Quad>(10, 10, 0x0000ff);
    blue->setX(50);
    struct Case {
        const char* name;
        std::function<void(QuadBatch&)> change;
        int x, y;
        std::uint32_t expected;
    };
    // Pixel (25, 5) lies in the second red quad, which spans x 20 to 30. At alpha 0 the white
    // clear shows through there, and a 20-pixel shift moves the red to (25, 25). The "refilled"
    // case puts blue at x 50, so (55, 5) shows blue.
    const Case cases[] = {
        {"quad colour", [](QuadBatch& b) { b.setQuadColor(1, 0x00ff00); }, 25, 5, 0xff00ff00},
        {"vertex colours",
         [](QuadBatch& b) {
             for (int v = 0; v < 4; ++v)
                 b.setVertexColor(1, v, 0x00ff00);
         },
         25, 5, 0xff00ff00},
        {"quad alpha", [](QuadBatch& b) { b.setQuadAlpha(1, 0); }, 25, 5, 0xffffffff},
        {"transformation", [](QuadBatch& b) { b.transformQuad(1, platform::Matrix(1, 0, 0, 1, 0, 20)); }, 25,
         25, 0xffff0000},
        {"replaced quad", [&](QuadBatch& b) { b.setQuad(1, blue.get()); }, 55, 5, 0xff0000ff},
        {"capacity", [](QuadBatch& b) { b.setCapacity(40); }, 25, 5, 0xffff0000},
        {"refilled",
         [&](QuadBatch& b) {
             b.reset();
             b.addQuad(red.get(), 1.0, nullptr, {}, nullptr, "normal");
             b.addQuad(blue.get(), 1.0, nullptr, {}, nullptr, "normal");
         },
         55, 5, 0xff0000ff},
    };
    auto shot = make<platform::BitmapData>(320, 480, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto batch = make<QuadBatch>();
        for (double x : {0.0, 20.0}) {
            platform::Matrix at(1, 0, 0, 1, x, 0);
            batch->addQuad(red.get(), 1.0, nullptr, {}, &at, "normal");
        }
        // This first draw uploads the vertices, so the change that follows has to reach buffers
        // that already exist.
        batch->renderCustom(support->projectionMatrix3D());
        c.change(*batch);
        // The frame is cleared to white before the second draw, so only what that draw produces is
        // read back.
        context().clear(1, 1, 1, 1);
        batch->renderCustom(support->projectionMatrix3D());
        context().drawToBitmapData(*shot);
        EXPECT_EQ(shot->getPixel32(c.x, c.y), c.expected);
        EXPECT_EQ(shot->getPixel32(5, 5), 0xffff0000u) << "the first quad";
    }
    support->dispose();
}

} // namespace
