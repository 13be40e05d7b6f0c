#pragma once

#include <string_view>

namespace engine {

// Vertical alignment names, compared exactly (case-sensitive) everywhere.
class VAlign {
public:
    VAlign() = delete;

    static constexpr std::string_view TOP = "top";
    static constexpr std::string_view CENTER = "center";
    static constexpr std::string_view BOTTOM = "bottom";

    static constexpr bool isValid(std::string_view vAlign) {
        return vAlign == TOP || vAlign == CENTER || vAlign == BOTTOM;
    }
};

} // namespace engine
