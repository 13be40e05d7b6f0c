// Event dispatch: with and without listeners, and a bubbling event through ten ancestors.
// The "allocs" counter is heap allocations per iteration; the steady state should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "scene/EventDispatcher.h"

namespace {

using namespace engine;

// A dispatcher that reports itself as a display object and names a plain parent pointer as its
// event parent, so a bubbling dispatch can follow the chain.
class Node : public EventDispatcher {
public:
    Node* parent = nullptr;

protected:
    bool isDisplayObject() const noexcept override { return true; }
    EventDispatcher* eventParent() const noexcept override { return parent; }
};

// Counts calls so the listener does real work the optimizer cannot drop.
struct Sink {
    int calls = 0;
    void onEvent(Event*) { ++calls; }
};

void DispatchNobodyListens(benchmark::State& state) {
    Ref<Node> node = platform::make<Node>();
    bench::measure(state, [&] { node->dispatchEventWith("enterFrame"); });
}

void DispatchOneListener(benchmark::State& state) {
    Ref<Node> node = platform::make<Node>();
    Sink sink;
    node->addEventListener("enterFrame", Listener::bind<&Sink::onEvent>(&sink));
    bench::measure(state, [&] { node->dispatchEventWith("enterFrame"); });
    benchmark::DoNotOptimize(sink.calls);
}

void BubbleThroughTenAncestors(benchmark::State& state) {
    std::vector<Ref<Node>> nodes;
    // Node 0 is the root and each later node's parent is the one before, so the last node has ten
    // ancestors.
    for (int i = 0; i < 11; ++i) {
        nodes.push_back(platform::make<Node>());
        if (i > 0) nodes[i]->parent = nodes[i - 1].get();
    }
    Sink sink;
    // Every node in the chain listens, so a bubbling dispatch finds a listener at each step.
    for (auto& node : nodes)
        node->addEventListener("touch", Listener::bind<&Sink::onEvent>(&sink));
    // The true argument makes the event bubble from the last node up through its ancestors.
    bench::measure(state, [&] { nodes.back()->dispatchEventWith("touch", true); });
    benchmark::DoNotOptimize(sink.calls);
}

} // namespace

BENCHMARK(DispatchNobodyListens);
BENCHMARK(DispatchOneListener);
BENCHMARK(BubbleThroughTenAncestors);
BENCHMARK_MAIN();
