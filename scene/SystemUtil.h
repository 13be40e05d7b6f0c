#pragma once

#include <string>
#include <utility>

#include "platform/Value.h"

namespace platform {
class Event;
}

namespace engine {

struct Internal;

// What the framework needs to know about the runtime it runs on: its platform code and version,
// whether it is the application runtime, and whether the application is in the foreground.
// Calls can be put off until the application is active again.
class SystemUtil {
public:
    SystemUtil() = delete;

    // Reads the runtime's version and listens to the application's activation; runs once. Every
    // other member calls it first.
    static void initialize();

    // Calls `call` with `args` at once while the application is active, otherwise at the next
    // activation, after the calls put off before it.
    template <class... Args>
    static void executeWhenApplicationIsActive(const platform::Callable& call, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            executeOrDefer(call, {});
        } else {
            executeOrDefer(call, platform::ValueList{platform::Value(std::forward<Args>(args))...});
        }
    }

    // Listeners of the application's "activate" and "deactivate".
    static void onActivate(platform::Event& event);
    static void onDeactivate(platform::Event& event);

    static bool isApplicationActive();
    // Whether the runtime has an application object, whose activation is then followed.
    static bool isAIR();
    // Whether the platform code is a desktop one ("WIN", "MAC" or "LNX").
    static bool isDesktop();
    // The platform code: "LNX", "IOS", ...
    static const std::string& platform();
    // The version numbers separated by commas: "15,0,0,0".
    static const std::string& version();
    // Whether the runtime's major version is at least 15; false when the version has no number.
    static bool supportsRelaxedTargetClearRequirement();

    // Tests only: back to the state before `initialize`, listeners and waiting calls dropped.
    static void resetForTests(Internal);

private:
    static void executeOrDefer(const platform::Callable& call, platform::ValueList args);
};

} // namespace engine
