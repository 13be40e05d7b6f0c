#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Value.h"

namespace engine {

inline constexpr double PI = 3.141592653589793;

// Degrees to radians: divides before it multiplies, so results match to the last bit.
double deg2rad(double deg);
double rad2deg(double rad);

// The smallest power of two not below `number` - 1e-9, and at least 1. Sizes above 2^30
// leave the 32-bit range and raise a RangeError.
int getNextPowerOfTwo(double number);

// A copy of `str` that shares no storage with it.
std::string cleanMasterString(std::string_view str);

// Replaces "{0}", "{1}", ... by the text forms of the arguments, one index after the other over
// the text produced so far; a placeholder without an argument stays as it is.
std::string formatString(std::string_view format, std::span<const platform::Value> args);
template <class... Args> std::string formatString(std::string_view format, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return std::string(format);
    } else {
        const platform::Value values[] = {platform::Value(std::forward<Args>(args))...};
        return formatString(format, std::span<const platform::Value>(values));
    }
}

// Calls `function` with as many arguments as it declares: missing ones are none, extra ones are
// dropped. An empty callable is not called.
template <class... Args> void execute(const platform::Callable& function, Args&&... args) {
    if (function) function(std::forward<Args>(args)...);
}

} // namespace engine
