/*
 * Checks the number helpers against ECMAScript rules. It covers the text form of doubles, wrapping
 * to 32-bit integers, rounding halves toward positive infinity, parsing a numeric prefix with
 * parseFloat and parseInt, and toFixed.
 */
#include "platform/Number.h"

#include "platform/Error.h"
#include "tests/support/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace platform;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Number, TextFormMatchesEcmaScript) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789, "123456789"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.5e300, "1.5e+300"},
        {1e-7, "1e-7"},
        {1.25e-7, "1.25e-7"},
        {0.000001, "0.000001"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {3.141592653589793, "3.141592653589793"},
        {4294967295.0, "4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToString(c.value), c.text) << c.text;
}

TEST(Number, IntegerConversionsWrapModulo32Bits) {
    EXPECT_EQ(toInt32(4294967295.0), -1);
    EXPECT_EQ(toUint32(-1), 4294967295u);
    EXPECT_EQ(toInt32(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(toInt32(-3.9), -3);
    EXPECT_EQ(toInt32(kNaN), 0);
    EXPECT_EQ(toUint32(kInf), 0u);
    // The integer part is taken modulo 2^32; for 1e20 this leaves 1661992960, which is below 2^31
    // and so stays positive.
    EXPECT_EQ(toInt32(1e20), 1661992960);
}

TEST(Number, RoundsHalvesUp) {
    EXPECT_EQ(roundHalfUp(2.5), 3);
    // A half goes toward positive infinity, not away from zero, so -2.5 gives -2.
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    // This is the largest double below 0.5. Adding 0.5 and flooring would give 1, so the expected
    // 0 rules out that shortcut.
    EXPECT_EQ(roundHalfUp(0.49999999999999994), 0);
    // -0.4 must round to negative zero, whose sign a plain comparison with 0 could not see.
    EXPECT_TRUE(std::signbit(roundHalfUp(-0.4)));
    EXPECT_TRUE(std::isnan(roundHalfUp(kNaN)));
}

TEST(Number, ParsesPrefixes) {
    EXPECT_EQ(parseFloat("  3.5px"), 3.5);
    EXPECT_EQ(parseFloat("-.5e2x"), -50);
    EXPECT_EQ(parseFloat("1e"), 1);
    EXPECT_EQ(parseFloat("-Infinity"), -kInf);
    EXPECT_TRUE(std::isnan(parseFloat("x1")));
    EXPECT_TRUE(std::isnan(parseFloat(".")));
    EXPECT_EQ(parseInt(" 42abc"), 42);
    EXPECT_EQ(parseInt("0x1F"), 31);
    EXPECT_EQ(parseInt("-ff", 16), -255);
    // In base 2, parsing stops at the digit 2, leaving "1".
    EXPECT_EQ(parseInt("12", 2), 1);
    EXPECT_TRUE(std::isnan(parseInt("z")));
    // A radix outside 2 to 36 gives NaN.
    EXPECT_TRUE(std::isnan(parseInt("1", 37)));
}

TEST(Number, FixedPointRoundsTiesAwayFromZero) {
    EXPECT_EQ(toFixed(2.5, 0), "3");
    EXPECT_EQ(toFixed(-2.5, 0), "-3");
    EXPECT_EQ(toFixed(1.005, 2), "1.00"); // the double lies just below 1.005
    EXPECT_EQ(toFixed(0.125, 2), "0.13");
    // At one decimal the carry lengthens the integer part: 9.995 becomes 10.0.
    EXPECT_EQ(toFixed(9.995, 1), "10.0");
    // A negative value that rounds to zero keeps its minus sign.
    EXPECT_EQ(toFixed(-0.0001, 2), "-0.00");
    // From 1e21 upward, toFixed falls back to the plain text form.
    EXPECT_EQ(toFixed(1e21, 2), "1e+21");
    EXPECT_EQ(toFixed(kNaN, 2), "NaN");
    // More than 100 digits is out of range and throws.
    EXPECT_THROW(toFixed(1, 101), RangeError);
}

} // namespace
