#pragma once

#include "platform/ErrorEvent.h"

namespace platform {

// A load the platform refuses to make: an address that is neither http nor https.
class SecurityErrorEvent : public ErrorEvent {
public:
    static constexpr const char* SECURITY_ERROR = "securityError";

    explicit SecurityErrorEvent(std::string type, std::string text = "", int errorID = 0)
        : ErrorEvent(std::move(type), std::move(text), errorID) {}

    Ref<Event> clone() const override { return make<SecurityErrorEvent>(type(), text(), errorID()); }
};

} // namespace platform
