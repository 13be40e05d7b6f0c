/*
 * Keeps at most one main loop callback pending, and its id in mScheduled doubles as the running
 * flag. Each callback captures a Ref, so a running timer stays alive. fire clears the id, counts,
 * reschedules unless complete, then dispatches its events.
 */
#include "platform/Timer.h"

#include "platform/Error.h"
#include "platform/MainLoop.h"
#include "platform/TimerEvent.h"

#include <cmath>

namespace platform {

namespace {

void checkDelay(double delay) {
    // The negated comparison rejects NaN as well as negative values.
    if (!(delay >= 0) || !std::isfinite(delay)) {
        throw RangeError("The Timer delay specified is out of range: " + std::to_string(delay), 2066);
    }
}

} // namespace

Timer::Timer(double delay, int repeatCount) : mDelay(delay), mRepeatCount(repeatCount) {
    checkDelay(delay);
}

Timer::~Timer() {
    MainLoop::instance().cancel(mScheduled);
}

void Timer::setDelay(double delay) {
    checkDelay(delay);
    mDelay = delay;
    if (running()) {
        stop();
        start();
    }
}

void Timer::setRepeatCount(int repeatCount) {
    mRepeatCount = repeatCount;
    // Lowering the count to 2 after 3 firings stops the timer.
    if (running() && mRepeatCount > 0 && mCurrentCount >= mRepeatCount) stop();
}

void Timer::start() {
    if (running()) return;
    // A completed timer does not restart until reset.
    if (mRepeatCount > 0 && mCurrentCount >= mRepeatCount) return;
    scheduleNext();
}

void Timer::stop() {
    // The scheduled callback holds the timer: clear the id before it goes.
    uint32_t id = mScheduled;
    mScheduled = 0;
    MainLoop::instance().cancel(id);
}

void Timer::reset() {
    stop();
    mCurrentCount = 0;
}

void Timer::scheduleNext() {
    Ref<Timer> self(this);
    mScheduled = MainLoop::instance().schedule(mDelay, [self] { self->fire(); });
}

void Timer::fire() {
    // This Ref keeps the timer alive through dispatch even if a listener stops it and the loop's
    // reference goes.
    Ref<Timer> self(this);
    mScheduled = 0;
    ++mCurrentCount;
    // A repeat count of 0 never completes.
    bool complete = mRepeatCount > 0 && mCurrentCount >= mRepeatCount;
    // Scheduled before the listeners run, so that a listener may stop the timer.
    if (!complete) scheduleNext();
    deliverEvent(make<TimerEvent>(TimerEvent::TIMER));
    if (complete) deliverEvent(make<TimerEvent>(TimerEvent::TIMER_COMPLETE));
}

} // namespace platform
