#include "scene/Utils.h"

#include <cmath>
#include <cstdint>

#include "platform/Error.h"

namespace engine {

double deg2rad(double deg) { return deg / 180.0 * PI; }

double rad2deg(double rad) { return rad / PI * 180.0; }

int getNextPowerOfTwo(double number) {
    constexpr double largest = 1073741824.0; // 2^30
    if (number > 0 && number <= largest && std::floor(number) == number) {
        auto n = static_cast<std::int32_t>(number);
        if ((n & (n - 1)) == 0) return n;
    }
    if (number - 0.000000001 > largest)
        throw platform::RangeError("getNextPowerOfTwo: " + std::to_string(number) + " is above 2^30");
    int result = 1;
    while (result < number - 0.000000001) result <<= 1;
    return result;
}

std::string cleanMasterString(std::string_view str) { return std::string(str); }

} // namespace engine
