/*
 * Forwards the timing calls to the main loop singleton; getTimer floors its millisecond clock, so
 * 12.9 reads as 12.
 */
#include "platform/Time.h"

#include "platform/MainLoop.h"

#include <cmath>

namespace platform {

int32_t getTimer() {
    return static_cast<int32_t>(std::floor(MainLoop::instance().now()));
}

uint32_t setTimeout(std::function<void()> closure, double delay) {
    return MainLoop::instance().schedule(delay, std::move(closure));
}

void clearTimeout(uint32_t id) {
    MainLoop::instance().cancel(id);
}

} // namespace platform
