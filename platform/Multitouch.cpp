/*
 * Holds the process-wide touch input mode, which must be one of three names, and reports no touch
 * support.
 */
#include "platform/Multitouch.h"

#include "platform/Error.h"

namespace platform {

namespace {

std::string& mode() {
    // Starts as "gesture" on first use.
    static std::string value = Multitouch::GESTURE;
    return value;
}

} // namespace

const std::string& Multitouch::inputMode() {
    return mode();
}

void Multitouch::setInputMode(const std::string& value) {
    if (value != NONE && value != GESTURE && value != TOUCH_POINT) {
        throw ArgumentError("Multitouch.inputMode: unknown mode \"" + value + "\"");
    }
    // An invalid value has already thrown, so the old mode stays.
    mode() = value;
}

bool Multitouch::supportsTouchEvents() {
    return false;
}

int Multitouch::maxTouchPoints() {
    return 0;
}

} // namespace platform
