// A juggler advancing 10,000 tweens per frame, 10,000 repeated calls per frame, and tweens that
// finish and start again from the pool. The "allocs" counter is heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "platform/PropertyTable.h"
#include "scene/DelayedCall.h"
#include "scene/Juggler.h"
#include "scene/Tween.h"

namespace {

using namespace engine;
using platform::make;

constexpr int kCount = 10000;
constexpr double kFrame = 1.0 / 60;

class Dot : public platform::Object {
public:
    double x() const noexcept { return mX; }
    void setX(double value) { mX = value; }
    double y() const noexcept { return mY; }
    void setY(double value) { mY = value; }

    static const platform::PropertyTable& classProperties() {
        static const platform::PropertyTable table = platform::PropertyTable(&Object::classProperties())
                                                         .add<&Dot::x, &Dot::setX>("x")
                                                         .add<&Dot::y, &Dot::setY>("y");
        return table;
    }
    const platform::PropertyTable& properties() const override { return classProperties(); }

private:
    double mX = 0;
    double mY = 0;
};

std::vector<Ref<Dot>> makeDots() {
    std::vector<Ref<Dot>> dots;
    for (int i = 0; i < kCount; ++i)
        dots.push_back(make<Dot>());
    return dots;
}

// Endless back-and-forth tweens: the steady state of a busy scene.
void AdvanceTenThousandTweens(benchmark::State& state) {
    std::vector<Ref<Dot>> dots = makeDots();
    Ref<Juggler> juggler = make<Juggler>();
    for (int i = 0; i < kCount; ++i)
        juggler->tween(
            dots[i], 0.5 + i % 7 * 0.1,
            {{"x", 100}, {"y", 50}, {"transition", "easeInOut"}, {"repeatCount", 0}, {"reverse", true}});
    bench::measure(
        state, [&] { juggler->advanceTime(kFrame); }, 120);
}

void AdvanceTenThousandRepeatedCalls(benchmark::State& state) {
    Ref<Juggler> juggler = make<Juggler>();
    long calls = 0;
    platform::Callable count([&calls] { ++calls; });
    for (int i = 0; i < kCount; ++i)
        juggler->repeatCall(count, 0.05 + i % 5 * 0.01);
    bench::measure(
        state, [&] { juggler->advanceTime(kFrame); }, 120);
    benchmark::DoNotOptimize(calls);
}

// Ten thousand one-second tweens, staggered so that about 167 finish per frame; each one's
// onComplete asks for a new tween, which the pool hands back. The tween itself is reused; what
// still allocates (about seven per recycled tween) is its listener table, which going back to the
// pool drops and the juggler's two listeners build again.
struct Recycler {
    Juggler* juggler = nullptr;
    std::vector<Ref<Dot>>* dots = nullptr;
    int next = 0;

    void start(double time) {
        Dot* dot = (*dots)[next++ % kCount].get();
        Tween* tween = juggler->tween(dot, time, {{"x", dot->x() > 50 ? 0 : 100}});
        tween->setOnComplete(platform::Callable::bind<&Recycler::restart>(this));
    }
    void restart() { start(1.0); }
};

void RecycleFinishedTweens(benchmark::State& state) {
    std::vector<Ref<Dot>> dots = makeDots();
    Ref<Juggler> juggler = make<Juggler>();
    Recycler recycler{juggler.get(), &dots};
    for (int i = 0; i < kCount; ++i)
        recycler.start(1.0 - i * (1.0 / kCount));
    bench::measure(
        state, [&] { juggler->advanceTime(kFrame); }, 120);
}

} // namespace

BENCHMARK(AdvanceTenThousandTweens);
BENCHMARK(AdvanceTenThousandRepeatedCalls);
BENCHMARK(RecycleFinishedTweens);
BENCHMARK_MAIN();
