#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// An easing function: maps the time ratio of a tween (0 at its start, 1 at its end) to its
// progress (0 = start value, 1 = end value; beyond them it overshoots).
using Transition = std::function<double(double)>;

// The registry of easing functions by name, filled with the seventeen built-in ones on first use.
class Transitions {
public:
    Transitions() = delete;

    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view EASE_IN = "easeIn";
    static constexpr std::string_view EASE_OUT = "easeOut";
    static constexpr std::string_view EASE_IN_OUT = "easeInOut";
    static constexpr std::string_view EASE_OUT_IN = "easeOutIn";
    static constexpr std::string_view EASE_IN_BACK = "easeInBack";
    static constexpr std::string_view EASE_OUT_BACK = "easeOutBack";
    static constexpr std::string_view EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr std::string_view EASE_OUT_IN_BACK = "easeOutInBack";
    static constexpr std::string_view EASE_IN_ELASTIC = "easeInElastic";
    static constexpr std::string_view EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr std::string_view EASE_IN_OUT_ELASTIC = "easeInOutElastic";
    static constexpr std::string_view EASE_OUT_IN_ELASTIC = "easeOutInElastic";
    static constexpr std::string_view EASE_IN_BOUNCE = "easeInBounce";
    static constexpr std::string_view EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr std::string_view EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr std::string_view EASE_OUT_IN_BOUNCE = "easeOutInBounce";

    // The function registered under `name`, or an empty function when there is none.
    static Transition getTransition(std::string_view name);
    // Stores `func` under `name`, replacing whatever was there, a built-in function included.
    static void registerTransition(std::string_view name, Transition func);

protected:
    static double linear(double ratio);
    static double easeIn(double ratio);
    static double easeOut(double ratio);
    static double easeInOut(double ratio);
    static double easeOutIn(double ratio);
    static double easeInBack(double ratio);
    static double easeOutBack(double ratio);
    static double easeInOutBack(double ratio);
    static double easeOutInBack(double ratio);
    static double easeInElastic(double ratio);
    static double easeOutElastic(double ratio);
    static double easeInOutElastic(double ratio);
    static double easeOutInElastic(double ratio);
    static double easeInBounce(double ratio);
    static double easeOutBounce(double ratio);
    static double easeInOutBounce(double ratio);
    static double easeOutInBounce(double ratio);

    // Plays `startFunc` in the first half of the run, squeezed into half the time and half the
    // distance, and `endFunc` in the second half.
    template <class Start, class End>
    static double easeCombined(const Start& startFunc, const End& endFunc, double ratio) {
        if (ratio < 0.5) return 0.5 * startFunc(ratio + ratio);
        return 0.5 * endFunc((ratio - 0.5) * 2) + 0.5;
    }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using Registry = std::unordered_map<std::string, Transition, NameHash, std::equal_to<>>;

    static Registry& registry();
    static void registerDefaults(Registry& registry);
};

} // namespace engine
