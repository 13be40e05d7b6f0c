// A juggler advancing 1,000 eight-frame movie clips per frame: looping silently, and looping
// with a "complete" listener (a pooled event at every pass over the end). The "allocs"
// counter is heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "render/Texture.h"
#include "scene/Event.h"
#include "scene/Juggler.h"
#include "scene/Listener.h"
#include "scene/MovieClip.h"

namespace {

using namespace engine;
using platform::make;

constexpr int kCount = 1000;
constexpr double kFrame = 1.0 / 60;

// Frames only need distinct textures; nothing is drawn.
class FrameTexture : public Texture {
public:
    double width() const override { return 32; }
    double height() const override { return 32; }
    double nativeWidth() const override { return 32; }
    double nativeHeight() const override { return 32; }
    double scale() const override { return 1; }
    bool premultipliedAlpha() const override { return true; }
};

void AdvanceMovieClips(benchmark::State& state) {
    const bool listening = state.range(0) != 0;
    std::vector<Ref<Texture>> frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(make<FrameTexture>());
    Ref<Juggler> juggler = make<Juggler>();
    std::vector<Ref<MovieClip>> clips;
    long completes = 0;
    for (int i = 0; i < kCount; ++i) {
        clips.push_back(make<MovieClip>(frames, 24));
        if (listening)
            clips.back()->addEventListener(Event::COMPLETE,
                                           Listener(&completes, [&completes] { ++completes; }));
        juggler->add(clips.back().get());
        // Spread the clips over the sequence so that frames change every step.
        clips.back()->advanceTime(i * 0.001);
    }
    for (int i = 0; i < 120; ++i)
        juggler->advanceTime(kFrame); // warm the event pool
    long before = bench::gAllocations.load();
    for (auto _ : state)
        juggler->advanceTime(kFrame);
    state.counters["allocs"] =
        benchmark::Counter(double(bench::gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(completes);
}
BENCHMARK(AdvanceMovieClips)->Arg(0)->Arg(1)->ArgName("listening");

} // namespace

BENCHMARK_MAIN();
