/*
 * Checks the named easing functions that Transitions hands out, each mapping a ratio from 0 to 1
 * onto an eased ratio. Lookup is by exact name through static calls. registerTransition can add a
 * new name or replace an existing one in that same registry. The ease helper turns a failed lookup
 * into a test failure and returns 0, so the calling loop keeps going.
 */
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

#include "scene/Transitions.h"

namespace {

using engine::Transition;
using engine::Transitions;

// All seventeen built-in names; the loops below expect every one of them to be registered.
constexpr std::string_view kBuiltIns[] = {
    "linear",          "easeIn",           "easeOut",          "easeInOut",     "easeOutIn",
    "easeInBack",      "easeOutBack",      "easeInOutBack",    "easeOutInBack", "easeInElastic",
    "easeOutElastic",  "easeInOutElastic", "easeOutInElastic", "easeInBounce",  "easeOutBounce",
    "easeInOutBounce", "easeOutInBounce",
};

double ease(std::string_view name, double ratio) {
    Transition transition = Transitions::getTransition(name);
    EXPECT_TRUE(transition) << name;
    return transition ? transition(ratio) : 0;
}

TEST(Transitions, EveryBuiltInRunsFromZeroToOne) {
    for (std::string_view name : kBuiltIns) {
        // Other built-ins may miss the ends by rounding, so a tolerance of 1e-15 is allowed here.
        EXPECT_NEAR(ease(name, 0), 0, 1e-15) << name;
        EXPECT_NEAR(ease(name, 1), 1, 1e-15) << name;
    }
    // The elastic functions hit both ends exactly by their own test.
    for (std::string_view name : {Transitions::EASE_IN_ELASTIC, Transitions::EASE_OUT_ELASTIC}) {
        EXPECT_EQ(ease(name, 0), 0) << name;
        EXPECT_EQ(ease(name, 1), 1) << name;
    }
}

TEST(Transitions, ExactValues) {
    struct Case {
        std::string_view name;
        double ratio, expected;
    };
    // The in/out pairs fit together: easeOut(0.5) = 1 - easeIn(0.5) = 0.875, easeInOut(0.25) =
    // easeIn(0.5)/2 = 0.0625, easeInOut(0.75) = 0.5 + easeOut(0.5)/2 = 0.9375, easeOutIn(0.25) =
    // easeOut(0.5)/2 = 0.4375, and easeInBounce(0.5) = 1 - 0.765625.
    const Case cases[] = {
        {"linear", 0.3, 0.3},
        {"easeIn", 0.5, 0.125},
        {"easeOut", 0.5, 0.875},
        {"easeInOut", 0.25, 0.0625},
        {"easeInOut", 0.75, 0.9375},
        {"easeOutIn", 0.25, 0.4375},
        {"easeOutBounce", 0.5, 0.765625},
        {"easeOutBounce", 0.2, 7.5625 * 0.2 * 0.2},
        {"easeInBounce", 0.5, 0.234375},
        {"easeOutElastic", 0.5, 1.015625},
        {"easeInOutBack", 0.5, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ease(c.name, c.ratio), c.expected) << c.name << " " << c.ratio;
}

TEST(Transitions, BackFunctionsOvershoot) {
    // Scans 1001 evenly spaced ratios for the deepest dip of easeInBack and the highest peak of
    // easeOutBack; the expected positions 0.42 and 0.58 mirror each other around the middle.
    double lowest = 1, lowestAt = 0, highest = 0, highestAt = 0;
    for (int i = 0; i <= 1000; ++i) {
        double r = i / 1000.0;
        double in = ease(Transitions::EASE_IN_BACK, r);
        double out = ease(Transitions::EASE_OUT_BACK, r);
        if (in < lowest) lowest = in, lowestAt = r;
        if (out > highest) highest = out, highestAt = r;
    }
    EXPECT_NEAR(lowest, -0.1, 0.001);
    EXPECT_NEAR(lowestAt, 0.42, 0.01);
    EXPECT_NEAR(highest, 1.1, 0.001);
    EXPECT_NEAR(highestAt, 0.58, 0.01);
}

TEST(Transitions, BounceBreakPointsAreContinuous) {
    // The three points where easeOutBounce switches arc. Just below each point and at it, the
    // value must already be about 1, so every arc lands on 1 before the next begins; for example,
    // 7.5625 * (1/2.75)^2 = 1.
    for (double breakPoint : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
        double before = ease(Transitions::EASE_OUT_BOUNCE, std::nextafter(breakPoint, 0.0));
        EXPECT_NEAR(ease(Transitions::EASE_OUT_BOUNCE, breakPoint), before, 1e-12) << breakPoint;
        EXPECT_NEAR(before, 1, 1e-12) << breakPoint;
    }
}

TEST(Transitions, UnknownNameGivesNone) {
    // Names match exactly: an empty name and a capitalised "Linear" both find nothing.
    EXPECT_FALSE(Transitions::getTransition("bounce"));
    EXPECT_FALSE(Transitions::getTransition(""));
    EXPECT_FALSE(Transitions::getTransition("Linear"));
}

TEST(Transitions, RegisterAddsAndReplaces) {
    Transitions::registerTransition("half", [](double r) { return r / 2; });
    EXPECT_EQ(ease("half", 0.5), 0.25);
    for (std::string_view name : kBuiltIns)
        EXPECT_TRUE(Transitions::getTransition(name)) << name;

    // The registry is reached through static calls, so the original linear function is saved here
    // and put back at the end; without that, the replacement would stay after this test.
    Transition original = Transitions::getTransition(Transitions::LINEAR);
    // A closure with state, as applications register them.
    int calls = 0;
    Transitions::registerTransition(Transitions::LINEAR, [&calls](double r) {
        ++calls;
        return 1 - r;
    });
    EXPECT_EQ(ease(Transitions::LINEAR, 0.25), 0.75);
    EXPECT_EQ(ease(Transitions::LINEAR, 1), 0);
    // Both lookups reached the registered closure, so its captured counter rose twice.
    EXPECT_EQ(calls, 2);
    Transitions::registerTransition(Transitions::LINEAR, original);
    EXPECT_EQ(ease(Transitions::LINEAR, 0.25), 0.25);
}

} // namespace
