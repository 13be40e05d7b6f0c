/*
 * Numeric helpers for angles and power-of-two sizes, and string helpers that copy text or fill in
 * numbered placeholders.
 */
#include "scene/Utils.h"

#include <cmath>
#include <cstdint>

#include "platform/Error.h"
#include "platform/Number.h"

namespace engine {

double deg2rad(double deg) {
    return deg / 180.0 * PI;
}

double rad2deg(double rad) {
    return rad / PI * 180.0;
}

int getNextPowerOfTwo(double number) {
    constexpr double largest = 1073741824.0; // 2^30
    // A whole number in range that is already a power of two comes back unchanged, found by the n
    // & (n - 1) test: 64 gives 64.
    if (number > 0 && number <= largest && std::floor(number) == number) {
        auto n = static_cast<std::int32_t>(number);
        if ((n & (n - 1)) == 0) return n;
    }
    // The tolerance lets a value a hair above 2^30 through, so it still gives 2^30.
    if (number - 0.000000001 > largest)
        throw platform::RangeError("getNextPowerOfTwo: " + platform::numberToString(number) +
                                   " is above 2^30");
    int result = 1;
    // Doubles from 1 until it reaches number less the tolerance: 100 gives 128, and zero or a
    // negative number gives 1.
    while (result < number - 0.000000001)
        result <<= 1;
    return result;
}

std::string cleanMasterString(std::string_view str) {
    return std::string(str);
}

std::string formatString(std::string_view format, std::span<const platform::Value> args) {
    std::string text(format);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string placeholder = "{" + std::to_string(i) + "}";
        std::string replacement = args[i].toString();
        std::string next;
        std::size_t from = 0;
        // Each search resumes after the inserted replacement, so a replacement that holds its own
        // placeholder is not expanded again.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, from)) {
            next.append(text, from, at - from);
            next += replacement;
            from = at + placeholder.size();
        }
        next.append(text, from, std::string::npos);
        text = std::move(next);
    }
    return text;
}

} // namespace engine
