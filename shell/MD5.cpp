/*
 * Computes MD5 digests as lowercase hex. hash and hashBinary pass the bytes to digest, which has
 * createBlocks pad them into 16-word blocks, then runs 64 steps on each block through ff, gg, hh
 * and ii, one per round of 16, each calling transform with its mixing function f, g, h or i. The
 * four state words are added back after each block and printed with IntUtil::toHex.
 */
#include "shell/MD5.h"

#include "shell/IntUtil.h"

namespace zolvane {

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// The sine-derived constants of the 64 steps, in step order.
constexpr uint32_t kConstants[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

// The shift amounts of the four rounds; each round repeats its four.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Which message word a step reads: round 1 in order, then every 5th from 1, every 3rd from 5
// and every 7th from 0.
constexpr int messageWord(int step) {
    // Step 17 reads word (85+1)%16 = 6, step 32 reads (96+5)%16 = 5, and step 48 reads 336%16 = 0.
    switch (step / 16) {
    case 0:
        return step % 16;
    case 1:
        return (5 * step + 1) % 16;
    case 2:
        return (3 * step + 5) % 16;
    default:
        return (7 * step) % 16;
    }
}

} // namespace

std::string MD5::hash(std::string_view text) {
    return digest({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string MD5::hashBinary(const platform::ByteArray& bytes) {
    return digest(bytes.bytes());
}

std::vector<uint32_t> MD5::createBlocks(std::span<const uint8_t> bytes) {
    // The block count follows from bits+64 over 512: an empty input gives count index 14 and one
    // block, 55 bytes (440 bits) still fit in one, and 56 bytes (448 bits) leave no room for the
    // marker and count, giving index 30 and two blocks.
    uint64_t bits = uint64_t{bytes.size()} * 8;
    // The bit count goes two words before the end of the last block: the low word here, the
    // high word (zero below 2^29 bytes) after it.
    std::size_t countIndex = static_cast<std::size_t>(16 * ((bits + 64) >> 9) + 14);
    std::vector<uint32_t> blocks(countIndex + 2, 0u);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        blocks[k >> 2] |= uint32_t{bytes[k]} << (8 * (k & 3));
    // The 0x80 marker byte sits right after the last message byte; the sizing above always leaves
    // its word before the count.
    blocks[bytes.size() >> 2] |= 0x80u << (8 * (bytes.size() & 3));
    blocks[countIndex] = static_cast<uint32_t>(bits);
    blocks[countIndex + 1] = static_cast<uint32_t>(bits >> 32);
    return blocks;
}

std::string MD5::digest(std::span<const uint8_t> bytes) {
    using Step = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int, uint32_t) noexcept;
    // Indexed by round, step/16.
    static constexpr Step kRoundSteps[4] = {&MD5::ff, &MD5::gg, &MD5::hh, &MD5::ii};
    std::vector<uint32_t> blocks = createBlocks(bytes);
    uint32_t state[4] = {kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]};
    for (std::size_t block = 0; block < blocks.size(); block += 16) {
        uint32_t saved[4] = {state[0], state[1], state[2], state[3]};
        for (int step = 0; step < 64; ++step) {
            // The steps replace a, d, c, b in turn, each reading the other three after it.
            int target = (4 - step % 4) % 4;
            // Step 0 writes state[0], step 1 state[3], step 2 state[2], step 3 state[1]; for
            // state[3] the others are read as state[0], state[1], state[2].
            uint32_t& a = state[target];
            a = kRoundSteps[step / 16](a, state[(target + 1) % 4], state[(target + 2) % 4],
                                       state[(target + 3) % 4],
                                       blocks[block + static_cast<std::size_t>(messageWord(step))],
                                       kShifts[step / 16][step % 4], kConstants[step]);
        }
        // The additions wrap modulo 2^32, as the unsigned type gives.
        for (int k = 0; k < 4; ++k)
            state[k] += saved[k];
    }
    return IntUtil::toHex(state[0]) + IntUtil::toHex(state[1]) + IntUtil::toHex(state[2]) +
           IntUtil::toHex(state[3]);
}

uint32_t MD5::f(uint32_t x, uint32_t y, uint32_t z) noexcept {
    return (x & y) | (~x & z);
}
uint32_t MD5::g(uint32_t x, uint32_t y, uint32_t z) noexcept {
    return (x & z) | (y & ~z);
}
uint32_t MD5::h(uint32_t x, uint32_t y, uint32_t z) noexcept {
    return x ^ y ^ z;
}
uint32_t MD5::i(uint32_t x, uint32_t y, uint32_t z) noexcept {
    return y ^ (x | ~z);
}

uint32_t MD5::transform(Auxiliary func, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s,
                        uint32_t t) noexcept {
    // Each step mixes b, c and d with func, adds a, the message word and the constant, rotates by
    // s and adds b.
    return b + IntUtil::rol(a + func(b, c, d) + x + t, s);
}

uint32_t MD5::ff(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) noexcept {
    return transform(f, a, b, c, d, x, s, t);
}
uint32_t MD5::gg(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) noexcept {
    return transform(g, a, b, c, d, x, s, t);
}
uint32_t MD5::hh(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) noexcept {
    return transform(h, a, b, c, d, x, s, t);
}
uint32_t MD5::ii(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) noexcept {
    return transform(i, a, b, c, d, x, s, t);
}

} // namespace zolvane
