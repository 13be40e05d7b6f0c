// Bitmap-font text: laying out a 200-character text in the built-in font (wrapped, centred,
// kerning on), and a frame in which a 200-character text field changes its text, is laid out
// again, stamped into its quad batch and drawn. Each frame ends by reading one pixel back, so
// the driver's work is inside the time. The "allocs" counter is heap allocations per
// iteration; with warm pools the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "render/BitmapFont.h"
#include "render/Engine.h"
#include "render/QuadBatch.h"
#include "render/TextField.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

#include <cstdlib>
#include <string>

namespace {

using platform::make;
using platform::Ref;

engine::Engine& theEngine() {
    static Ref<platform::Stage> nativeStage = make<platform::Stage>(320, 480);
    static Ref<engine::Engine> engineObject = [] {
        platform::MainLoop::instance().useVirtualClock();
        auto e = make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(), nativeStage, std::nullopt,
                                      nullptr, "auto", "baselineConstrained");
        e->start();
        platform::MainLoop::instance().runPending();
        return e;
    }();
    return *engineObject;
}

// 200 characters of words, with a digit that differs between the two variants.
std::string sampleText(char digit) {
    std::string text;
    while (text.size() < 200)
        text += "Score 1234 Level 7 The quick brown fox jumps over the lazy dog. ";
    text.resize(200);
    text[6] = digit;
    return text;
}

void BM_LayoutText(benchmark::State& state) {
    theEngine();
    auto font = make<engine::BitmapFont>();
    const std::string text = sampleText('1');
    font->arrangeChars(240, 120, text);
    engine::CharLocation::rechargePool();
    const long before = bench::gAllocations.load();
    for (auto _ : state) {
        engine::CharLocation::List& placed = font->arrangeChars(240, 120, text);
        benchmark::DoNotOptimize(placed.data());
        engine::CharLocation::rechargePool();
    }
    state.counters["allocs"] =
        benchmark::Counter(double(bench::gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    font->dispose();
}
BENCHMARK(BM_LayoutText)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTextField(benchmark::State& state) {
    engine::Engine& e = theEngine();
    const std::string texts[2] = {sampleText('1'), sampleText('2')};
    auto field = make<engine::TextField>(240, 120, texts[0], "mini", -1, 0xffffff);
    e.stage()->addChild(field);
    auto probe = make<platform::BitmapData>(1, 1, true, 0u);
    // Two frames first, so that the batch, its buffers and the pools exist before counting.
    for (const std::string& text : texts) {
        field->setText(text);
        e.render();
    }
    int frame = 0;
    const long before = bench::gAllocations.load();
    for (auto _ : state) {
        field->setText(texts[++frame % 2]);
        e.render();
        engine::Engine::currentContext()->drawToBitmapData(*probe);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(bench::gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = field->quadBatch()->numQuads();
    e.stage()->removeChildren(0, -1, true);
}
BENCHMARK(BM_FrameOfTextField)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
