#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

// The ways a drawn pixel is combined with what is already on the render target, each mapped
// to the pair of GPU blend factors (source first, destination second) that produces it; one
// table for colours stored with premultiplied alpha and one for colours stored without.
class BlendMode {
public:
    BlendMode() = delete;

    using Factors = std::array<std::string, 2>;

    static constexpr std::string_view AUTO = "auto";
    static constexpr std::string_view NONE = "none";
    static constexpr std::string_view NORMAL = "normal";
    static constexpr std::string_view ADD = "add";
    static constexpr std::string_view MULTIPLY = "multiply";
    static constexpr std::string_view SCREEN = "screen";
    static constexpr std::string_view ERASE = "erase";
    static constexpr std::string_view BELOW = "below";

    // The table's own pair for `mode`; it stays valid for the rest of the run. A name without an
    // entry ("auto" included: callers resolve it first) raises ArgumentError "Invalid blend mode".
    static const Factors& getBlendFactors(std::string_view mode, bool premultipliedAlpha = true);

    // The standard modes' names ("auto" included) as texts that live for the whole run; null
    // for any other name. Whoever keeps a standard mode keeps one of these, so that two
    // holders of one mode compare by address: drawing compares modes for every object.
    static const std::string* standardName(std::string_view mode) noexcept;
    // The same, for a text that may itself be one of those names (then found by its address).
    static const std::string* standardName(const std::string& mode) noexcept;

    // Stores [sourceFactor, destFactor] under `name` in the selected table, replacing an earlier
    // pair; the other table gets the same pair only when it has no entry for `name` yet.
    static void registerMode(std::string_view name, std::string_view sourceFactor,
                             std::string_view destFactor, bool premultipliedAlpha = true);
};

} // namespace engine
