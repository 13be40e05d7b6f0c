// Touch passes over a tree of about 1,000 nodes: a hovering mouse that hit-tests the tree in
// every pass, and a pressed finger that moves without hit tests. The "allocs" counter is heap
// allocations per iteration; the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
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

// A leaf of fixed size, as a quad would be.
class Box : public DisplayObject {
public:
    using DisplayObject::getBounds;
    Rectangle& getBounds(DisplayObject* targetSpace, Rectangle& resultRect) override {
        Matrix matrix;
        getTransformationMatrix(targetSpace, matrix);
        Point corner;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (Point local : {Point(0, 0), Point(20, 0), Point(0, 20), Point(20, 20)}) {
            MatrixUtil::transformPoint(matrix, local, corner);
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
        return resultRect;
    }
    void render(RenderSupport&, double) override {}
};

// The stage, 10 sprites of 10 sprites of 9 boxes each: 1,010 nodes below the stage. Every
// container listens for touches, as the views of a game do.
struct Tree {
    Ref<Stage> stage = platform::make<Stage>(320, 480);
    Ref<TouchProcessor> processor;
    long heard = 0;

    Tree() {
        Listener listener(this, [this](TouchEvent* event) { heard += event->interactsWith(stage.get()); });
        stage->addEventListener(TouchEvent::TOUCH, listener);
        for (int i = 0; i < 10; ++i) {
            Ref<Sprite> outer = platform::make<Sprite>();
            outer->setX(i * 30);
            outer->setRotation(0.01 * i);
            outer->addEventListener(TouchEvent::TOUCH, listener);
            stage->addChild(outer);
            for (int j = 0; j < 10; ++j) {
                Ref<Sprite> inner = platform::make<Sprite>();
                inner->setY(j * 45);
                inner->setScaleX(0.9);
                inner->addEventListener(TouchEvent::TOUCH, listener);
                outer->addChild(inner);
                for (int k = 0; k < 9; ++k) {
                    Ref<Box> box = platform::make<Box>();
                    box->setX(k * 3);
                    box->setPivotX(10);
                    box->setRotation(0.1 * k);
                    inner->addChild(box);
                }
            }
        }
        processor = platform::make<TouchProcessor>(stage);
    }
    ~Tree() {
        processor->dispose();
        stage->dispose();
    }
};

template <class Body> void measure(benchmark::State& state, Body body) {
    for (int i = 0; i < 16; ++i)
        body(); // warm the scratch lists and the reused event
    long before = bench::gAllocations.load();
    for (auto _ : state)
        body();
    state.counters["allocs"] =
        benchmark::Counter(double(bench::gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

// The pointer wanders over the tree: every pass hit-tests it and may leave one object for another.
void HoveringMouse(benchmark::State& state) {
    Tree tree;
    int step = 0;
    measure(state, [&] {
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
    measure(state, [&] {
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
