#pragma once

#include <string>

namespace platform {

// How a service stand-in answers a request: with success or with a failure and its message
// (either on the main loop, after the call has returned), later (held until the test answers
// it), or never. The program's services succeed, or fail as a device without a network does;
// tests script each service.
struct ServiceAnswer {
    enum class Kind { Succeed, Fail, Later, Never };

    Kind kind = Kind::Succeed;
    // The failure's message.
    std::string message;

    static ServiceAnswer succeed() { return {}; }
    static ServiceAnswer fail(std::string message) { return {Kind::Fail, std::move(message)}; }
    static ServiceAnswer later() { return {Kind::Later, {}}; }
    static ServiceAnswer never() { return {Kind::Never, {}}; }
};

} // namespace platform
