#pragma once

#include "platform/Event.h"

namespace platform {

// An asynchronous failure: a text for people and a numeric id for programs.
class ErrorEvent : public Event {
public:
    static constexpr const char* ERROR = "error";

    explicit ErrorEvent(std::string type, std::string text = "", int errorID = 0)
        : Event(std::move(type), false, false), mText(std::move(text)), mErrorID(errorID) {}

    const std::string& text() const noexcept { return mText; }
    int errorID() const noexcept { return mErrorID; }

    Ref<Event> clone() const override { return make<ErrorEvent>(type(), mText, mErrorID); }

private:
    std::string mText;
    int mErrorID;
};

} // namespace platform
