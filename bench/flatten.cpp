// A sprite of 1,000 quads drawn live (the tree walked and every quad batched each frame) and
// flattened (its compiled batches drawn directly), in two layouts:
//   same state   1,000 untextured quads, which batch into one draw either way
//   alternating  images of two textures in turn, which break the batch at every quad when
//                drawn live; flattened with `ignoreChildOrder` they merge into two batches
// One iteration is one frame: the engine's render, presented, and one pixel read back so that
// the driver's work is inside the time. "frame_ms" is the mean time per frame, "draws" the draw
// calls per frame, "allocs" the heap allocations per frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

using platform::make;
using platform::Ref;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kQuads = 1000;

class Scene {
public:
    Scene() {
        platform::MainLoop::instance().useVirtualClock();
        mNativeStage = make<platform::Stage>(kWidth, kHeight);
        mEngine = make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(), mNativeStage);
        platform::MainLoop::instance().runPending();
        mTextures[0] = engine::Texture::fromColor(16, 16, 0xffff0000u);
        mTextures[1] = engine::Texture::fromColor(16, 16, 0xff00ff00u);
    }
    ~Scene() {
        mSprite = nullptr;
        mTextures[0]->dispose();
        mTextures[1]->dispose();
        mEngine->dispose();
    }

    void build(bool alternating, bool flattened) {
        if (mSprite) mSprite->removeFromParent(true);
        mSprite = make<engine::Sprite>();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < kQuads; ++i) {
            Ref<engine::Quad> quad;
            if (alternating)
                quad = make<engine::Image>(mTextures[i % 2]);
            else
                quad = make<engine::Quad>(16, 16,
                                          0x808080 + static_cast<std::uint32_t>(unit(random) * 0x7f7f7f));
            quad->setX(unit(random) * kWidth);
            quad->setY(unit(random) * kHeight);
            quad->setRotation(unit(random) * 3);
            mSprite->addChild(quad);
        }
        mEngine->stage()->addChild(mSprite);
        if (flattened) mSprite->flatten(true);
    }

    void frame() {
        mEngine->render();
        mEngine->context()->drawToBitmapData(*mProbe);
    }

    int drawCount() const { return mEngine->support()->drawCount(); }

private:
    Ref<platform::Stage> mNativeStage;
    Ref<engine::Engine> mEngine;
    Ref<engine::Texture> mTextures[2];
    Ref<engine::Sprite> mSprite;
    Ref<platform::BitmapData> mProbe = make<platform::BitmapData>(1, 1, true, 0);
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// range(0): 1 for alternating textures; range(1): 1 for flattened.
void Frame(benchmark::State& state) {
    Scene& s = scene();
    s.build(state.range(0) != 0, state.range(1) != 0);
    // Warm up: programs assembled, buffers grown, the flattened sprite compiled.
    for (int i = 0; i < 5; ++i)
        s.frame();
    double total = 0;
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::gAllocations.load();
        Clock::time_point start = Clock::now();
        s.frame();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        allocations += bench::gAllocations.load() - before;
    }
    auto iterations = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = total / iterations;
    state.counters["draws"] = s.drawCount();
    state.counters["allocs"] = static_cast<double>(allocations) / iterations;
}
BENCHMARK(Frame)
    ->ArgNames({"alternating", "flattened"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
