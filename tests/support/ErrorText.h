#pragma once

#include <functional>
#include <string>

#include "platform/Error.h"

namespace testing_support {

// The message of the ArgumentError that `action` raises, or "(no error)".
inline std::string argumentErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::ArgumentError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace testing_support
