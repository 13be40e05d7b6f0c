#pragma once

#include <string>
#include <string_view>

namespace engine {

// The names of the sampling modes an image may be drawn with.
class TextureSmoothing {
public:
    TextureSmoothing() = delete;

    static constexpr const char* NONE = "none";
    static constexpr const char* BILINEAR = "bilinear";
    static constexpr const char* TRILINEAR = "trilinear";

    // True exactly for the three names above, compared as they are written.
    static bool isValid(std::string_view smoothing) noexcept;
    // The three names as texts that live for the whole run (null for any other text): holders
    // of one mode then compare by address.
    static const std::string* standardName(std::string_view smoothing) noexcept;
};

} // namespace engine
