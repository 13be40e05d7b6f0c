#pragma once

#include <string_view>

namespace engine {

// Horizontal alignment names, compared exactly (case-sensitive) everywhere.
class HAlign {
public:
    HAlign() = delete;

    static constexpr std::string_view LEFT = "left";
    static constexpr std::string_view CENTER = "center";
    static constexpr std::string_view RIGHT = "right";

    static constexpr bool isValid(std::string_view hAlign) {
        return hAlign == LEFT || hAlign == CENTER || hAlign == RIGHT;
    }
};

} // namespace engine
