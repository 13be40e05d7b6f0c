#pragma once

#include <string>
#include <string_view>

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

} // namespace engine
