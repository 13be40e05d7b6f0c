/*
 * Implements the MD5 word helpers: a left rotation whose count is masked to five bits, and a hex
 * form written lowest byte first.
 */
#include "shell/IntUtil.h"

namespace zolvane {

uint32_t IntUtil::rol(uint32_t x, int n) noexcept {
    unsigned shift = static_cast<unsigned>(n) & 31u;
    // A shift by 32 would be undefined.
    if (shift == 0) return x;
    return (x << shift) | (x >> (32u - shift));
}

std::string IntUtil::toHex(uint32_t x) {
    std::string text;
    text.reserve(8);
    for (int byte = 0; byte < 4; ++byte) {
        // 0x12345678 gives 78563412.
        uint32_t value = (x >> (8 * byte)) & 0xFFu;
        text += hexChars[value >> 4];
        text += hexChars[value & 0xFu];
    }
    return text;
}

} // namespace zolvane
