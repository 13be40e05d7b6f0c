#pragma once

#include "platform/Number.h"
#include "scene/Event.h"

namespace engine {

// Sent on the stage when the native stage changes size; the new size travels as a point.
class ResizeEvent : public Event {
public:
    static inline const std::string RESIZE = "resize";

    ResizeEvent(std::string type, int width, int height, bool bubbles = false)
        : Event(std::move(type), bubbles, platform::Point(width, height)) {}

    int width() const noexcept { return platform::toInt32(data().point().x); }
    int height() const noexcept { return platform::toInt32(data().point().y); }
};

} // namespace engine
