#pragma once

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/IndexBuffer3D.h"
#include "platform/MainLoop.h"
#include "platform/Program3D.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "platform/VertexBuffer3D.h"
#include "render/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// One stage and one GPU context for the whole test binary: the driver's start and each new
// program's first draw are slow, so tests share them and reset the state they touch.
class GpuTest : public testing::Test {
protected:
    static constexpr int kSize = 32;

    static platform::Stage3D& stage3D() {
        // A stage would run frames in every other test's main loop: the GPU layer alone serves.
        static platform::Ref<platform::Stage3D> layer = platform::make<platform::Stage3D>();
        return *layer;
    }

    // The shared context, made (or re-made after a test lost it) on first use.
    static platform::Context3D& context() {
        platform::Stage3D& s3d = stage3D();
        if (!s3d.context3D() || s3d.context3D()->isDisposed()) {
            s3d.requestContext3D("auto", "baseline");
            platform::MainLoop::instance().runPending();
        }
        return *s3d.context3D();
    }

    void SetUp() override {
        platform::MainLoop::instance().useVirtualClock();
        platform::Context3D& c = context();
        c.setEnableErrorChecking(true);
        c.setRecording(false);
        c.clearRecordedCalls();
        c.setOverlay(nullptr);
        c.setRenderToBackBuffer();
        c.setScissorRectangle(std::nullopt);
        c.setBlendFactors("one", "zero");
        for (int i = 0; i < platform::Context3D::kMaxVertexStreams; ++i)
            c.setVertexBufferAt(i, nullptr);
        for (int i = 0; i < platform::Context3D::kMaxSamplers; ++i)
            c.setTextureAt(i, nullptr);
        c.configureBackBuffer(kSize, kSize, 0, false);
        c.clear(0, 0, 0, 1);
    }

    void TearDown() override { platform::MainLoop::instance().reset(); }

    static platform::Ref<platform::Program3D> program(const std::string& vertex, const std::string& fragment,
                                                      uint32_t version = 1) {
        engine::ShaderAssembler assembler;
        platform::ByteArray vs = assembler.assemble("vertex", vertex, version);
        EXPECT_EQ(assembler.error(), "");
        platform::ByteArray fs = assembler.assemble("fragment", fragment, version);
        EXPECT_EQ(assembler.error(), "");
        auto p = context().createProgram();
        p->upload(vs, fs);
        return p;
    }

    // Pixel coordinates (top left origin) to clip space, for `m44 op, va0, vc0`.
    static platform::Matrix3D pixelProjection(int width, int height) {
        platform::Matrix3D m;
        m.setRawData({2.0 / width, 0, 0, 0, 0, -2.0 / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1});
        return m;
    }

    // A quad from (x0, y0) to (x1, y1) in pixels with texture coordinates (0, 0) to (1, 1) and
    // a colour per vertex: x, y, u, v, r, g, b, a.
    struct Quad {
        platform::Ref<platform::VertexBuffer3D> vertices;
        platform::Ref<platform::IndexBuffer3D> indices;
    };
    static Quad quad(double x0, double y0, double x1, double y1, std::vector<double> rgba = {1, 1, 1, 1}) {
        platform::Context3D& c = context();
        std::vector<double> data;
        double corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
        for (auto& corner : corners) {
            data.insert(data.end(), corner, corner + 4);
            data.insert(data.end(), rgba.begin(), rgba.end());
        }
        Quad q;
        q.vertices = c.createVertexBuffer(4, 8);
        q.vertices->uploadFromVector(std::span<const double>(data), 0, 4);
        q.indices = c.createIndexBuffer(6);
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
        q.indices->uploadFromVector(std::span<const uint16_t>(indices), 0, 6);
        return q;
    }

    // Binds the quad's streams (va0 position, va1 texture coordinates, va2 colour) and the
    // pixel projection, and draws it with the program.
    static void draw(const Quad& q, platform::Program3D* p, int width = kSize, int height = kSize) {
        platform::Context3D& c = context();
        c.setProgram(p);
        c.setProgramConstantsFromMatrix("vertex", 0, pixelProjection(width, height), true);
        c.setVertexBufferAt(0, q.vertices.get(), 0, "float2");
        c.setVertexBufferAt(1, q.vertices.get(), 2, "float2");
        c.setVertexBufferAt(2, q.vertices.get(), 4, "float4");
        c.drawTriangles(q.indices.get(), 0, 2);
    }

public:
    static constexpr const char* kColorVertex = "m44 op, va0, vc0\nmov v0, va2\n";
    static constexpr const char* kColorFragment = "mov oc, v0\n";
    static constexpr const char* kTextureVertex = "m44 op, va0, vc0\nmov v0, va1\n";

protected:
    static platform::Ref<platform::BitmapData> readBack(int width = kSize, int height = kSize) {
        auto bitmap = platform::make<platform::BitmapData>(width, height, true, 0);
        context().drawToBitmapData(*bitmap);
        return bitmap;
    }
};

// Channels of a premultiplied pixel, each within `tolerance` levels of the expected 0xAARRGGBB.
inline testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xff);
        int e = static_cast<int>((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel 0x%08x, expected 0x%08x", actual, expected);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}
