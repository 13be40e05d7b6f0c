#pragma once

#include "platform/Event.h"

namespace platform {

// The status code of an HTTP reply, announced before the request's "complete" or "ioError".
class HTTPStatusEvent : public Event {
public:
    static constexpr const char* HTTP_STATUS = "httpStatus";

    explicit HTTPStatusEvent(std::string type, bool bubbles = false, bool cancelable = false, int status = 0)
        : Event(std::move(type), bubbles, cancelable), mStatus(status) {}

    int status() const noexcept { return mStatus; }

    Ref<Event> clone() const override {
        return make<HTTPStatusEvent>(type(), bubbles(), cancelable(), mStatus);
    }

private:
    int mStatus;
};

} // namespace platform
