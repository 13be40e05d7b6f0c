#pragma once

#include <string>

#include "platform/Event.h"

namespace platform {

// What an Audience Network banner or interstitial announces; a failure carries its reason in
// `error().description`.
class FPAdEvent : public Event {
public:
    static constexpr const char* DID_LOAD = "didLoad";
    static constexpr const char* DID_FAIL = "didFail";
    static constexpr const char* DID_CLOSE = "didClose";

    struct Error {
        std::string description;
    };

    explicit FPAdEvent(std::string type, std::string description = "")
        : Event(std::move(type)), mError{std::move(description)} {}

    const Error& error() const noexcept { return mError; }

    Ref<Event> clone() const override { return make<FPAdEvent>(type(), mError.description); }

private:
    Error mError;
};

} // namespace platform
