/*
 * Exercises a 3D rendering context through the GpuTest fixture, whose helpers supply the context,
 * compiled programs, quads, drawing and readback. A parameterised table feeds one wrong call per
 * row into a shared test, which expects a platform::Error whose message contains the row's text.
 * The other tests check several behaviours: a failed upload keeps the previous program, and
 * recording captures only the calls made between its on and off switches. They also check that two
 * contexts keep separate constants, and how device loss, context requests and a context outliving
 * its Stage3D behave. Context creation and error events only arrive once MainLoop::runPending
 * runs.
 */
#include "GpuFixture.h"

#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/RectangleTexture.h"
#include "platform/Texture.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using platform::BitmapData;
using platform::Context3D;
using platform::make;
using testing::ElementsAre;
using testing::HasSubstr;

// Each row misuses the context once; the error must name the call and the fault.
struct MisuseCase {
    // Suffix of the generated test name, so a failure names its row.
    const char* name;
    // Performs the misuse on the fixture's context; it must throw rather than return.
    std::function<void(Context3D&)> misuse;
    // Only a substring is required, so a row may leave out the "Context3D.call:" prefix, as the
    // sampler rows do.
    const char* message;
};

class MisuseTest : public GpuTest, public testing::WithParamInterface<MisuseCase> {};

// A return without an exception hits FAIL; an exception of another type is not caught here and
// fails the test as an error.
TEST_P(MisuseTest, IsRefusedWithAnErrorNamingTheCall) {
    auto& c = context();
    try {
        GetParam().misuse(c);
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_THAT(error.message(), HasSubstr(GetParam().message));
    }
}

// The last lambda turns each row's name into the test name, e.g.
// Calls/MisuseTest.IsRefusedWithAnErrorNamingTheCall/NoProgram.
INSTANTIATE_TEST_SUITE_P(
    Calls, MisuseTest,
    testing::Values(
        MisuseCase{"NoProgram",
                   [](Context3D& c) {
                       auto indices = c.createIndexBuffer(6);
                       // Clearing the program after creating the buffer leaves drawTriangles with
                       // indices but nothing to run them.
                       c.setProgram(nullptr);
                       c.drawTriangles(indices.get());
                   },
                   "Context3D.drawTriangles: no program is set"},
        MisuseCase{"UnboundAttribute",
                   [](Context3D& c) {
                       engine::ShaderAssembler a;
                       auto p = c.createProgram();
                       // The vertex program reads va0 and va2, but only slot 0 is bound below, so
                       // the error names va2.
                       p->upload(a.assemble("vertex", "mov op, va0\nmov v0, va2"),
                                 a.assemble("fragment", "mov oc, v0"));
                       auto v = c.createVertexBuffer(4, 8);
                       c.setVertexBufferAt(0, v.get(), 0, "float2");
                       c.setProgram(p.get());
                       c.drawTriangles(c.createIndexBuffer(6).get());
                   },
                   "Context3D.drawTriangles: the program reads va2 but no vertex buffer is set there"},
        MisuseCase{"UnboundSampler",
                   [](Context3D& c) {
                       engine::ShaderAssembler a;
                       auto p = c.createProgram();
                       p->upload(a.assemble("vertex", "mov op, va0\nmov v0, va0"),
                                 a.assemble("fragment", "tex oc, v0, fs1 <2d, linear>"));
                       auto v = c.createVertexBuffer(4, 8);
                       c.setVertexBufferAt(0, v.get(), 0, "float2");
                       c.setProgram(p.get());
                       c.drawTriangles(c.createIndexBuffer(6).get());
                   },
                   "the program samples fs1 but no texture is set there"},
        MisuseCase{"IndexPastTheVertices",
                   [](Context3D& c) {
                       engine::ShaderAssembler a;
                       auto p = c.createProgram();
                       p->upload(a.assemble("vertex", "mov op, va0"), a.assemble("fragment", "mov oc, fc0"));
                       auto v = c.createVertexBuffer(3, 2);
                       auto i = c.createIndexBuffer(3);
                       // With 3 vertices the valid indices are 0 to 2; the last index, 3, is one
                       // past them.
                       const uint16_t indices[] = {0, 1, 3};
                       i->uploadFromVector(std::span<const uint16_t>(indices), 0, 3);
                       c.setVertexBufferAt(0, v.get(), 0, "float2");
                       c.setProgram(p.get());
                       c.drawTriangles(i.get());
                   },
                   "Context3D.drawTriangles: an index reaches past the 3 vertices"},
        MisuseCase{"TooManyTriangles",
                   [](Context3D& c) {
                       engine::ShaderAssembler a;
                       auto p = c.createProgram();
                       p->upload(a.assemble("vertex", "mov op, va0"), a.assemble("fragment", "mov oc, fc0"));
                       c.setProgram(p.get());
                       // Starting at index 3, 2 triangles need 6 indices, 3 through 8, but the
                       // buffer holds only 0 through 5.
                       c.drawTriangles(c.createIndexBuffer(6).get(), 3, 2);
                   },
                   "Context3D.drawTriangles: 2 triangles from index 3 reach past the 6 indices"},
        MisuseCase{"BlendFactor", [](Context3D& c) { c.setBlendFactors("one", "sourceAlphaa"); },
                   "Context3D.setBlendFactors: unknown blend factor \"sourceAlphaa\""},
        MisuseCase{"InvalidBytecode",
                   [](Context3D& c) {
                       // These bytes are refused as vertex bytecode; the expected text stops at
                       // "vertex program:", so the detail after it is left free.
                       c.createProgram()->upload(platform::ByteArray{0xa0, 1, 0, 0, 0, 0xa1, 0},
                                                 platform::ByteArray{});
                   },
                   "Program3D.upload: vertex program:"},
        MisuseCase{"ConstantsPastTheEnd",
                   [](Context3D& c) {
                       // Eight values fill two registers of four, 63 and 64, which the row's name
                       // puts past the end.
                       const double values[8] = {};
                       c.setProgramConstantsFromVector("fragment", 63, values, 2);
                   },
                   "Context3D.setProgramConstantsFromVector: registers 63 to 64"},
        MisuseCase{"ProgramType",
                   [](Context3D& c) { c.setProgramConstantsFromMatrix("pixel", 0, platform::Matrix3D()); },
                   "the program type must be \"vertex\" or \"fragment\""},
        MisuseCase{
            "StreamFormat",
            [](Context3D& c) { c.setVertexBufferAt(0, c.createVertexBuffer(1, 8).get(), 6, "float4"); },
            "Context3D.setVertexBufferAt: offset 6 with format float4 reaches past the 8 values"},
        MisuseCase{"TextureSize", [](Context3D& c) { c.createTexture(100, 64, "bgra", false); },
                   "Context3D.createTexture: the size 100 x 64 is not a power of two"},
        MisuseCase{"SmallMipSource",
                   [](Context3D& c) {
                       // Level 0 of an 8 x 8 texture needs a bitmap at least 8 x 8; this one is
                       // only 4 wide.
                       c.createTexture(8, 8, "bgra", false)->uploadFromBitmapData(BitmapData(4, 8), 0);
                   },
                   "Texture.uploadFromBitmapData: the bitmap of 4 x 8 is smaller than level 0 (8 x 8)"},
        MisuseCase{"SampledRenderTarget",
                   [](Context3D& c) {
                       engine::ShaderAssembler a;
                       auto p = c.createProgram();
                       p->upload(a.assemble("vertex", "mov op, va0\nmov v0, va0"),
                                 a.assemble("fragment", "tex oc, v0, fs0 <2d, linear>"));
                       auto v = c.createVertexBuffer(4, 8);
                       // The same texture is bound at fs0 and set as the render target, and
                       // drawTriangles refuses that pair.
                       auto target = c.createTexture(4, 4, "bgra", true);
                       c.setVertexBufferAt(0, v.get(), 0, "float2");
                       c.setTextureAt(0, target.get());
                       c.setRenderToTexture(target.get());
                       c.setProgram(p.get());
                       c.drawTriangles(c.createIndexBuffer(6).get());
                   },
                   "the texture at fs0 is also the render target"},
        MisuseCase{"DisposedRenderTarget",
                   [](Context3D& c) {
                       auto target = c.createTexture(4, 4, "bgra", true);
                       c.setRenderToTexture(target.get());
                       // Disposing the target after setRenderToTexture leaves the context pointing
                       // at it, so the next clear finds it disposed.
                       target->dispose();
                       c.clear();
                   },
                   "Context3D.clear: the texture rendered to was disposed"},
        MisuseCase{"DisposedBuffer",
                   [](Context3D& c) {
                       auto v = c.createVertexBuffer(1, 2);
                       // The refusal comes at setVertexBufferAt itself, before any draw.
                       v->dispose();
                       c.setVertexBufferAt(0, v.get(), 0, "float2");
                   },
                   "Context3D.setVertexBufferAt: the VertexBuffer3D was disposed"},
        MisuseCase{"TruncatedCompressedData",
                   [](Context3D& c) {
                       // Three bytes are fewer than the 10 that the message says the header takes.
                       c.createTexture(4, 4, "compressed", false)
                           ->uploadCompressedTextureFromByteArray(platform::ByteArray{'A', 'T', 'F'}, 0);
                   },
                   "Texture.uploadCompressedTextureFromByteArray: Invalid compressed texture data: the "
                   "header takes 10 bytes, only 3 are there"}),
    [](const testing::TestParamInfo<MisuseCase>& row) { return std::string(row.param.name); });

TEST_F(GpuTest, ARefusedUploadKeepsTheProgramThatWorked) {
    auto& c = context();
    auto p = program(kColorVertex, kColorFragment);
    // The fixture's program() has already uploaded working code; these three bytes are refused and
    // must not replace it.
    EXPECT_THROW(p->upload(platform::ByteArray{1, 2, 3}, platform::ByteArray{}), platform::Error);
    ASSERT_TRUE(p->isUploaded());
    draw(quad(0, 0, kSize, kSize, {0, 1, 0, 1}), p.get());
    // 0xff00ff00 is opaque green in ARGB, the quad's colour {0, 1, 0, 1}, so the earlier program
    // still draws.
    EXPECT_TRUE(pixelNear(readBack()->data()[0], 0xff00ff00));
    (void)c;
}

TEST_F(GpuTest, RecordingKeepsATraceOfTheCalls) {
    auto& c = context();
    auto p = program(kColorVertex, kColorFragment);
    auto q = quad(0, 0, 4, 4);
    // Only calls between setRecording(true) and setRecording(false) are kept; the setBlendFactors
    // after recording stops is absent from the list.
    c.setRecording(true);
    c.setBlendFactors("one", "oneMinusSourceAlpha");
    c.setScissorRectangle(platform::Rectangle(0, 0, 16, 8));
    // The fixture's draw() shows up as setProgram, a matrix upload, three vertex bindings and
    // drawTriangles, all recorded.
    draw(q, p.get());
    c.setScissorRectangle(std::nullopt);
    c.setRecording(false);
    c.setBlendFactors("one", "zero");

    // argumentText gives the label the trace uses for an object, so the expectations don't depend
    // on how objects are numbered.
    std::string program = Context3D::argumentText(p.get());
    std::string vertices = Context3D::argumentText(q.vertices.get());
    std::string indices = Context3D::argumentText(q.indices.get());
    // The matrix scales x by 1/16 and y by -1/16, then shifts by -1 and +1, so 0..32 maps onto
    // -1..1 with y reversed; offsets 0, 2 and 4 with float2, float2 and float4 split 8 values per
    // vertex.
    EXPECT_THAT(
        c.recordedCalls(),
        ElementsAre(
            "setBlendFactors(one, oneMinusSourceAlpha)", "setScissorRectangle(0, 0, 16, 8)",
            "setProgram(" + program + ")",
            "setProgramConstantsFromMatrix(vertex, 0, [0.0625, 0, 0, 0, 0, -0.0625, 0, 0, 0, 0, 1, 0, "
            "-1, 1, 0, 1], true)",
            "setVertexBufferAt(0, " + vertices + ", 0, float2)",
            "setVertexBufferAt(1, " + vertices + ", 2, float2)",
            "setVertexBufferAt(2, " + vertices + ", 4, float4)", "drawTriangles(" + indices + ", 0, 2)",
            "setScissorRectangle(null)"));
    // Filtering by name keeps only the drawTriangles entry.
    EXPECT_THAT(c.recordedCalls("drawTriangles"), ElementsAre("drawTriangles(" + indices + ", 0, 2)"));
    EXPECT_THAT(program, testing::StartsWith("Program3D#"));
}

TEST_F(GpuTest, ContextsSharingTheDriverKeepTheirOwnStateAndConstants) {
    auto& a = context();
    auto layer = make<platform::Stage3D>();
    // A second Stage3D asks for its own context, which only exists after runPending delivers the
    // request.
    layer->requestContext3D("auto", "baseline");
    platform::MainLoop::instance().runPending();
    Context3D& b = *layer->context3D();
    b.configureBackBuffer(kSize, kSize, 0, false);
    b.clear(0, 0, 0, 1);

    // The same program text in both: the driver's program is shared, the constants are not.
    engine::ShaderAssembler assembler;
    auto vertex = assembler.assemble("vertex", kColorVertex);
    auto fragment = assembler.assemble("fragment", "mov oc, fc0");
    auto pa = a.createProgram();
    pa->upload(vertex, fragment);
    auto pb = b.createProgram();
    pb->upload(vertex, fragment);
    const double red[4] = {1, 0, 0, 1};
    const double green[4] = {0, 1, 0, 1};
    // Each context holds its own fc0: red in a, green in b.
    a.setProgramConstantsFromVector("fragment", 0, red);
    b.setProgramConstantsFromVector("fragment", 0, green);
    // The 1 x 1 scissor in a lets only pixel 0 be drawn; pixel 5 stays opaque black.
    a.setScissorRectangle(platform::Rectangle(0, 0, 1, 1));

    auto qa = quad(0, 0, kSize, kSize);
    draw(qa, pa.get());
    auto vb = b.createVertexBuffer(4, 2);
    // The corners are already in clip space, and the identity matrix below leaves them there, so
    // the quad covers b's whole back buffer.
    const double corners[8] = {-1, 1, 1, 1, -1, -1, 1, -1};
    vb->uploadFromVector(std::span<const double>(corners), 0, 4);
    auto ib = b.createIndexBuffer(6);
    // Two triangles, 0-1-2 and 1-3-2, split the square along its diagonal.
    const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
    ib->uploadFromVector(std::span<const uint16_t>(indices), 0, 6);
    b.setProgram(pb.get());
    b.setProgramConstantsFromMatrix("vertex", 0,
                                    platform::Matrix3D({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    b.setVertexBufferAt(0, vb.get(), 0, "float2");
    // Slot 2 gets the same corners; the fragment program outputs fc0, so whatever slot 2 holds
    // does not show.
    b.setVertexBufferAt(2, vb.get(), 0, "float2");
    b.drawTriangles(ib.get());
    // Drawing in a again after b has set its constants shows that b did not overwrite a's fc0:
    // pixel 0 stays red.
    draw(qa, pa.get());

    auto pictureA = readBack();
    EXPECT_TRUE(pixelNear(pictureA->data()[0], 0xffff0000));
    EXPECT_TRUE(pixelNear(pictureA->data()[5], 0xff000000));
    auto pictureB = make<BitmapData>(kSize, kSize, true, 0);
    b.drawToBitmapData(*pictureB);
    EXPECT_TRUE(pixelNear(pictureB->data()[0], 0xff00ff00));
    // Row 5, column 5 of b, well inside the quad, is green too.
    EXPECT_TRUE(pixelNear(pictureB->data()[5 * kSize + 5], 0xff00ff00));
    // b belongs to this test's layer, not to the fixture, so it is disposed here.
    b.dispose();
}

TEST_F(GpuTest, DriverInfoNamesASoftwareRenderer) {
    // The context runs on a software OpenGL ES renderer, and driverInfo says so.
    EXPECT_THAT(context().driverInfo(), HasSubstr("OpenGL ES"));
    EXPECT_THAT(context().driverInfo(), HasSubstr("Software"));
}

// Runs last among these tests in the file order; the fixture makes a new context afterwards.
TEST_F(GpuTest, DeviceLossKillsTheResourcesAndAWorkingContextFollows) {
    platform::Stage3D& s3d = stage3D();
    Context3D* old = &context();
    auto buffer = old->createVertexBuffer(4, 8);
    auto texture = old->createTexture(4, 4, "bgra", false);
    int created = 0;
    // The listener is keyed by &created so that removeEventListener can find it later with a
    // different lambda.
    s3d.addEventListener(platform::Event::CONTEXT3D_CREATE,
                         platform::EventListener::keyed(&created, [&] { ++created; }));

    // The loss disposes the old context in place: driverInfo reads "Disposed", and the Stage3D
    // still points to the same object until the main loop runs.
    s3d.simulateDeviceLoss();
    EXPECT_EQ(old->driverInfo(), "Disposed");
    EXPECT_EQ(s3d.context3D(), old);
    // Disposing what died with the context is a silent no-op; using it is an error.
    buffer->dispose();
    texture->dispose();
    EXPECT_THROW(old->clear(), platform::Error);
    EXPECT_THROW(buffer->uploadFromVector(std::span<const double>(), 0, 0), platform::Error);
    // No CONTEXT3D_CREATE arrives before the main loop runs.
    EXPECT_EQ(created, 0);

    // runPending delivers the replacement context and its create event, counted once.
    platform::MainLoop::instance().runPending();
    s3d.removeEventListener(platform::Event::CONTEXT3D_CREATE,
                            platform::EventListener::keyed(&created, [] {}));
    EXPECT_EQ(created, 1);
    Context3D& fresh = *s3d.context3D();
    EXPECT_NE(&fresh, old);
    EXPECT_THAT(fresh.driverInfo(), HasSubstr("OpenGL ES"));

    // The fresh context is configured and cleared here before the fixture's helpers draw in it.
    fresh.configureBackBuffer(kSize, kSize, 0, false);
    fresh.clear(0, 0, 0, 1);
    auto p = program(kColorVertex, kColorFragment);
    draw(quad(0, 0, kSize, kSize, {1, 1, 0, 1}), p.get());
    // Opaque yellow, the quad's {1, 1, 0, 1}, read back shows the drawing reached a working
    // context.
    EXPECT_TRUE(pixelNear(readBack()->data()[0], 0xffffff00));
}

TEST_F(GpuTest, RequestsAnswerThroughTheMainLoop) {
    auto stage = make<platform::Stage>(16, 16);
    // stage3Ds()[1] is the stage's second layer.
    platform::Stage3D& s3d = *stage->stage3Ds()[1];
    std::vector<std::string> events;
    s3d.addEventListener(platform::Event::CONTEXT3D_CREATE,
                         platform::EventListener::keyed(&events, [&] { events.push_back("create"); }));
    s3d.addEventListener(platform::ErrorEvent::ERROR,
                         platform::EventListener::keyed(&events + 1, [&](platform::ErrorEvent& e) {
                             events.push_back("error " + std::to_string(e.errorID()));
                         }));
    // An unknown profile is refused at once with ArgumentError and queues no event.
    EXPECT_THROW(s3d.requestContext3D("auto", "ultra"), platform::ArgumentError);

    // The hook makes each "standard" request fail with kContextUnavailable and lets the others
    // through with 0.
    platform::Stage3D::setRequestHook([](const std::string&, const std::string& profile) {
        return profile == "standard" ? platform::Stage3D::kContextUnavailable : 0;
    });
    s3d.requestContext3D("auto", "standard");
    // Even the failure is not reported during the call; events only come from the main loop.
    EXPECT_TRUE(events.empty());
    platform::MainLoop::instance().runPending();
    s3d.requestContext3D("auto", "baselineConstrained");
    platform::MainLoop::instance().runPending();
    // Clearing the hook keeps it from affecting later tests.
    platform::Stage3D::setRequestHook(nullptr);
    // The failed request yields an error event with ID 3702, ahead of the second request's create.
    EXPECT_THAT(events, ElementsAre("error 3702", "create"));
    ASSERT_NE(s3d.context3D(), nullptr);
    // The context that exists is the one from the second request.
    EXPECT_EQ(s3d.context3D()->profile(), "baselineConstrained");
    s3d.context3D()->dispose();
}

} // namespace

namespace {

TEST_F(GpuTest, AContextOutlivingItsLayerIsDisposed) {
    auto layer = make<platform::Stage3D>();
    layer->requestContext3D("auto", "baseline");
    platform::MainLoop::instance().runPending();
    platform::Ref<Context3D> kept(layer->context3D());
    kept->configureBackBuffer(8, 8, 0, false);
    // Releasing the last handle on the layer disposes the context it created, even though kept
    // still holds it.
    layer = nullptr;
    EXPECT_EQ(kept->driverInfo(), "Disposed");
    EXPECT_THROW(kept->present(), platform::Error);
    // Disposing an already disposed context does not throw.
    kept->dispose();
}

} // namespace
