#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Reads the character that starts at byte `i` of UTF-8 text and moves `i` past it. A byte that
// does not start a well-formed character (a stray continuation byte, a cut or overlong
// sequence, a surrogate, a value past Unicode) is passed over alone and answered with -1, so
// each caller decides what stands in for it. Allocates nothing.
inline std::int32_t readCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80           ? 1
                       : (byte >> 5) == 0x6  ? 2
                       : (byte >> 4) == 0xE  ? 3
                       : (byte >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return -1;
    }
    std::int32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        code = code << 6 | (next & 0x3F);
    }
    static constexpr std::int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(length);
    return code;
}

} // namespace platform
