#pragma once

#include "platform/EventDispatcher.h"

namespace platform {

// The running application: it announces "activate" when it comes to the foreground (also once
// at start) and "deactivate" when it goes to the background. The window delivers both on focus
// and minimise; tests deliver them by hand.
//
// Code that runs without an application object (a library loaded outside the runtime) finds
// none: `lookup` answers null then. Tests switch the object off to take that path.
class NativeApplication : public EventDispatcher {
public:
    // The application singleton, or null where the runtime has none.
    static NativeApplication* lookup();

    // Delivers "activate" or "deactivate" the way the runtime does (errors are logged).
    void activate();
    void deactivate();

    // Tests: whether `lookup` finds the application object (it does by default).
    static void setAvailable(bool available);

private:
    NativeApplication() = default;
};

} // namespace platform
