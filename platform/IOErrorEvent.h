#pragma once

#include "platform/ErrorEvent.h"

namespace platform {

// A transfer that failed: refused, unresolved, timed out, a malformed or oversized reply, an
// HTTP error status, or content that cannot be read.
class IOErrorEvent : public ErrorEvent {
public:
    static constexpr const char* IO_ERROR = "ioError";
    // Declared for listeners written against runtimes that tell network failures apart; the
    // platform reports every failure as "ioError".
    static constexpr const char* NETWORK_ERROR = "networkError";

    explicit IOErrorEvent(std::string type, std::string text = "", int errorID = 0)
        : ErrorEvent(std::move(type), std::move(text), errorID) {}

    Ref<Event> clone() const override { return make<IOErrorEvent>(type(), text(), errorID()); }
};

} // namespace platform
