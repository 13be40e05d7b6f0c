#pragma once

#include "platform/ByteArray.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolvane {

// The MD5 digest of RFC 1321, as 32 lowercase hex digits. The analytics client signs its
// requests with it.
class MD5 {
public:
    MD5() = delete;

    // The digest of the text's bytes (UTF-8, as the text holds them).
    static std::string hash(std::string_view text);
    // The digest of every byte of the array, whatever its position.
    static std::string hashBinary(const platform::ByteArray& bytes);

private:
    using Auxiliary = uint32_t (*)(uint32_t, uint32_t, uint32_t);

    static std::string digest(std::span<const uint8_t> bytes);
    // The message in little-endian 32-bit words, padded and ending in its bit count, a whole
    // number of 16-word blocks.
    static std::vector<uint32_t> createBlocks(std::span<const uint8_t> bytes);

    static uint32_t f(uint32_t x, uint32_t y, uint32_t z) noexcept;
    static uint32_t g(uint32_t x, uint32_t y, uint32_t z) noexcept;
    static uint32_t h(uint32_t x, uint32_t y, uint32_t z) noexcept;
    static uint32_t i(uint32_t x, uint32_t y, uint32_t z) noexcept;
    static uint32_t transform(Auxiliary func, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x,
                              int s, uint32_t t) noexcept;
    static uint32_t ff(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s,
                       uint32_t t) noexcept;
    static uint32_t gg(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s,
                       uint32_t t) noexcept;
    static uint32_t hh(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s,
                       uint32_t t) noexcept;
    static uint32_t ii(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s,
                       uint32_t t) noexcept;
};

} // namespace zolvane
