#pragma once

#include <limits>
#include <numbers>

namespace testing_support {

// Constants that several test files of one folder use. Defined once here: the test build compiles
// a folder's files a few to a translation unit, where two files' own definitions would clash.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace testing_support
