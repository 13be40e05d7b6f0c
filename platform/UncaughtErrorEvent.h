#pragma once

#include "platform/Event.h"

namespace platform {

// An error that no code caught: its id, its class name ("ArgumentError") and its message.
// Preventing its default keeps the runtime from logging it.
class UncaughtErrorEvent : public Event {
public:
    static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";

    UncaughtErrorEvent(std::string type, int errorID, std::string name, std::string message)
        : Event(std::move(type), false, true), mErrorID(errorID), mName(std::move(name)),
          mMessage(std::move(message)) {}

    int errorID() const noexcept { return mErrorID; }
    const std::string& name() const noexcept { return mName; }
    const std::string& message() const noexcept { return mMessage; }

    Ref<Event> clone() const override { return make<UncaughtErrorEvent>(type(), mErrorID, mName, mMessage); }

private:
    int mErrorID;
    std::string mName;
    std::string mMessage;
};

} // namespace platform
