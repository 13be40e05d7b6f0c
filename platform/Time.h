#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since the runtime started (on the main loop's clock, virtual in headless runs).
int32_t getTimer();

// Runs `closure` once, `delay` milliseconds from now, from the main loop; returns an id that
// `clearTimeout` takes. A negative or missing delay counts as 0: the closure still waits for
// the next turn of the loop.
uint32_t setTimeout(std::function<void()> closure, double delay = 0);
void clearTimeout(uint32_t id);

} // namespace platform
