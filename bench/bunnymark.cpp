// The bunnymark: N quads bouncing under gravity inside a 640 x 1136 stage, drawn by the engine
// with its own render support, for N = 1,000 and 10,000. One iteration is one frame, timed in
// three parts:
//   update_ms   moving every quad (what a game's enter-frame work costs)
//   batch_ms    walking the tree and collecting the quads into the current batch
//   gpu_ms      drawing the batch, presenting, and reading one pixel back so that the driver's
//               work is inside the time
// Each part reports its mean and 95th percentile in milliseconds per frame. "draws" is the
// number of draw calls per frame (quads sharing state make one), "allocs" the heap allocations
// per frame in the steady state (it should be 0).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "render/RenderSupport.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using platform::make;
using platform::Ref;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr double kGravity = 0.5;

struct Bunny {
    Ref<engine::Quad> quad;
    double speedX;
    double speedY;
};

class Bunnymark {
public:
    Bunnymark() {
        platform::MainLoop::instance().useVirtualClock();
        mNativeStage = make<platform::Stage>(kWidth, kHeight);
        mEngine = make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(), mNativeStage);
        platform::MainLoop::instance().runPending();
        mRoot = static_cast<engine::Sprite*>(mEngine->root());
    }
    ~Bunnymark() {
        mBunnies.clear();
        mEngine->dispose();
    }

    void populate(int count) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        mRoot->removeChildren(0, -1, true);
        mBunnies.clear();
        for (int i = 0; i < count; ++i) {
            auto quad =
                make<engine::Quad>(26, 37, 0x808080 + static_cast<std::uint32_t>(unit(random) * 0x7f7f7f));
            quad->setX(unit(random) * kWidth);
            quad->setY(unit(random) * kHeight * 0.5);
            mRoot->addChild(quad);
            mBunnies.push_back({quad, unit(random) * 10, unit(random) * 10 - 5});
        }
    }

    void update() {
        for (Bunny& b : mBunnies) {
            double x = b.quad->x() + b.speedX;
            double y = b.quad->y() + b.speedY;
            b.speedY += kGravity;
            if (x > kWidth) {
                b.speedX *= -1;
                x = kWidth;
            } else if (x < 0) {
                b.speedX *= -1;
                x = 0;
            }
            if (y > kHeight) {
                b.speedY *= -0.85;
                y = kHeight;
            } else if (y < 0) {
                b.speedY = 0;
                y = 0;
            }
            b.quad->setX(x);
            b.quad->setY(y);
        }
    }

    // What the engine's render does, split where the timing wants it.
    void batch() {
        engine::RenderSupport& support = *mEngine->support();
        platform::Context3D& context = *mEngine->context();
        support.nextFrame();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        support.setRenderTarget(nullptr);
        support.setProjectionMatrix(0, 0, kWidth, kHeight, kWidth, kHeight,
                                    &mEngine->stage()->cameraPosition());
        engine::RenderSupport::clearContext(mEngine->stage()->color(), 1.0);
        mEngine->stage()->render(support, 1.0);
    }

    void draw() {
        mEngine->support()->finishQuadBatch();
        mEngine->context()->present();
        mEngine->context()->drawToBitmapData(*mProbe);
    }

    int drawCount() const { return mEngine->support()->drawCount(); }

private:
    Ref<platform::Stage> mNativeStage;
    Ref<engine::Engine> mEngine;
    engine::Sprite* mRoot = nullptr;
    std::vector<Bunny> mBunnies;
    Ref<platform::BitmapData> mProbe = make<platform::BitmapData>(1, 1, true, 0);
};

Bunnymark& scene() {
    static Bunnymark instance;
    return instance;
}

struct Samples {
    std::vector<double> values;
    double mean() const {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0 : sum / static_cast<double>(values.size());
    }
    double percentile95() {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        return values[static_cast<std::size_t>(static_cast<double>(values.size() - 1) * 0.95)];
    }
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Bunnies(benchmark::State& state) {
    Bunnymark& mark = scene();
    mark.populate(static_cast<int>(state.range(0)));
    // Warm up: programs assembled, buffers grown, pools filled.
    for (int i = 0; i < 5; ++i) {
        mark.update();
        mark.batch();
        mark.draw();
    }
    Samples update, batching, gpu;
    const std::size_t reserve = 100000;
    update.values.reserve(reserve);
    batching.values.reserve(reserve);
    gpu.values.reserve(reserve);
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::gAllocations.load();
        Clock::time_point start = Clock::now();
        mark.update();
        double updateTime = millisecondsSince(start);
        start = Clock::now();
        mark.batch();
        double batchTime = millisecondsSince(start);
        start = Clock::now();
        mark.draw();
        double gpuTime = millisecondsSince(start);
        allocations += bench::gAllocations.load() - before;
        if (update.values.size() < reserve) {
            update.values.push_back(updateTime);
            batching.values.push_back(batchTime);
            gpu.values.push_back(gpuTime);
        }
    }
    state.counters["update_ms"] = update.mean();
    state.counters["update_p95"] = update.percentile95();
    state.counters["batch_ms"] = batching.mean();
    state.counters["batch_p95"] = batching.percentile95();
    state.counters["gpu_ms"] = gpu.mean();
    state.counters["gpu_p95"] = gpu.percentile95();
    state.counters["draws"] = mark.drawCount();
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Bunnies)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
