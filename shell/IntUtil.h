#pragma once

#include <cstdint>
#include <string>

namespace zolvane {

// The 32-bit helpers of the MD5 digest.
class IntUtil {
public:
    IntUtil() = delete;

    static constexpr const char* hexChars = "0123456789abcdef";

    // `x` rotated left by `n` bits, `n` taken modulo 32 (so 0 and 32 leave `x` as it is).
    static uint32_t rol(uint32_t x, int n) noexcept;
    // Eight lowercase hex digits: the four bytes of `x` from the least significant one up, each
    // as two digits, high nibble first (the byte order of an MD5 digest).
    static std::string toHex(uint32_t x);
};

} // namespace zolvane
