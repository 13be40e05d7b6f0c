#pragma once

#include "platform/EventDispatcher.h"

#include <cstdint>

namespace platform {

// A repeating timer on the main loop: "timer" every `delay` milliseconds, and after the last of
// `repeatCount` repetitions (0 repeats for ever) "timerComplete". A running timer is kept alive
// by the loop, as the runtime keeps it, until it stops or completes.
class Timer : public EventDispatcher {
public:
    explicit Timer(double delay, int repeatCount = 0);
    ~Timer() override;

    double delay() const noexcept { return mDelay; }
    // Restarts the wait when running. A negative or non-finite delay is refused.
    void setDelay(double delay);
    int repeatCount() const noexcept { return mRepeatCount; }
    // A count the timer has already reached stops it.
    void setRepeatCount(int repeatCount);
    int currentCount() const noexcept { return mCurrentCount; }
    bool running() const noexcept { return mScheduled != 0; }

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

private:
    void scheduleNext();
    void fire();

    double mDelay;
    int mRepeatCount;
    int mCurrentCount = 0;
    uint32_t mScheduled = 0;
};

} // namespace platform
