#pragma once

#include "scene/Event.h"

namespace engine {

// Sent once per frame; the seconds passed since the last frame travel as the event's data.
class EnterFrameEvent : public Event {
public:
    static inline const std::string ENTER_FRAME = "enterFrame";

    EnterFrameEvent(std::string type, double passedTime, bool bubbles = false)
        : Event(std::move(type), bubbles, passedTime) {}

    double passedTime() const noexcept { return data().number(0); }
};

} // namespace engine
