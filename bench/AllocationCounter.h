#pragma once

// Counts heap allocations in a benchmark program, so a benchmark can report how many its
// steady state makes per iteration. Include from exactly one source file of a benchmark.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

namespace bench {
inline std::atomic<long> gAllocations{0};
}

// The replacements pair malloc with free themselves; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The GPU driver allocates with the no-throw forms: they must pair with the delete above too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

namespace bench {

// Benchmarks draw headless unless told otherwise: no display is needed to measure the driver.
inline const bool gHeadless = setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0;

// Runs `body` `warmups` times (pools, caches and compiled programs fill up), then measures it,
// reporting heap allocations per iteration as the "allocs" counter.
template <class Body> void measure(benchmark::State& state, Body body, int warmups = 16) {
    for (int i = 0; i < warmups; ++i)
        body();
    const long before = gAllocations.load();
    for (auto _ : state)
        body();
    state.counters["allocs"] =
        benchmark::Counter(double(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

} // namespace bench
