#pragma once

#include <string_view>

namespace engine {

// How `RectangleUtil::fit` scales a rectangle into another.
class ScaleMode {
public:
    ScaleMode() = delete;

    // Keeps the rectangle's size.
    static constexpr std::string_view NONE = "none";
    // Scales uniformly until the target is covered completely; parts may stick out.
    static constexpr std::string_view NO_BORDER = "noBorder";
    // Scales uniformly until the whole rectangle fits into the target; borders may remain.
    static constexpr std::string_view SHOW_ALL = "showAll";

    // Exact, case-sensitive comparison with the three names.
    static constexpr bool isValid(std::string_view scaleMode) {
        return scaleMode == NONE || scaleMode == NO_BORDER || scaleMode == SHOW_ALL;
    }
};

} // namespace engine
