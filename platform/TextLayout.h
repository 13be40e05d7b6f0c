#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FontFace;

// Lays a text out in lines of glyphs with one font and size: paragraphs end at line breaks
// ("\n", "\r" or "\r\n"), and with word wrap a line also ends before the word that would make
// it wider than the wrap width (a word wider than that on its own is broken between
// characters). Positions are in pixels, x from the line's start.
class TextLayout {
public:
    struct Style {
        std::shared_ptr<FontFace> face;
        double size = 12;
        bool bold = false;
        bool italic = false;
        bool kerning = false;
        // Characters the face lacks come from another system font, unless only the face may be used.
        bool fallback = true;
    };
    struct Glyph {
        std::shared_ptr<FontFace> face;
        unsigned index = 0;
        double x = 0;
        bool embolden = false;
        bool slant = false;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        // Up to the end of the last glyph that is not a space.
        double width = 0;
    };

    // Decodes UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
    static std::u32string decode(std::string_view utf8);

    // A wrap width of 0 or less (or no word wrap) keeps paragraphs on one line each.
    void layout(std::u32string_view text, const Style& style, bool wordWrap, double wrapWidth);
    void clear();

    const std::vector<Line>& lines() const noexcept { return mLines; }
    double textWidth() const noexcept { return mTextWidth; }
    // All lines; 0 without text.
    double textHeight() const noexcept {
        return mLines.empty() ? 0 : mLineHeight * static_cast<double>(mLines.size());
    }
    double ascent() const noexcept { return mAscent; }
    double lineHeight() const noexcept { return mLineHeight; }

private:
    struct Item {
        char32_t character;
        Glyph glyph;
        double advance;
        // Added before this glyph when it follows the previous one on a line.
        double kern;
    };

    void breakParagraph(const std::vector<Item>& items, bool wordWrap, double wrapWidth);
    void addLine(const std::vector<Item>& items, size_t begin, size_t end);

    std::vector<Line> mLines;
    double mTextWidth = 0;
    double mAscent = 0;
    double mLineHeight = 0;
};

} // namespace platform
