#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace platform {

// Starts a thread that runs `body`, as std::thread does; throws std::system_error when the system
// makes none (its limit of threads reached). The platform's threads beside the main one that a
// test must be able to refuse are made through one.
using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

// The system's: a std::thread.
inline std::thread systemThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

} // namespace platform
