/*
 * Turns UTF-8 text into lines of positioned glyphs. layout walks the code points, resolves each
 * one to a face and a glyph index with its advance and kerning, and collects these Items per
 * paragraph. At each line break, breakParagraph splits the paragraph's items into lines and
 * addLine turns each span into a Line with x positions, raising the widest width. Ascent and line
 * height come from the style's face and hold for every line. The object is reused: clear resets it
 * before each layout.
 */
#include "platform/TextLayout.h"

#include "platform/Font.h"
#include "platform/FontFace.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace platform {

std::u32string TextLayout::decode(std::string_view utf8) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string result;
    // readCodePoint advances i past each sequence, and no code point is shorter than one byte, so
    // the byte count is enough to reserve.
    result.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const std::int32_t code = readCodePoint(utf8, i);
        result.push_back(code < 0 ? kReplacement : static_cast<char32_t>(code));
    }
    return result;
}

void TextLayout::clear() {
    mLines.clear();
    mTextWidth = 0;
    mAscent = 0;
    mLineHeight = 0;
}

void TextLayout::layout(std::u32string_view text, const Style& style, bool wordWrap, double wrapWidth) {
    clear();
    if (!style.face) return;
    FontFace::Metrics metrics = style.face->metrics(style.size);
    // Metrics are set before the empty check, so an empty text still reports ascent and line
    // height, while textHeight stays 0.
    mAscent = metrics.ascent;
    mLineHeight = metrics.ascent + metrics.descent;
    if (text.empty()) return;

    std::vector<Item> items;
    size_t i = 0;
    while (true) {
        bool end = i == text.size();
        // The end of the text acts as a final "\n", so the last paragraph is broken like the
        // others; an empty paragraph still yields one empty line, because breakParagraph always
        // adds at least one line.
        char32_t c = end ? U'\n' : text[i];
        if (c == U'\r' || c == U'\n') {
            breakParagraph(items, wordWrap, wrapWidth);
            items.clear();
            if (end) break;
            // "\r\n" counts as one break; a lone "\r" or "\n" counts as one each.
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            ++i;
            continue;
        }
        ++i;
        // A tab counts as a space; other control characters show nothing.
        if (c == U'\t') c = U' ';
        if (c < 0x20 || c == 0x7F) continue;

        Item item{c, {}, 0, 0};
        std::shared_ptr<FontFace> face = style.face;
        unsigned index = face->glyphIndex(c);
        // Index 0 means the face lacks the character; spaces are never sent to a fallback face.
        if (index == 0 && style.fallback && c != U' ') {
            if (auto other = Font::fallback(c, style.bold, style.italic)) {
                face = other;
                index = face->glyphIndex(c);
            }
        }
        // A character no usable font has takes no room.
        if (index == 0) continue;
        item.glyph.face = face;
        item.glyph.index = index;
        // Bold and italic are synthesized only when the chosen face is not already that style.
        item.glyph.embolden = style.bold && !face->isBold();
        item.glyph.slant = style.italic && !face->isItalic();
        item.advance = face->advance(index, style.size, item.glyph.embolden);
        // Kerning applies only between neighbouring glyphs that come from the same face.
        if (style.kerning && !items.empty() && items.back().glyph.face == face)
            item.kern = face->kerning(items.back().glyph.index, index, style.size);
        items.push_back(std::move(item));
    }
}

void TextLayout::breakParagraph(const std::vector<Item>& items, bool wordWrap, double wrapWidth) {
    // Greedy wrap. Example: "ab cde" with 10-pixel advances and width 45: the space sets lastBreak
    // to 3, and "d" reaches 50 > 45, so the first line is "ab " (width 20) and the next one starts
    // at "c".
    bool wrap = wordWrap && wrapWidth > 0;
    size_t start = 0;
    do {
        size_t end = items.size();
        if (wrap) {
            double x = 0;
            size_t lastBreak = start;
            for (size_t i = start; i < items.size(); ++i) {
                bool space = items[i].character == U' ';
                double right = x + (i > start ? items[i].kern : 0) + items[i].advance;
                // Spaces never force a break, so trailing spaces may overhang the wrap width; a
                // line always takes its first item, so each pass moves on.
                if (!space && right > wrapWidth && i > start) {
                    // With no space since the line's start, the word breaks before the character
                    // that overflows.
                    end = lastBreak > start ? lastBreak : i;
                    break;
                }
                x = right;
                if (space) lastBreak = i + 1;
            }
        }
        addLine(items, start, end);
        start = end;
        // The spaces where a line was broken belong to neither line.
        while (start < items.size() && items[start].character == U' ')
            ++start;
    } while (start < items.size());
}

void TextLayout::addLine(const std::vector<Item>& items, size_t begin, size_t end) {
    Line line;
    double x = 0;
    for (size_t i = begin; i < end; ++i) {
        // The first item's kern is left out, as it pairs with the last glyph of the previous line.
        if (i > begin) x += items[i].kern;
        // Spaces advance x but add no glyph and do not extend the width, so trailing spaces do not
        // count.
        if (items[i].character != U' ') {
            Glyph glyph = items[i].glyph;
            glyph.x = x;
            line.glyphs.push_back(std::move(glyph));
            line.width = x + items[i].advance;
        }
        x += items[i].advance;
    }
    mTextWidth = std::max(mTextWidth, line.width);
    mLines.push_back(std::move(line));
}

} // namespace platform
