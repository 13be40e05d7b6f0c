// A filtered quad on a 640 x 960 stage, drawn through 1 or 3 passes, and the same output drawn
// from the filter's cache. One iteration is one frame: the tree walked, the passes drawn, the
// frame presented and one pixel read back so that the driver's work is inside the time.
// "allocs" is the heap allocations per frame in the steady state (it should be 0).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Program3D.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "render/FragmentFilter.h"
#include "render/RenderSupport.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace {

using platform::make;
using platform::Ref;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// Swaps red and blue.
class SwapFilter : public engine::FragmentFilter {
public:
    explicit SwapFilter(int numPasses) : FragmentFilter(numPasses) {}

protected:
    void createPrograms() override {
        mProgram = assembleAgal("tex ft0, v0, fs0 <2d, clamp, linear, mipnone>\nmov oc, ft0.zyxw");
    }
    void activate(int, platform::Context3D& context, engine::Texture*) override {
        context.setProgram(mProgram.get());
    }

private:
    Ref<platform::Program3D> mProgram;
};

class FilterScene {
public:
    FilterScene() {
        platform::MainLoop::instance().useVirtualClock();
        mNativeStage = make<platform::Stage>(kWidth, kHeight);
        mEngine = make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(), mNativeStage);
        platform::MainLoop::instance().runPending();
        mQuad = make<engine::Quad>(300, 200, 0xff8000);
        mQuad->setX(100);
        mQuad->setY(100);
        static_cast<engine::Sprite*>(mEngine->root())->addChild(mQuad);
    }
    ~FilterScene() {
        mQuad = nullptr;
        mEngine->dispose();
    }

    void use(int numPasses, bool cached) {
        if (mQuad->filter()) mQuad->filter()->dispose();
        auto filter = make<SwapFilter>(numPasses);
        if (cached) filter->cache();
        mQuad->setFilter(filter);
    }

    void frame() {
        engine::RenderSupport& support = *mEngine->support();
        platform::Context3D& context = *mEngine->context();
        support.nextFrame();
        support.setRenderTarget(nullptr);
        support.setProjectionMatrix(0, 0, kWidth, kHeight, kWidth, kHeight,
                                    &mEngine->stage()->cameraPosition());
        engine::RenderSupport::clearContext(mEngine->stage()->color(), 1.0);
        mEngine->stage()->render(support, 1.0);
        support.finishQuadBatch();
        context.present();
        context.drawToBitmapData(*mProbe);
    }

private:
    Ref<platform::Stage> mNativeStage;
    Ref<engine::Engine> mEngine;
    Ref<engine::Quad> mQuad;
    Ref<platform::BitmapData> mProbe = make<platform::BitmapData>(1, 1, true, 0);
};

FilterScene& scene() {
    static FilterScene instance;
    return instance;
}

void FilteredQuad(benchmark::State& state) {
    FilterScene& s = scene();
    s.use(static_cast<int>(state.range(0)), state.range(1) != 0);
    // Warm up: programs, buffers, pass textures and the cache made.
    for (int i = 0; i < 5; ++i)
        s.frame();
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::gAllocations.load();
        s.frame();
        allocations += bench::gAllocations.load() - before;
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

BENCHMARK(FilteredQuad)->ArgNames({"passes", "cached"})->Args({1, 0})->Args({3, 0})->Args({1, 1});

} // namespace

BENCHMARK_MAIN();
