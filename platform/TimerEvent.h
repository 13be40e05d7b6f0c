/*
 * Event with the timer and timerComplete type names; clone rebuilds a TimerEvent with the same
 * type and flags, so copies keep the class.
 */
#pragma once

#include "platform/Event.h"

namespace platform {

class TimerEvent : public Event {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    explicit TimerEvent(std::string type, bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}

    Ref<Event> clone() const override { return make<TimerEvent>(type(), bubbles(), cancelable()); }
};

} // namespace platform
