/*
 * Checks the free helpers in Utils: power-of-two rounding and its range limit, degree and radian
 * conversion, positional string formatting, calling a Callable with the number of arguments it
 * declares, and copying a string into its own buffer.
 */
#include "scene/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Error.h"

namespace {

using namespace engine;
using platform::Value;

TEST(Utils, NextPowerOfTwo) {
    struct Case {
        double number;
        int expected;
    } cases[] = {{1, 1},
                 {2, 2},
                 {3, 4},
                 {1024, 1024},
                 {1025, 2048},
                 {0.5, 1},
                 {0, 1},
                 {-8, 1},
                 {4.0000000005, 4},
                 {4.000001, 8},
                 {1073741824, 1073741824},
                 {std::numeric_limits<double>::quiet_NaN(), 1}};
    // Anything at or below 1, and NaN, gives 1; 5e-10 above 4 still gives 4 while 1e-6 above gives
    // 8; 2^30 comes back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(getNextPowerOfTwo(c.number), c.expected) << c.number;
    // Beyond 2^30 the next power would leave the 32-bit range: refused instead of looping.
    EXPECT_THROW(getNextPowerOfTwo(1073741825), platform::RangeError);
    EXPECT_THROW(getNextPowerOfTwo(std::numeric_limits<double>::infinity()), platform::RangeError);
}

TEST(Utils, AngleConversionsDivideFirst) {
    EXPECT_EQ(deg2rad(180), PI);
    EXPECT_EQ(rad2deg(PI), 180);
    // Exact equality holds only if the angle is divided by 180 before it is multiplied by PI.
    EXPECT_EQ(deg2rad(33), 33 / 180.0 * PI);
}

TEST(Utils, FormatString) {
    // Each {n} with an argument is replaced wherever it appears and {1} without one stays; a space
    // inside the braces prevents a match; text put in for {0} is searched again for {1}; $& is
    // inserted as written.
    EXPECT_EQ(formatString("{0}-{0}-{1}", "a"), "a-a-{1}");
    EXPECT_EQ(formatString("{0}", "{1}", "x"), "x");
    EXPECT_EQ(formatString("{ 0}", "a"), "{ 0}");
    EXPECT_EQ(formatString("plain"), "plain");
    EXPECT_EQ(formatString("{0} {1} {2}", 1.5, true, Value()), "1.5 true null");
    EXPECT_EQ(formatString("{0}", "$&"), "$&");
}

TEST(Utils, ExecutePassesWhatTheCallableDeclares) {
    std::vector<std::string> seen;
    platform::Callable two([&](Value a, Value b) { seen.push_back(a.toString() + "," + b.toString()); });
    // Missing arguments become null, extras are dropped, and an empty Callable does nothing.
    execute(two, "x");
    execute(two, "x", "y", "z");
    execute(platform::Callable([&] { seen.push_back("none"); }), 1, 2);
    execute(platform::Callable(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"x,null", "x,y", "none"}));
}

TEST(Utils, CleanMasterStringCopies) {
    std::string original = "name";
    std::string copy = cleanMasterString(original);
    EXPECT_EQ(copy, original);
    // A different data pointer shows the result has its own buffer and shares none with the
    // source.
    EXPECT_NE(copy.data(), original.data());
}

} // namespace
