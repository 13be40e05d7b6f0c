#include "scene/SystemUtil.h"

#include <exception>
#include <limits>
#include <span>
#include <vector>

#include "platform/Capabilities.h"
#include "platform/EventListener.h"
#include "platform/NativeApplication.h"
#include "scene/Internal.h"

namespace engine {

namespace {

struct WaitingCall {
    platform::Callable call;
    platform::ValueList args;
};

struct State {
    bool initialized = false;
    bool applicationActive = true;
    std::vector<WaitingCall> waitingCalls;
    std::string platform;
    std::string version;
    bool air = false;
    // The application object listened to, so that tests can stop listening.
    platform::NativeApplication* application = nullptr;
};

State& state() {
    static State s;
    return s;
}

void callWith(const platform::Callable& call, const platform::ValueList& args) {
    call.call(std::span<const platform::Value>(args));
}

} // namespace

void SystemUtil::initialize() {
    State& s = state();
    if (s.initialized) return;
    s.initialized = true;

    const std::string& text = platform::Capabilities::version();
    s.platform = text.substr(0, 3);
    s.version = text.size() > 4 ? text.substr(4) : std::string();

    // Without an application object the application counts as active for ever.
    s.application = platform::NativeApplication::lookup();
    s.air = s.application != nullptr;
    if (s.application) {
        s.application->addEventListener(platform::Event::ACTIVATE,
                                        platform::EventListener::function(&SystemUtil::onActivate), 0, true);
        s.application->addEventListener(platform::Event::DEACTIVATE,
                                        platform::EventListener::function(&SystemUtil::onDeactivate), 0,
                                        true);
    }
}

void SystemUtil::executeOrDefer(const platform::Callable& call, platform::ValueList args) {
    initialize();
    if (!call) return;
    State& s = state();
    if (s.applicationActive)
        callWith(call, args);
    else
        s.waitingCalls.push_back({call, std::move(args)});
}

void SystemUtil::onActivate(platform::Event&) {
    State& s = state();
    s.applicationActive = true;
    // The list is taken off before any call runs: a call that fails must not make the earlier
    // ones run again at the next activation, and a call that puts itself off once more (after
    // another deactivation) lands in the new list.
    std::vector<WaitingCall> calls = std::move(s.waitingCalls);
    s.waitingCalls.clear();
    // Every call runs once even when one fails; the first failure is reported afterwards.
    std::exception_ptr failure;
    for (const WaitingCall& waiting : calls) {
        try {
            callWith(waiting.call, waiting.args);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void SystemUtil::onDeactivate(platform::Event&) {
    state().applicationActive = false;
}

bool SystemUtil::isApplicationActive() {
    initialize();
    return state().applicationActive;
}

bool SystemUtil::isAIR() {
    initialize();
    return state().air;
}

bool SystemUtil::isDesktop() {
    initialize();
    const std::string& code = state().platform;
    for (const char* desktop : {"WIN", "MAC", "LNX"})
        if (code.find(desktop) != std::string::npos) return true;
    return false;
}

const std::string& SystemUtil::platform() {
    initialize();
    return state().platform;
}

const std::string& SystemUtil::version() {
    initialize();
    return state().version;
}

bool SystemUtil::supportsRelaxedTargetClearRequirement() {
    initialize();
    const std::string& text = state().version;
    std::size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos) return false;
    // The first run of digits as a whole number; only whether it reaches 15 matters.
    long major = 0;
    for (std::size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        major = major * 10 + (text[i] - '0');
        if (major >= 15) return true;
    }
    return false;
}

void SystemUtil::resetForTests(Internal) {
    State& s = state();
    if (s.application) {
        s.application->removeEventListener(platform::Event::ACTIVATE,
                                           platform::EventListener::function(&SystemUtil::onActivate));
        s.application->removeEventListener(platform::Event::DEACTIVATE,
                                           platform::EventListener::function(&SystemUtil::onDeactivate));
    }
    s = State();
}

} // namespace engine
