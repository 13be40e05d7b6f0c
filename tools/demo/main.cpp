// The framework demo: animated shapes drawn through the GPU layer with programs made by the
// shader assembler. Until the game exists, this is what ./run.sh shows.
//
//   zolvane-demo [--headless] [--frames N] [--screenshot FILE]
//
// --headless draws without a display (the offscreen video driver, virtual clock); --frames
// stops after N frames; --screenshot writes the last frame to a PNG file (headless, the back
// buffer; in a window, what the window shows).
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/IndexBuffer3D.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/PngCodec.h"
#include "platform/Program3D.h"
#include "platform/Stage.h"
#include "platform/Texture.h"
#include "platform/VertexBuffer3D.h"
#include "platform/Window.h"
#include "render/ShaderAssembler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using platform::Ref;

struct Options {
    bool headless = false;
    int frames = -1;
    std::string screenshot;
};

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kCircleSegments = 48;
constexpr int kMaxVertices = 4096;
constexpr int kMaxIndices = 12288;
constexpr double kPi = std::numbers::pi;

// Vertices of x, y, u, v, r, g, b, a (premultiplied), appended shape by shape every frame.
class Mesh {
public:
    void clear() {
        vertices.clear();
        indices.clear();
    }
    void vertex(double x, double y, double u, double v, double r, double g, double b, double a) {
        vertices.insert(vertices.end(), {x, y, u, v, r * a, g * a, b * a, a});
    }
    uint16_t count() const { return static_cast<uint16_t>(vertices.size() / 8); }

    void rotatedSquare(double cx, double cy, double size, double angle, double r, double g, double b,
                       double a) {
        uint16_t first = count();
        for (int i = 0; i < 4; ++i) {
            double corner = angle + kPi / 4 + i * kPi / 2;
            vertex(cx + std::cos(corner) * size, cy + std::sin(corner) * size, 0, 0, r, g, b, a);
        }
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first,
                                       uint16_t(first + 2), uint16_t(first + 3)});
    }

    void circle(double cx, double cy, double radius, double r, double g, double b, double a) {
        uint16_t centre = count();
        vertex(cx, cy, 0, 0, r, g, b, a);
        for (int i = 0; i < kCircleSegments; ++i) {
            double angle = 2 * kPi * i / kCircleSegments;
            // The rim fades out: a soft edge from vertex colours alone.
            vertex(cx + std::cos(angle) * radius, cy + std::sin(angle) * radius, 0, 0, r, g, b, a * 0.2);
        }
        for (int i = 0; i < kCircleSegments; ++i) {
            indices.insert(indices.end(), {centre, uint16_t(centre + 1 + i),
                                           uint16_t(centre + 1 + (i + 1) % kCircleSegments)});
        }
    }

    void texturedQuad(double x, double y, double w, double h, double scroll) {
        uint16_t first = count();
        vertex(x, y, scroll, 0, 1, 1, 1, 1);
        vertex(x + w, y, scroll + 2, 0, 1, 1, 1, 1);
        vertex(x, y + h, scroll, 2, 1, 1, 1, 1);
        vertex(x + w, y + h, scroll + 2, 2, 1, 1, 1, 1);
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 1),
                                       uint16_t(first + 3), uint16_t(first + 2)});
    }

    std::vector<double> vertices;
    std::vector<uint16_t> indices;
};

class Demo {
public:
    Demo(Options options, Ref<platform::Stage> stage)
        : mOptions(std::move(options)), mStage(std::move(stage)) {}

    void start() {
        platform::Stage3D& stage3D = *mStage->stage3Ds()[0];
        stage3D.addEventListener(platform::Event::CONTEXT3D_CREATE,
                                 platform::EventListener::bind<&Demo::onContext>(this));
        stage3D.addEventListener(platform::ErrorEvent::ERROR,
                                 platform::EventListener::bind<&Demo::onError>(this));
        mStage->addEventListener(platform::Event::ENTER_FRAME,
                                 platform::EventListener::bind<&Demo::onFrame>(this));
        stage3D.requestContext3D("auto", "baseline");
    }

    int exitCode() const { return mExitCode; }

private:
    void onError(platform::ErrorEvent& event) {
        platform::trace("No GPU context: " + event.text());
        mExitCode = 1;
        platform::MainLoop::instance().quit();
    }

    void onContext() {
        mContext = mStage->stage3Ds()[0]->context3D();
        platform::trace("Display driver: " + mContext->driverInfo());
        mContext->configureBackBuffer(mStage->stageWidth(), mStage->stageHeight(), 0, false);

        engine::ShaderAssembler assembler;
        const char* vertex = "m44 op, va0, vc0\nmov v0, va1\nmov v1, va2\n";
        mShapes = mContext->createProgram();
        mShapes->upload(assembler.assemble("vertex", vertex), assembler.assemble("fragment", "mov oc, v1\n"));
        mTextured = mContext->createProgram();
        mTextured->upload(assembler.assemble("vertex", vertex),
                          assembler.assemble("fragment", "tex ft0, v0, fs0 <2d, linear, repeat, mipnone>\n"
                                                         "mul oc, ft0, v1\n"));

        // A checkerboard in two blues.
        auto bitmap = platform::make<platform::BitmapData>(64, 64, true, 0xff1d3557);
        for (int y = 0; y < 64; y += 16) {
            for (int x = (y / 16) % 2 * 16; x < 64; x += 32)
                bitmap->fillRect(platform::Rectangle(x, y, 16, 16), 0xff457b9d);
        }
        mTexture = mContext->createTexture(64, 64, "bgra", false);
        mTexture->uploadFromBitmapData(*bitmap, 0);

        mVertexBuffer = mContext->createVertexBuffer(kMaxVertices, 8, "dynamicDraw");
        mIndexBuffer = mContext->createIndexBuffer(kMaxIndices, "dynamicDraw");
    }

    void onFrame() {
        if (!mContext || mContext->isDisposed()) return;
        double t = mFrame / 60.0;
        double w = mStage->stageWidth();
        double h = mStage->stageHeight();

        mMesh.clear();
        mMesh.texturedQuad(w * 0.1, h * 0.62, w * 0.8, h * 0.3, t * 0.25);
        uint16_t texturedIndices = static_cast<uint16_t>(mMesh.indices.size());
        for (int i = 0; i < 6; ++i) {
            double phase = t + i * kPi / 3;
            mMesh.circle(w * 0.5 + std::cos(phase) * w * 0.3, h * 0.32 + std::sin(phase) * w * 0.3,
                         w * 0.08 + std::sin(t * 2 + i) * w * 0.02, 0.9, 0.3 + 0.1 * i, 0.2, 0.9);
        }
        for (int i = 0; i < 5; ++i) {
            mMesh.rotatedSquare(w * (0.15 + 0.175 * i), h * 0.56 + std::sin(t * 3 + i) * h * 0.03, w * 0.05,
                                t * (1 + i * 0.3), 0.95, 0.85, 0.4, 0.85);
        }
        mVertexBuffer->uploadFromVector(std::span<const double>(mMesh.vertices), 0, mMesh.count());
        mIndexBuffer->uploadFromVector(std::span<const uint16_t>(mMesh.indices), 0,
                                       static_cast<int>(mMesh.indices.size()));

        platform::Matrix3D projection;
        projection.setRawData({2.0 / w, 0, 0, 0, 0, -2.0 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1});
        mContext->clear(0.08, 0.09, 0.12, 1);
        mContext->setBlendFactors("one", "oneMinusSourceAlpha");
        mContext->setVertexBufferAt(0, mVertexBuffer.get(), 0, "float2");
        mContext->setVertexBufferAt(1, mVertexBuffer.get(), 2, "float2");
        mContext->setVertexBufferAt(2, mVertexBuffer.get(), 4, "float4");

        mContext->setProgram(mTextured.get());
        mContext->setProgramConstantsFromMatrix("vertex", 0, projection, true);
        mContext->setTextureAt(0, mTexture.get());
        mContext->drawTriangles(mIndexBuffer.get(), 0, texturedIndices / 3);
        mContext->setTextureAt(0, nullptr);

        mContext->setProgram(mShapes.get());
        mContext->drawTriangles(mIndexBuffer.get(), texturedIndices,
                                static_cast<int>(mMesh.indices.size() - texturedIndices) / 3);

        ++mFrame;
        bool last = mOptions.frames >= 0 && mFrame >= mOptions.frames;
        if (last && !mOptions.screenshot.empty()) {
            if (mOptions.headless) {
                auto shot = platform::make<platform::BitmapData>(mContext->backBufferWidth(),
                                                                 mContext->backBufferHeight(), false, 0);
                mContext->drawToBitmapData(*shot);
                platform::PngCodec::encodeFile(*shot, mOptions.screenshot);
            } else {
                platform::Window::instance().requestScreenshot(mOptions.screenshot);
            }
        }
        mContext->present();
        if (last) platform::MainLoop::instance().quit();
    }

    Options mOptions;
    Ref<platform::Stage> mStage;
    platform::Context3D* mContext = nullptr;
    Ref<platform::Program3D> mShapes;
    Ref<platform::Program3D> mTextured;
    Ref<platform::Texture> mTexture;
    Ref<platform::VertexBuffer3D> mVertexBuffer;
    Ref<platform::IndexBuffer3D> mIndexBuffer;
    Mesh mMesh;
    int mFrame = 0;
    int mExitCode = 0;
};

int usage() {
    std::cerr << "usage: zolvane-demo [--headless] [--frames N] [--screenshot FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 1000000) return usage();
            options.frames = static_cast<int>(frames);
        } else if (argument == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else {
            return usage();
        }
    }
    // Without a display and without an end, a headless run would never stop.
    if (options.headless && options.frames < 0) options.frames = 60;
    if (!options.screenshot.empty() && options.frames < 0) options.frames = 60;
    // Before anything asks for the video system or the clock.
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    try {
        platform::trace("Zolvane framework demo");
        auto stage = platform::make<platform::Stage>(kWidth, kHeight);
        stage->setFrameRate(60);
        stage->openWindow("Zolvane demo");
        // SDL falls back to drawing offscreen where there is no display: nobody would see the
        // window, so the run ends as a headless one would.
        if (!options.headless && !platform::Window::instance().isOnScreen()) {
            platform::trace("No display found: drawing offscreen (try --headless --screenshot FILE)");
            if (options.frames < 0) options.frames = 60;
        }
        Demo demo(options, stage);
        demo.start();
        platform::MainLoop::instance().run();
        return demo.exitCode();
    } catch (const std::exception& error) {
        std::cerr << "zolvane-demo: " << error.what() << "\n";
        return 1;
    }
}
