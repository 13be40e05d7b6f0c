// The display tree's hot paths on a tree of about 1,000 nodes: bounds, touch hit tests and
// transformation matrices. The "allocs" counter is heap allocations per iteration; the steady
// state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BoxTree.h"
#include "scene/MatrixUtil.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace {

using namespace engine;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

using Tree = bench::BoxTree;

void BoundsOfTheWholeTree(benchmark::State& state) {
    Tree tree;
    Rectangle bounds;
    bench::measure(state, [&] { benchmark::DoNotOptimize(tree.stage->getBounds(tree.stage.get(), bounds)); });
}

// Points that miss every leaf make the test visit all 1,010 nodes; hits end it early.
void TouchHitTest(benchmark::State& state) {
    Tree tree;
    const Point points[] = {{310, 470}, {5, 5}, {150, 200}, {319, 1}};
    std::size_t next = 0;
    bench::measure(state, [&] { benchmark::DoNotOptimize(tree.stage->hitTest(points[next++ % 4], true)); });
}

void RebuildTransformationMatrix(benchmark::State& state) {
    Tree tree;
    DisplayObject* leaf = tree.leaves[123];
    double angle = 0;
    bench::measure(state, [&] {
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
    bench::measure(state, [&] { benchmark::DoNotOptimize(from->getTransformationMatrix(to, result)); });
}

void LocalToGlobal(benchmark::State& state) {
    Tree tree;
    DisplayObject* leaf = tree.leaves[500];
    Point result;
    bench::measure(state, [&] { benchmark::DoNotOptimize(leaf->localToGlobal(Point(3, 4), result)); });
}

} // namespace

BENCHMARK(BoundsOfTheWholeTree);
BENCHMARK(TouchHitTest);
BENCHMARK(RebuildTransformationMatrix);
BENCHMARK(MatrixBetweenLeavesOfDifferentBranches);
BENCHMARK(LocalToGlobal);
BENCHMARK_MAIN();
