/*
 * Keeps a text, its two formats and a box, and lays the text out lazily. The setters for text,
 * format, box, word wrap, autoSize and embedFonts call changed(), which marks the cached
 * TextLayout stale and, when autoSize is not "none", refits the box at once through fitBox.
 * layout() rebuilds the cache on demand from the current format, choosing a face through
 * Font::find; textWidth, textHeight and numLines read from it. drawContent fills the optional
 * background, then fills all glyph outlines together and the underlines separately, clipped to the
 * field's transformed bounds.
 */
#include "platform/TextField.h"

#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/FontFace.h"
#include "platform/Log.h"
#include "platform/Number.h"
#include "platform/ScanlineRasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// fitBox adds this twice to each dimension, and layout wraps at the box width minus twice this.
constexpr double kGutter = 2;
// FreeType takes no larger size.
constexpr double kLargestSize = 4096;

// Every attribute is set here, and mergedWith never clears one, so mFormat always holds an align
// for drawContent to dereference.
TextFormat defaults() {
    TextFormat format("Times New Roman", 12, 0, false, false, false, "left");
    format.kerning = false;
    return format;
}

// Negative and NaN values both fail the > 0 test and become 0.
double boxSize(double value) {
    return value > 0 ? value : 0;
}

// Alpha is clamped to 0..1 and scaled to a byte (0.5 gives 128), then placed above the 24 colour
// bits.
uint32_t premultiplied(uint32_t rgb, double alpha) {
    auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    return BitmapData::premultiply(a << 24 | (rgb & 0xFFFFFF));
}

// One closed contour through the four corners in order, each mapped through the matrix, so a
// rotated field gives a rotated quad.
void addRect(ScanlineRasterizer& rasterizer, const Rectangle& rect, const Matrix& matrix) {
    Point corners[] = {rect.topLeft(), {rect.right(), rect.y}, rect.bottomRight(), {rect.x, rect.bottom()}};
    Point first = matrix.transformPoint(corners[0]);
    rasterizer.moveTo(first.x, first.y);
    for (int i = 1; i < 4; ++i) {
        Point p = matrix.transformPoint(corners[i]);
        rasterizer.lineTo(p.x, p.y);
    }
    rasterizer.close();
}

} // namespace

TextField::TextField() : mDefaultFormat(defaults()), mFormat(mDefaultFormat) {}

// Replacing the text drops whatever setTextFormat applied and starts again from the default
// format.
void TextField::setText(const std::string& value) {
    mText = value;
    mFormat = mDefaultFormat;
    changed();
}

void TextField::setHtmlText(const std::string& value) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string plain;
    size_t i = 0;
    while (i < value.size()) {
        if (value[i] == '<') {
            size_t close = value.find('>', i);
            // A '<' with no closing '>' ends the scan, so the rest of the input is left out.
            if (close == std::string::npos) break;
            std::string tag = value.substr(i + 1, close - i - 1);
            std::transform(tag.begin(), tag.end(), tag.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // Tag names are lowercased first; a name starting with "br" (such as "br/") and "/p"
            // become line breaks, and every other tag, "p" included, vanishes.
            if (tag.starts_with("br") || tag == "/p") plain += '\n';
            i = close + 1;
            continue;
        }
        if (value[i] == '&') {
            bool known = false;
            for (const auto& [entity, character] : kEntities) {
                if (value.compare(i, entity.size(), entity) == 0) {
                    plain += character;
                    i += entity.size();
                    known = true;
                    break;
                }
            }
            // An '&' that starts no listed entity falls through and is kept as a literal
            // character.
            if (known) continue;
        }
        plain += value[i++];
    }
    // The end of the last paragraph ends the text, not a line of its own.
    if (!plain.empty() && plain.back() == '\n' && value.ends_with("</p>")) plain.pop_back();
    setText(plain);
}

void TextField::checkAlign(const TextFormat& format) {
    // Only align is checked, and an unset align passes.
    if (format.align && *format.align != "left" && *format.align != "center" && *format.align != "right")
        throw ArgumentError("Parameter align must be one of the accepted values.", 2008);
}

void TextField::setDefaultTextFormat(const TextFormat& format) {
    checkAlign(format);
    // The default only affects text set later, so nothing is laid out again here.
    mDefaultFormat = mDefaultFormat.mergedWith(format);
}

void TextField::setTextFormat(const TextFormat& format) {
    checkAlign(format);
    // Attributes the argument leaves unset are kept; applying only bold keeps the current size and
    // font.
    mFormat = mFormat.mergedWith(format);
    changed();
}

void TextField::setWidth(double value) {
    mBoxWidth = boxSize(value);
    changed();
}

void TextField::setHeight(double value) {
    mBoxHeight = boxSize(value);
    changed();
}

void TextField::setWordWrap(bool value) {
    mWordWrap = value;
    changed();
}

void TextField::setAutoSize(const std::string& value) {
    if (value != "none" && value != "left" && value != "center" && value != "right")
        throw ArgumentError("Parameter autoSize must be one of the accepted values.", 2008);
    mAutoSize = value;
    changed();
}

void TextField::setEmbedFonts(bool value) {
    mEmbedFonts = value;
    changed();
}

double TextField::textWidth() const {
    return layout().textWidth();
}

double TextField::textHeight() const {
    return layout().textHeight();
}

int TextField::numLines() const {
    return static_cast<int>(layout().lines().size());
}

Rectangle TextField::contentBounds() const {
    return {0, 0, mBoxWidth, mBoxHeight};
}

void TextField::changed() {
    mLayoutValid = false;
    // A box that fits its text changes at once, as its size and position are read right after.
    if (mAutoSize != "none") fitBox();
}

void TextField::fitBox() {
    const TextLayout& text = layout();
    // The height always fits: 3 lines of 14 pixels give 42 + 4 = 46.
    mBoxHeight = text.textHeight() + 2 * kGutter;
    // With word wrap the width stays, since it decides where lines wrap; the cached layout
    // therefore stays valid after the width changes below, because the width matters to layout
    // only when words wrap.
    if (mWordWrap) return;
    double width = text.textWidth() + 2 * kGutter;
    // Example: a 100-pixel box whose text needs 60 becomes 64 wide; "center" moves x right by (100
    // - 64) / 2 = 18 so that the middle stays put, and "right" moves it by 36.
    if (mAutoSize == "center")
        setX(x() + (mBoxWidth - width) / 2);
    else if (mAutoSize == "right")
        setX(x() + mBoxWidth - width);
    mBoxWidth = width;
}

const TextLayout& TextField::layout() const {
    if (mLayoutValid) return mLayout;
    // Marked valid before the early returns below, so an empty or failed layout stays cached until
    // the next change.
    mLayoutValid = true;
    mLayout.clear();
    if (mText.empty()) return mLayout;

    double size = mFormat.size.value_or(12);
    // Zero, negative and NaN sizes all fail this test, so the text is not drawn.
    if (!(size > 0)) {
        trace("TextField: font size " + numberToString(size) + " is not positive; the text is not drawn.");
        return mLayout;
    }
    TextLayout::Style style;
    // Sizes above 4096 are clamped; 5000 lays out at 4096.
    style.size = std::min(size, kLargestSize);
    style.bold = mFormat.bold.value_or(false);
    style.italic = mFormat.italic.value_or(false);
    style.kerning = mFormat.kerning.value_or(false);
    style.fallback = !mEmbedFonts;
    std::string font = mFormat.font.value_or("");
    style.face = Font::find(font, style.bold, style.italic, mEmbedFonts);
    if (!style.face) {
        // Without embedded fonts a missing face means the system has no fonts at all.
        if (!mEmbedFonts) trace("TextField: no font found for \"" + font + "\"; the text is not drawn.");
        return mLayout;
    }
    // The wrap width leaves out both gutters, so a 100-pixel box wraps at 96.
    mLayout.layout(TextLayout::decode(mText), style, mWordWrap, mBoxWidth - 2 * kGutter);
    return mLayout;
}

void TextField::drawContent(const DrawState& state) const {
    Rectangle box = contentBounds();
    // Only pixels that are inside both the clip and the transformed box are touched; if they do
    // not meet, nothing is drawn.
    PixelBox clip = state.clip.intersection(PixelBox::enclosing(boundsThrough(state.matrix)));
    if (clip.empty()) return;
    ScanlineRasterizer rasterizer;
    if (mBackground) {
        addRect(rasterizer, box, state.matrix);
        rasterizer.fill(*state.target, premultiplied(mBackgroundColor, state.alpha), clip);
        // Reset so that the background contour is not filled a second time in the text colour.
        rasterizer.reset();
    }

    const TextLayout& text = layout();
    if (text.lines().empty()) return;
    // The same clamp as in layout(), so the outlines match the measured advances.
    double size = std::min(mFormat.size.value_or(12), kLargestSize);
    const std::string& align = *mFormat.align;
    bool underline = mFormat.underline.value_or(false);
    std::vector<Rectangle> underlines;
    for (size_t i = 0; i < text.lines().size(); ++i) {
        const TextLayout::Line& line = text.lines()[i];
        double left = kGutter;
        // Alignment uses the box width: a 40-pixel line in a 100-pixel box centres at 2 + (96 -
        // 40) / 2 = 30.
        if (align == "center")
            left = kGutter + (mBoxWidth - 2 * kGutter - line.width) / 2;
        else if (align == "right")
            left = mBoxWidth - kGutter - line.width;
        // Whole-pixel origins keep stems and baselines sharp at the usual scale of 1.
        left = std::round(left);
        // Line i's baseline is one ascent below the top gutter, plus i line heights.
        double baseline = std::round(kGutter + text.ascent() + text.lineHeight() * static_cast<double>(i));
        for (const TextLayout::Glyph& glyph : line.glyphs)
            glyph.face->addOutline(rasterizer, glyph.index, size, glyph.embolden, glyph.slant,
                                   {left + glyph.x, baseline}, state.matrix);
        if (underline && !line.glyphs.empty()) {
            // Underline metrics come from the face of the line's first glyph, even when fallback
            // faces supply other glyphs on the line.
            FontFace::Metrics metrics = line.glyphs.front().face->metrics(size);
            underlines.push_back({left, baseline + metrics.underlinePosition - metrics.underlineThickness / 2,
                                  line.width, metrics.underlineThickness});
        }
    }
    // The colour defaults to black; the display alpha applies to both glyphs and underlines.
    uint32_t color = premultiplied(mFormat.color.value_or(0), state.alpha);
    rasterizer.fill(*state.target, color, clip);
    if (!underlines.empty()) {
        // A fill of its own: the glyphs' contours could run against the underline's and cut it.
        rasterizer.reset();
        for (const Rectangle& rect : underlines)
            addRect(rasterizer, rect, state.matrix);
        rasterizer.fill(*state.target, color, clip);
    }
}

} // namespace platform
