#pragma once

#include <cstdint>
#include <vector>

namespace zolvane {

// The game's one source of random numbers, uniform on [0, 1). Nothing else draws from it.
//
// The algorithm is fixed, so that one seed gives the same run on every build: the 64-bit
// Mersenne Twister (std::mt19937_64) seeded with the seed, each number made of the top 53 bits
// of one output times 2^-53. Play seeds it from the system's entropy (the first draw does so
// when nobody seeded it); `--seed` and tests seed it. Tests may also script the values the next
// draws return.
class Random {
public:
    Random() = delete;

    static double next();

    static void seed(std::uint64_t value);
    static void seedFromDevice();
    // Values handed out, in order, before the generator is drawn from again.
    static void script(std::vector<double> values);
    // Tests: unseeded again, nothing scripted.
    static void reset();
};

} // namespace zolvane
