// Drawing through the GPU layer on this machine's driver: 1,000 and 10,000 textured, blended
// quads in one draw call into a 640 x 1136 back buffer, and a frame with nothing drawn.
// Each iteration ends by reading one pixel back, so the driver's work is inside the time.
// The "allocs" counter is heap allocations per iteration; the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/IndexBuffer3D.h"
#include "platform/MainLoop.h"
#include "platform/Program3D.h"
#include "platform/Stage3D.h"
#include "platform/Texture.h"
#include "platform/VertexBuffer3D.h"
#include "render/ShaderAssembler.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using platform::Ref;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

platform::Context3D& context() {
    static Ref<platform::Stage3D> stage3D = [] {
        auto layer = platform::make<platform::Stage3D>();
        layer->requestContext3D("auto", "baseline");
        platform::MainLoop::instance().runPending();
        layer->context3D()->configureBackBuffer(kWidth, kHeight, 0, false);
        return layer;
    }();
    return *stage3D->context3D();
}

struct Scene {
    Ref<platform::Program3D> program;
    Ref<platform::Texture> texture;
    Ref<platform::VertexBuffer3D> vertices;
    Ref<platform::IndexBuffer3D> indices;
    Ref<platform::BitmapData> probe = platform::make<platform::BitmapData>(1, 1, true, 0);
};

// Quads of 32 x 32 pixels scattered over the target, each with the whole 64 x 64 texture and a
// half-transparent premultiplied colour: x, y, u, v, r, g, b, a per vertex, as batches draw.
Scene makeScene(int quads) {
    auto& c = context();
    Scene scene;
    engine::ShaderAssembler assembler;
    scene.program = c.createProgram();
    scene.program->upload(
        assembler.assemble("vertex", "m44 op, va0, vc1\nmul v0, va1, vc0\nmov v1, va2\n"),
        assembler.assemble("fragment", "tex ft1, v1, fs0 <2d, clamp, linear, mipnone>\nmul oc, ft1, v0\n"));
    auto bitmap = platform::make<platform::BitmapData>(64, 64, true, 0xffe63946);
    scene.texture = c.createTexture(64, 64, "bgra", false);
    scene.texture->uploadFromBitmapData(*bitmap, 0);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, kWidth - 32);
    std::uniform_real_distribution<double> y(0, kHeight - 32);
    std::vector<double> data;
    std::vector<uint16_t> indices;
    for (int q = 0; q < quads; ++q) {
        double left = x(random);
        double top = y(random);
        double corners[4][4] = {
            {left, top, 0, 0}, {left + 32, top, 1, 0}, {left, top + 32, 0, 1}, {left + 32, top + 32, 1, 1}};
        for (auto& corner : corners)
            data.insert(data.end(), {corner[0], corner[1], 0.5, 0.5, 0.5, 0.5, corner[2], corner[3]});
        auto v = static_cast<uint16_t>(q * 4);
        indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3),
                                       uint16_t(v + 2)});
    }
    scene.vertices = c.createVertexBuffer(quads * 4, 8);
    scene.vertices->uploadFromVector(std::span<const double>(data), 0, quads * 4);
    scene.indices = c.createIndexBuffer(quads * 6);
    scene.indices->uploadFromVector(std::span<const uint16_t>(indices), 0, quads * 6);
    return scene;
}

void TexturedBlendedQuads(benchmark::State& state) {
    auto& c = context();
    int quads = static_cast<int>(state.range(0));
    Scene scene = makeScene(quads);
    platform::Matrix3D projection;
    projection.setRawData({2.0 / kWidth, 0, 0, 0, 0, -2.0 / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1});
    const double alpha[4] = {1, 1, 1, 1};
    bench::measure(state, [&] {
        c.clear(0, 0, 0, 1);
        c.setBlendFactors("one", "oneMinusSourceAlpha");
        c.setProgram(scene.program.get());
        c.setProgramConstantsFromVector("vertex", 0, alpha, 1);
        c.setProgramConstantsFromMatrix("vertex", 1, projection, true);
        c.setVertexBufferAt(0, scene.vertices.get(), 0, "float2");
        c.setVertexBufferAt(1, scene.vertices.get(), 2, "float4");
        c.setVertexBufferAt(2, scene.vertices.get(), 6, "float2");
        c.setTextureAt(0, scene.texture.get());
        c.drawTriangles(scene.indices.get(), 0, quads * 2);
        c.drawToBitmapData(*scene.probe);
    });
    c.setTextureAt(0, nullptr);
    for (int i = 0; i < 3; ++i)
        c.setVertexBufferAt(i, nullptr);
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(TexturedBlendedQuads)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void EmptyFrame(benchmark::State& state) {
    auto& c = context();
    auto probe = platform::make<platform::BitmapData>(1, 1, true, 0);
    bench::measure(state, [&] {
        c.clear(0, 0, 0, 1);
        c.present();
        c.drawToBitmapData(*probe);
    });
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
