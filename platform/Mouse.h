#pragma once

#include <string>

namespace platform {

// The mouse pointer: a desktop has one.
class Mouse {
public:
    Mouse() = delete;

    static bool supportsCursor();
    // "auto", "arrow", "button", "hand" or "ibeam"; another name raises ArgumentError.
    static const std::string& cursor();
    static void setCursor(const std::string& cursor);

    // Tests: a device without a pointer.
    static void setSupportsCursor(bool value);
};

} // namespace platform
