/*
 * Checks the global Random source: a seed fixes its sequence of values in [0, 1), and scripted
 * values are returned before generated ones. Each test calls Random::reset at both ends so no seed
 * or script carries over.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/Random.h"

namespace {

using zolvane::Random;

std::vector<double> draw(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Random::next());
    return values;
}

TEST(Random, OneSeedGivesOneSequenceOnEveryBuild) {
    Random::reset();
    Random::seed(42);
    const std::vector<double> first = draw(1000);
    Random::seed(42);
    EXPECT_EQ(draw(1000), first);
    for (double value : first) {
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
    // The top 53 bits of the 64-bit Mersenne Twister's first output for seed 1.
    Random::seed(1);
    EXPECT_EQ(Random::next(), static_cast<double>(std::mt19937_64(1)() >> 11) * 0x1.0p-53);
    Random::seed(43);
    EXPECT_NE(draw(1000), first);
    Random::reset();
}

TEST(Random, ScriptedValuesComeFirstThenTheGenerator) {
    Random::reset();
    Random::seed(7);
    const double generated = Random::next();
    Random::seed(7);
    // The script does not advance the generator: after the two scripted values, the third draw
    // equals the first value generated for seed 7.
    Random::script({0.25, 0.75});
    EXPECT_EQ(draw(3), (std::vector<double>{0.25, 0.75, generated}));
    Random::reset();
}

} // namespace
