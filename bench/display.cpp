// The display tree's hot paths on a tree of about 1,000 nodes: bounds, touch hit tests and
// transformation matrices. The "allocs" counter is heap allocations per iteration; the steady
// state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "scene/MatrixUtil.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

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

// The stage, 10 sprites of 10 sprites of 9 boxes each: 1,010 nodes below the stage, moved,
// scaled and turned a little at every level.
struct Tree {
    Ref<Stage> stage = platform::make<Stage>(320, 480);
    std::vector<DisplayObject*> leaves;

    Tree() {
        for (int i = 0; i < 10; ++i) {
            Ref<Sprite> outer = platform::make<Sprite>();
            outer->setX(i * 30);
            outer->setRotation(0.01 * i);
            stage->addChild(outer);
            for (int j = 0; j < 10; ++j) {
                Ref<Sprite> inner = platform::make<Sprite>();
                inner->setY(j * 45);
                inner->setScaleX(0.9);
                outer->addChild(inner);
                for (int k = 0; k < 9; ++k) {
                    Ref<Box> box = platform::make<Box>();
                    box->setX(k * 3);
                    box->setPivotX(10);
                    box->setRotation(0.1 * k);
                    inner->addChild(box);
                    leaves.push_back(box.get());
                }
            }
        }
    }
    ~Tree() { stage->dispose(); }
};

template <class Body>
void measure(benchmark::State& state, Body body) {
    for (int i = 0; i < 16; ++i) body(); // warm the caches and scratch lists
    long before = bench::gAllocations.load();
    for (auto _ : state) body();
    state.counters["allocs"] = benchmark::Counter(double(bench::gAllocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BoundsOfTheWholeTree(benchmark::State& state) {
    Tree tree;
    Rectangle bounds;
    measure(state, [&] { benchmark::DoNotOptimize(tree.stage->getBounds(tree.stage.get(), bounds)); });
}

// Points that miss every leaf make the test visit all 1,010 nodes; hits end it early.
void TouchHitTest(benchmark::State& state) {
    Tree tree;
    const Point points[] = {{310, 470}, {5, 5}, {150, 200}, {319, 1}};
    std::size_t next = 0;
    measure(state, [&] {
        benchmark::DoNotOptimize(tree.stage->hitTest(points[next++ % 4], true));
    });
}

void RebuildTransformationMatrix(benchmark::State& state) {
    Tree tree;
    DisplayObject* leaf = tree.leaves[123];
    double angle = 0;
    measure(state, [&] {
        angle += 0.001;
        leaf->setRotation(angle);
        benchmark::DoNotOptimize(leaf->transformationMatrix());
    });
}

void MatrixBetweenLeavesOfDifferentBranches(benchmark::State& state) {
    Tree tree;
    DisplayObject* from = tree.leaves[5];
    DisplayObject* to = tree.leaves[900];
    Matrix result;
    measure(state, [&] { benchmark::DoNotOptimize(from->getTransformationMatrix(to, result)); });
}

void LocalToGlobal(benchmark::State& state) {
    Tree tree;
    DisplayObject* leaf = tree.leaves[500];
    Point result;
    measure(state, [&] { benchmark::DoNotOptimize(leaf->localToGlobal(Point(3, 4), result)); });
}

} // namespace

BENCHMARK(BoundsOfTheWholeTree);
BENCHMARK(TouchHitTest);
BENCHMARK(RebuildTransformationMatrix);
BENCHMARK(MatrixBetweenLeavesOfDifferentBranches);
BENCHMARK(LocalToGlobal);
BENCHMARK_MAIN();
