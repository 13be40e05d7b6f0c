/*
 * Makes random identifiers by drawing each character from a 62-character alphabet with a private
 * 64-bit generator.
 */
#include "shell/AnalyticsUniqueIdUtil.h"

#include <random>
#include <string_view>

namespace zolvane {

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kLength = 35;

std::mt19937_64& generator() {
    // Seeded once, on first use.
    static std::mt19937_64 sGenerator{std::random_device{}()};
    return sGenerator;
}

} // namespace

std::string AnalyticsUniqueIdUtil::createUnuqueId() {
    std::string id(kLength, '-');
    for (std::size_t i = 0; i < kLength; ++i) {
        // These positions keep the '-' the string was filled with.
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        // A number on [0, 1) from the top 53 bits, scaled to the alphabet.
        const double unit = static_cast<double>(generator()() >> 11) * 0x1.0p-53;
        // `unit` is below 1, so the index is below 62; a draw of 0.5 gives index 31, 'F'.
        id[i] = kAlphabet[static_cast<std::size_t>(unit * static_cast<double>(kAlphabet.size()))];
    }
    return id;
}

void AnalyticsUniqueIdUtil::seed(std::uint64_t value) {
    generator().seed(value);
}

} // namespace zolvane
