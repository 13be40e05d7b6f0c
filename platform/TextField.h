#pragma once

#include "platform/DisplayObject.h"
#include "platform/TextFormat.h"
#include "platform/TextLayout.h"

#include <string>

namespace platform {

// Native text: a box that shows a text in one format, typeset with FreeType. The box keeps a
// gutter of 2 pixels on every side; lines start at the top, aligned within the gutter, and
// whatever falls outside the box is cut off. Glyphs are anti-aliased outlines, so the same
// text and transform always give the same pixels.
//
// With embedFonts only fonts the application registered (Font::registerFont) are used, and a
// text whose font is not registered measures and draws as nothing; otherwise a registered font
// still comes first, then the system's fonts, which also supply characters the font lacks.
class TextField : public DisplayObject {
public:
    TextField();

    // UTF-8. Setting a text gives it the default format.
    const std::string& text() const noexcept { return mText; }
    void setText(const std::string& value);
    // Sets the text from simple markup: tags are dropped, "<br>" and the end of a paragraph
    // break the line, and the entities &amp; &lt; &gt; &quot; &apos; &nbsp; are understood.
    void setHtmlText(const std::string& value);

    // The format of new text: the defaults with every attribute the formats set so far.
    // Raises ArgumentError for an alignment other than "left", "center" and "right".
    const TextFormat& defaultTextFormat() const noexcept { return mDefaultFormat; }
    void setDefaultTextFormat(const TextFormat& format);
    // The format of the current text; setting one applies what it sets to the whole text.
    const TextFormat& getTextFormat() const noexcept { return mFormat; }
    void setTextFormat(const TextFormat& format);

    // The box, 100 × 100 at first. A size below 0 (or NaN) counts as 0.
    double boxWidth() const noexcept { return mBoxWidth; }
    double boxHeight() const noexcept { return mBoxHeight; }
    // Sets the box (not the scale).
    void setWidth(double value) override;
    void setHeight(double value) override;

    bool wordWrap() const noexcept { return mWordWrap; }
    void setWordWrap(bool value);
    // Kept for callers that set it: line breaks in the text always break lines here.
    bool multiline() const noexcept { return mMultiline; }
    void setMultiline(bool value) noexcept { mMultiline = value; }

    // "none", or the edge the box keeps when it fits itself to the text: "left", "center" or
    // "right". The height always fits; the width too unless words wrap. Raises ArgumentError
    // for any other value.
    const std::string& autoSize() const noexcept { return mAutoSize; }
    void setAutoSize(const std::string& value);

    bool background() const noexcept { return mBackground; }
    void setBackground(bool value) noexcept { mBackground = value; }
    // 0xRRGGBB, white at first.
    uint32_t backgroundColor() const noexcept { return mBackgroundColor; }
    void setBackgroundColor(uint32_t value) noexcept { mBackgroundColor = value & 0xFFFFFF; }

    bool embedFonts() const noexcept { return mEmbedFonts; }
    void setEmbedFonts(bool value);
    // Kept for callers that set them: text is always smoothed and never selectable here.
    const std::string& antiAliasType() const noexcept { return mAntiAliasType; }
    void setAntiAliasType(const std::string& value) { mAntiAliasType = value; }
    bool selectable() const noexcept { return mSelectable; }
    void setSelectable(bool value) noexcept { mSelectable = value; }

    // The size of the laid-out text, without the gutter: the widest line, and all lines.
    double textWidth() const;
    double textHeight() const;
    // The lines of the laid-out text, wrapped ones included.
    int numLines() const;

    void drawContent(const DrawState& state) const override;

protected:
    Rectangle contentBounds() const override;

private:
    void changed();
    const TextLayout& layout() const;
    void fitBox();
    static void checkAlign(const TextFormat& format);

    std::string mText;
    TextFormat mDefaultFormat;
    TextFormat mFormat;
    double mBoxWidth = 100;
    double mBoxHeight = 100;
    bool mWordWrap = false;
    bool mMultiline = false;
    std::string mAutoSize = "none";
    bool mBackground = false;
    uint32_t mBackgroundColor = 0xFFFFFF;
    bool mEmbedFonts = false;
    std::string mAntiAliasType = "normal";
    bool mSelectable = true;

    mutable TextLayout mLayout;
    mutable bool mLayoutValid = false;
};

} // namespace platform
