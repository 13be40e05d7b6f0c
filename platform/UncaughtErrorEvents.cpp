/*
 * Turns an uncaught exception into an UncaughtErrorEvent on the single application dispatcher,
 * with its id, a name picked by dynamic type, and its message; notify reports whether a listener
 * prevented the default.
 */
#include "platform/UncaughtErrorEvents.h"

#include "platform/Error.h"
#include "platform/UncaughtErrorEvent.h"

namespace platform {

namespace {

// Any exception that is none of these three types, a plain Error included, is named "Error".
const char* errorName(const std::exception& error) {
    if (dynamic_cast<const ArgumentError*>(&error)) return "ArgumentError";
    if (dynamic_cast<const RangeError*>(&error)) return "RangeError";
    if (dynamic_cast<const IllegalOperationError*>(&error)) return "IllegalOperationError";
    return "Error";
}

} // namespace

UncaughtErrorEvents& UncaughtErrorEvents::application() {
    // Never destroyed: errors may still be reported while statics go away.
    static auto* sApplication = make<UncaughtErrorEvents>().leak();
    return *sApplication;
}

bool UncaughtErrorEvents::notify(const std::exception& error) {
    static bool sNotifying = false;
    UncaughtErrorEvents& target = application();
    // A listener's own error is not told to the listeners again.
    if (sNotifying || !target.hasEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR)) return false;
    // Exceptions outside the platform's Error type report an id of 0.
    const auto* platformError = dynamic_cast<const Error*>(&error);
    auto event = make<UncaughtErrorEvent>(UncaughtErrorEvent::UNCAUGHT_ERROR,
                                          platformError ? platformError->errorID() : 0, errorName(error),
                                          error.what());
    // Guards the delivery: a notify reached from inside a listener returns false rather than
    // delivering again.
    sNotifying = true;
    target.deliverEvent(event);
    sNotifying = false;
    return event->isDefaultPrevented();
}

} // namespace platform
