// Touch passes over a tree of about 1,000 nodes: a hovering mouse that hit-tests the tree in
// every pass, and a pressed finger that moves without hit tests. The "allocs" counter is heap
// allocations per iteration; the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BoxTree.h"
#include "scene/MatrixUtil.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"
#include "scene/TouchProcessor.h"

namespace {

using namespace engine;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

// The stage, 10 sprites of 10 sprites of 9 boxes each: 1,010 nodes below the stage. Every
// container listens for touches, as the views of a game do.
struct Tree {
    long heard = 0;
    bench::BoxTree boxes{[this](DisplayObject& container) {
        container.addEventListener(TouchEvent::TOUCH, Listener(this, [this](TouchEvent* event) {
                                       heard += event->interactsWith(boxes.stage.get());
                                   }));
    }};
    Ref<TouchProcessor> processor = platform::make<TouchProcessor>(boxes.stage);

    ~Tree() { processor->dispose(); }
};

// The pointer wanders over the tree: every pass hit-tests it and may leave one object for another.
void HoveringMouse(benchmark::State& state) {
    Tree tree;
    int step = 0;
    bench::measure(state, [&] {
        step = (step + 7) % 300;
        tree.processor->enqueue(0, TouchPhase::HOVER, 10 + step, 20 + step * 1.4);
        tree.processor->advanceTime(1.0 / 60);
    });
    benchmark::DoNotOptimize(tree.heard);
}
BENCHMARK(HoveringMouse);

// A finger pressed once and dragged: two passes per frame, no hit tests.
void DraggedFinger(benchmark::State& state) {
    Tree tree;
    tree.processor->enqueue(1, TouchPhase::BEGAN, 100, 100);
    tree.processor->advanceTime(1.0 / 60);
    int step = 0;
    bench::measure(state, [&] {
        step = (step + 1) % 100;
        tree.processor->enqueue(1, TouchPhase::MOVED, 100 + step, 100);
        tree.processor->enqueue(1, TouchPhase::MOVED, 100 + step, 101);
        tree.processor->advanceTime(1.0 / 60);
    });
    benchmark::DoNotOptimize(tree.heard);
}
BENCHMARK(DraggedFinger);

} // namespace

BENCHMARK_MAIN();
