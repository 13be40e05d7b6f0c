#pragma once

#include <string_view>

namespace engine {

// Where a filter's output goes relative to the unfiltered object.
class FragmentFilterMode {
public:
    FragmentFilterMode() = delete;

    // The output first, the object on top of it.
    static constexpr std::string_view BELOW = "below";
    // The output alone (the default; any unknown name behaves so).
    static constexpr std::string_view REPLACE = "replace";
    // The object first, the output on top of it.
    static constexpr std::string_view ABOVE = "above";
};

} // namespace engine
