#pragma once

#include "platform/EventDispatcher.h"

#include <exception>

namespace platform {

// Where the application hears of errors that no code caught ("uncaughtError"): those that
// escape an event listener, a timer or a queued task. There is one application, and loaded
// pictures run no code, so every loader's info hands out this one dispatcher.
class UncaughtErrorEvents : public EventDispatcher {
public:
    static UncaughtErrorEvents& application();

    // Framework of the runtime's error handling: tells the listeners of `error`; true when one
    // of them prevented the default (the runtime then does not log it). An error thrown while
    // they run is only logged.
    static bool notify(const std::exception& error);
};

} // namespace platform
