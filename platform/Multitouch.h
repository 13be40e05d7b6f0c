#pragma once

#include <string>

namespace platform {

// How touch input arrives. In "touchPoint" mode the stage delivers touch events for the fingers
// the window reports; a desktop reports none of its own.
class Multitouch {
public:
    Multitouch() = delete;

    static constexpr const char* NONE = "none";
    static constexpr const char* GESTURE = "gesture";
    static constexpr const char* TOUCH_POINT = "touchPoint";

    // "gesture" until changed; another value than the three above raises ArgumentError.
    static const std::string& inputMode();
    static void setInputMode(const std::string& mode);

    static bool supportsTouchEvents();
    static int maxTouchPoints();
};

} // namespace platform
