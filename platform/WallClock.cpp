/*
 * Gives wall time in milliseconds. Normally that is system time floored to whole milliseconds;
 * under a virtual main loop it is a fixed start plus the loop's own time. Both forms add a shared
 * offset that advance adds to and reset clears. localDay turns a time into the local calendar day
 * as year × 10000 + month × 100 + day, so days compare in order as integers.
 */
#include "platform/WallClock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/MainLoop.h"

namespace platform {

namespace {

// 2016-03-01 12:00 UTC.
constexpr double kVirtualStart = 1456833600000.0;

double& offset() {
    static double sOffset = 0;
    return sOffset;
}

} // namespace

double WallClock::now() {
    const MainLoop& loop = MainLoop::instance();
    // Under a virtual loop the result depends only on the loop's time and the offset, never on the
    // system clock.
    if (loop.isVirtual()) return kVirtualStart + loop.now() + offset();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Whole milliseconds, as the runtime's dates have them.
    return std::floor(std::chrono::duration<double, std::milli>(since).count()) + offset();
}

void WallClock::advance(double milliseconds) noexcept {
    offset() += milliseconds;
}

void WallClock::reset() noexcept {
    offset() = 0;
}

int WallClock::localDay(double time) {
    // Beyond any calendar the system keeps.
    if (!std::isfinite(time) || std::fabs(time) > 1e17) return 0;
    // Flooring rounds times before the epoch down, not toward zero.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(time / 1000.0));
    std::tm parts{};
    // When the conversion fails, the result is 0, the same as for out-of-range input.
    if (!localtime_r(&seconds, &parts)) return 0;
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

} // namespace platform
