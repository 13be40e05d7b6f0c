/*
 * Holds the seventeen built-in easing functions and one process-wide registry that maps names to
 * them. registry() builds the map on its first call from registerDefaults, so getTransition and
 * registerTransition always find the built-ins in place. A later registration under an existing
 * name replaces that entry, built-ins included. Each in-out and out-in variant hands its two
 * halves to easeCombined, which squeezes each into half the time and half the distance.
 */
#include "scene/Transitions.h"

#include <cmath>

namespace engine {

namespace {

// The overshoot of the Back functions.
constexpr double kBack = 1.70158;
// The period of the Elastic functions, and its quarter.
constexpr double kPeriod = 0.3;
constexpr double kQuarterPeriod = kPeriod / 4;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

// A function-local static, so the map is built once on first use, and C++ runs that first
// initialisation only once even when several threads arrive together.
Transitions::Registry& Transitions::registry() {
    static Registry transitions = [] {
        Registry defaults;
        registerDefaults(defaults);
        return defaults;
    }();
    return transitions;
}

void Transitions::registerDefaults(Registry& transitions) {
    // Cleared first so the map ends up holding exactly the built-ins, whatever it held before.
    transitions.clear();
    const std::pair<std::string_view, double (*)(double)> builtIns[] = {
        {LINEAR, linear},
        {EASE_IN, easeIn},
        {EASE_OUT, easeOut},
        {EASE_IN_OUT, easeInOut},
        {EASE_OUT_IN, easeOutIn},
        {EASE_IN_BACK, easeInBack},
        {EASE_OUT_BACK, easeOutBack},
        {EASE_IN_OUT_BACK, easeInOutBack},
        {EASE_OUT_IN_BACK, easeOutInBack},
        {EASE_IN_ELASTIC, easeInElastic},
        {EASE_OUT_ELASTIC, easeOutElastic},
        {EASE_IN_OUT_ELASTIC, easeInOutElastic},
        {EASE_OUT_IN_ELASTIC, easeOutInElastic},
        {EASE_IN_BOUNCE, easeInBounce},
        {EASE_OUT_BOUNCE, easeOutBounce},
        {EASE_IN_OUT_BOUNCE, easeInOutBounce},
        {EASE_OUT_IN_BOUNCE, easeOutInBounce},
    };
    // insert_or_assign, so a name that appears twice keeps its last function.
    for (const auto& [name, func] : builtIns)
        transitions.insert_or_assign(std::string(name), func);
}

Transition Transitions::getTransition(std::string_view name) {
    Registry& transitions = registry();
    // NameHash is transparent and the map compares with std::equal_to<>, so find takes the
    // string_view directly without building a std::string.
    auto found = transitions.find(name);
    // A miss yields an empty std::function, which callers such as Tween::setTransition test before
    // use.
    return found == transitions.end() ? Transition() : found->second;
}

void Transitions::registerTransition(std::string_view name, Transition func) {
    registry().insert_or_assign(std::string(name), std::move(func));
}

double Transitions::linear(double ratio) {
    return ratio;
}

double Transitions::easeIn(double ratio) {
    return ratio * ratio * ratio;
}

double Transitions::easeOut(double ratio) {
    // The cubic easeIn mirrored about the end point: ratio 0.5 gives (-0.5)^3 + 1 = 0.875.
    double invRatio = ratio - 1;
    return invRatio * invRatio * invRatio + 1;
}

double Transitions::easeInOut(double ratio) {
    return easeCombined(easeIn, easeOut, ratio);
}

double Transitions::easeOutIn(double ratio) {
    return easeCombined(easeOut, easeIn, ratio);
}

double Transitions::easeInBack(double ratio) {
    // Dips below zero before rising: ratio 0.5 gives 0.25 * (2.70158 * 0.5 - 1.70158), about
    // -0.088.
    return std::pow(ratio, 2) * ((kBack + 1) * ratio - kBack);
}

double Transitions::easeOutBack(double ratio) {
    double invRatio = ratio - 1;
    return std::pow(invRatio, 2) * ((kBack + 1) * invRatio + kBack) + 1;
}

double Transitions::easeInOutBack(double ratio) {
    return easeCombined(easeInBack, easeOutBack, ratio);
}

double Transitions::easeOutInBack(double ratio) {
    return easeCombined(easeOutBack, easeInBack, ratio);
}

double Transitions::easeInElastic(double ratio) {
    // The endpoints are returned as given, since the exponential term alone would leave a small
    // nonzero value at ratio 0.
    if (ratio == 0 || ratio == 1) return ratio;
    double invRatio = ratio - 1;
    return -(std::pow(2.0, 10 * invRatio) * std::sin((invRatio - kQuarterPeriod) * kTwoPi / kPeriod));
}

double Transitions::easeOutElastic(double ratio) {
    if (ratio == 0 || ratio == 1) return ratio;
    return std::pow(2.0, -10 * ratio) * std::sin((ratio - kQuarterPeriod) * kTwoPi / kPeriod) + 1;
}

double Transitions::easeInOutElastic(double ratio) {
    return easeCombined(easeInElastic, easeOutElastic, ratio);
}

double Transitions::easeOutInElastic(double ratio) {
    return easeCombined(easeOutElastic, easeInElastic, ratio);
}

double Transitions::easeInBounce(double ratio) {
    // Mirrors easeOutBounce in both time and value.
    return 1 - easeOutBounce(1 - ratio);
}

double Transitions::easeOutBounce(double ratio) {
    constexpr double s = 7.5625;
    constexpr double p = 2.75;
    // Four parabolas of the same curvature s, chosen by the first of the three breakpoints that
    // ratio lies below; the last one covers every ratio from 2.5 / p upwards.
    if (ratio < 1 / p) return s * std::pow(ratio, 2);
    if (ratio < 2 / p) return s * std::pow(ratio - 1.5 / p, 2) + 0.75;
    if (ratio < 2.5 / p) return s * std::pow(ratio - 2.25 / p, 2) + 0.9375;
    return s * std::pow(ratio - 2.625 / p, 2) + 0.984375;
}

double Transitions::easeInOutBounce(double ratio) {
    return easeCombined(easeInBounce, easeOutBounce, ratio);
}

double Transitions::easeOutInBounce(double ratio) {
    return easeCombined(easeOutBounce, easeInBounce, ratio);
}

} // namespace engine
