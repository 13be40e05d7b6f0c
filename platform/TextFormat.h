#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Character and paragraph attributes of native text. An attribute left unset leaves the text's
// current value alone when the format is applied; a text field fills in its defaults (a serif
// font, 12 pixels, black, left aligned, plain) for what nothing set.
struct TextFormat {
    std::optional<std::string> font;
    // Pixels.
    std::optional<double> size;
    // 0xRRGGBB.
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // "left", "center" or "right".
    std::optional<std::string> align;
    std::optional<bool> kerning;

    TextFormat() = default;
    TextFormat(std::optional<std::string> font_, std::optional<double> size_ = std::nullopt,
               std::optional<uint32_t> color_ = std::nullopt, std::optional<bool> bold_ = std::nullopt,
               std::optional<bool> italic_ = std::nullopt, std::optional<bool> underline_ = std::nullopt,
               std::optional<std::string> align_ = std::nullopt)
        : font(std::move(font_)), size(size_), color(color_), bold(bold_), italic(italic_),
          underline(underline_), align(std::move(align_)) {}

    // This format with every attribute `other` sets taken from it.
    TextFormat mergedWith(const TextFormat& other) const {
        TextFormat result = *this;
        if (other.font) result.font = other.font;
        if (other.size) result.size = other.size;
        if (other.color) result.color = other.color;
        if (other.bold) result.bold = other.bold;
        if (other.italic) result.italic = other.italic;
        if (other.underline) result.underline = other.underline;
        if (other.align) result.align = other.align;
        if (other.kerning) result.kerning = other.kerning;
        return result;
    }
};

} // namespace platform
