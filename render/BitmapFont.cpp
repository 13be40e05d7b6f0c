/*
 * Reads a font description into glyphs and kerning pairs, then lays text out and stamps it.
 * arrangeChars decodes the text into the static code buffer and runs LayoutPass once, or, when
 * shrinking, at falling sizes until one fits. It then aligns the resulting lines and scales them
 * into points of the box. createSprite and fillQuadBatch stamp those placed glyphs as images. The
 * decoded codes and the line list are static and shared by every font, and glyph locations and
 * lists are lent from the pools of CharLocation. Recharge hands those loans back when either
 * stamping method ends.
 */
#include "render/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <pugixml.hpp>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/Number.h"
#include "platform/Utf8.h"
#include "render/MiniBitmapFont.h"
#include "render/QuadBatch.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "scene/Utils.h"

namespace engine {

namespace {

constexpr std::int32_t CHAR_SPACE = 32;
constexpr std::int32_t CHAR_TAB = 9;
constexpr std::int32_t CHAR_NEWLINE = 10;
constexpr std::int32_t CHAR_CARRIAGE_RETURN = 13;

// Shared by every font: a layout is consumed and recharged before the next one starts.
std::vector<CharLocation::List*>& lines() {
    static std::vector<CharLocation::List*> sLines;
    return sLines;
}

// The character codes of the text being laid out, reused so that a warm layout allocates
// nothing. A byte that does not start a well-formed UTF-8 character stands for itself.
std::vector<std::int32_t>& decode(std::string_view text) {
    // Cleared on each call, so the vector a caller holds is overwritten by the next decode;
    // LayoutPass keeps a reference to it for a whole layout.
    static std::vector<std::int32_t> sCodes;
    sCodes.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::int32_t code = platform::readCodePoint(text, i);
        // A negative code marks a malformed sequence; the byte at its start, read unsigned (0 to
        // 255), is used as the code instead.
        sCodes.push_back(code < 0 ? static_cast<unsigned char>(text[start]) : code);
    }
    return sCodes;
}

const pugi::xml_node rootOf(const pugi::xml_node& node) {
    // A document node stands for its first element child, so both a parsed document and the font
    // element itself are accepted; any other node is used as given.
    if (node.type() != pugi::node_document) return node;
    return node.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
}

// Takes the loans back even when stamping fails half-way (a full batch).
struct Recharge {
    // Declared first in createSprite and fillQuadBatch, so it runs after the last glyph is stamped
    // and also when stamping throws.
    ~Recharge() { CharLocation::rechargePool(); }
};

} // namespace

BitmapFont::BitmapFont() : BitmapFont(MiniBitmapFont::texture(), MiniBitmapFont::xml()) {}

BitmapFont::BitmapFont(Ref<Texture> texture) : mTexture(std::move(texture)) {
    // One image on the font texture: it holds the smoothing setting and is reused by fillQuadBatch
    // for every glyph.
    mHelperImage = platform::make<Image>(mTexture);
}

BitmapFont::BitmapFont(Ref<Texture> texture, const pugi::xml_node& fontXml) : BitmapFont(std::move(texture)) {
    parseFontXml(fontXml);
}

BitmapFont::BitmapFont(Ref<Texture> texture, std::string_view fontXml) : BitmapFont(std::move(texture)) {
    pugi::xml_document document;
    // Parsed from the bytes with their length, so the text need not be null-terminated.
    const pugi::xml_parse_result parsed = document.load_buffer(fontXml.data(), fontXml.size());
    if (!parsed) {
        throw platform::ArgumentError(std::string("Invalid font XML: ") + parsed.description() +
                                      " at offset " + std::to_string(parsed.offset));
    }
    parseFontXml(document);
}

void BitmapFont::dispose() {
    if (mTexture) mTexture->dispose();
}

void BitmapFont::parseFontXml(const pugi::xml_node& fontXml) {
    const pugi::xml_node root = rootOf(fontXml);
    // Metrics in the XML are texture pixels; dividing by the texture scale gives points, e.g. an
    // xadvance of 20 on a texture of scale 2 becomes 10.
    const double scale = mTexture->scale();
    const platform::Rectangle* frame = mTexture->frame();
    const double frameX = frame ? frame->x : 0;
    const double frameY = frame ? frame->y : 0;
    auto decimal = [scale](const pugi::xml_node& element, const char* name) {
        return platform::parseFloat(element.attribute(name).value()) / scale;
    };
    auto integer = [](const pugi::xml_node& element, const char* name) {
        // A NaN result, the only value unequal to itself, becomes 0.
        const double value = platform::parseInt(element.attribute(name).value(), 10);
        return value == value ? platform::toInt32(value) : 0;
    };

    const pugi::xml_node info = root.child("info");
    const pugi::xml_node common = root.child("common");
    mName = cleanMasterString(info.attribute("face").value());
    mSize = decimal(info, "size");
    mLineHeight = decimal(common, "lineHeight");
    mBaseline = decimal(common, "base");
    // Only the exact value "0" turns smoothing off; any other or missing value keeps the helper
    // image's current setting.
    if (std::string_view(info.attribute("smooth").value()) == "0") setSmoothing("none");
    // A size of 0 becomes 16 and a negative one its magnitude, e.g. -12 gives 12; NaN fails this
    // comparison and is caught by the check below.
    if (mSize <= 0) {
        platform::trace("[Engine] Warning: invalid font size in '" + mName + "' font.");
        mSize = mSize == 0.0 ? 16.0 : -mSize;
    }
    // Such a font still loads; arrangeChars then returns an empty list for any text.
    if (!std::isfinite(mSize) || !std::isfinite(mLineHeight))
        platform::trace("[Engine] Warning: no usable size or line height in '" + mName +
                        "' font; its text is not laid out.");

    // addChar replaces an earlier glyph of the same id, so a repeated id keeps its last entry.
    for (const pugi::xml_node& element : root.child("chars").children("char")) {
        const std::int32_t id = integer(element, "id");
        const platform::Rectangle region(decimal(element, "x") + frameX, decimal(element, "y") + frameY,
                                         decimal(element, "width"), decimal(element, "height"));
        Ref<Texture> glyph = Texture::fromTexture(mTexture, region);
        addChar(id, platform::make<BitmapChar>(id, std::move(glyph), decimal(element, "xoffset"),
                                               decimal(element, "yoffset"), decimal(element, "xadvance")));
    }
    for (const pugi::xml_node& element : root.child("kernings").children("kerning")) {
        const std::int32_t first = integer(element, "first");
        const std::int32_t second = integer(element, "second");
        // The pair is stored on its second character, keyed by the first; a pair whose second
        // character has no glyph yet is dropped, so pairs only apply to chars parsed before them.
        if (BitmapChar* target = getChar(second)) target->addKerning(first, decimal(element, "amount"));
    }
}

BitmapChar* BitmapFont::getChar(std::int32_t charID) const {
    auto it = mChars.find(charID);
    return it == mChars.end() ? nullptr : it->second.get();
}

void BitmapFont::addChar(std::int32_t charID, Ref<BitmapChar> bitmapChar) {
    mChars.insert_or_assign(charID, std::move(bitmapChar));
}

std::vector<std::int32_t> BitmapFont::getCharIDs() const {
    std::vector<std::int32_t> result;
    // Fills a new vector through the overload below; the order is that of the hash map, so it is
    // unspecified.
    return std::move(getCharIDs(result));
}

std::vector<std::int32_t>& BitmapFont::getCharIDs(std::vector<std::int32_t>& result) const {
    for (const auto& entry : mChars)
        result.push_back(entry.first);
    return result;
}

bool BitmapFont::hasChars(std::string_view text) const {
    // Uses the same static code buffer as arrangeChars.
    for (std::int32_t code : decode(text)) {
        if (code != CHAR_SPACE && code != CHAR_TAB && code != CHAR_NEWLINE && code != CHAR_CARRIAGE_RETURN &&
            !getChar(code)) {
            return false;
        }
    }
    return true;
}

const std::string& BitmapFont::smoothing() const {
    // Kept on the helper image, the only image the font itself holds.
    return mHelperImage->smoothing();
}

void BitmapFont::setSmoothing(const std::string& value) {
    mHelperImage->setSmoothing(value);
}

Ref<Sprite> BitmapFont::createSprite(double width, double height, std::string_view text, double fontSize,
                                     std::uint32_t color, std::string_view hAlign, std::string_view vAlign,
                                     bool autoScale, bool kerning) {
    // Must outlive the loop below: the locations and their list are pool loans, handed back when
    // the method returns.
    Recharge recharge;
    CharLocation::List& locations =
        arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    auto sprite = platform::make<Sprite>();
    for (CharLocation* location : locations) {
        // Each glyph gets its own image, placed and uniformly scaled as the layout says.
        Ref<Image> image = location->bitmapChar()->createImage();
        image->setX(location->x);
        image->setY(location->y);
        image->setScaleY(location->scale);
        image->setScaleX(location->scale);
        image->setColor(color);
        sprite->addChild(image);
    }
    return sprite;
}

void BitmapFont::fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                               double fontSize, std::uint32_t color, std::string_view hAlign,
                               std::string_view vAlign, bool autoScale, bool kerning) {
    Recharge recharge;
    CharLocation::List& locations =
        arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    // One image is retargeted per glyph: its texture is swapped and readjustSize gives it the
    // glyph texture's size before it is added to the batch; the colour is set once for all glyphs.
    Image& image = *mHelperImage;
    image.setColor(color);
    for (CharLocation* location : locations) {
        image.setTexture(Ref<Texture>(location->bitmapChar()->texture()));
        image.readjustSize();
        image.setX(location->x);
        image.setY(location->y);
        image.setScaleY(location->scale);
        image.setScaleX(location->scale);
        quadBatch.addImage(&image);
    }
}

namespace {

// One layout pass at one font size, in the font's own units; the lines go to `lines()`.
class LayoutPass {
public:
    LayoutPass(const BitmapFont& font, const std::vector<std::int32_t>& codes, double width, double height,
               bool autoScale, bool kerning)
        : mFont(font), mCodes(codes), mWidth(width), mHeight(height), mAutoScale(autoScale),
          mKerning(kerning) {}

    // Lays the text out at `fontSize`; true when all of it found room.
    bool run(double fontSize);

    // Set by each run: the factor from the native size to the requested one and the box in font
    // units, e.g. a 200 by 50 box at size 28 for a 14 font gives scale 2 and a 100 by 25 box.
    double scale = 1;
    double containerWidth = 0;
    double containerHeight = 0;
    // Where the last pass that laid out characters left its last line.
    double currentY = 0;

private:
    const BitmapFont& mFont;
    const std::vector<std::int32_t>& mCodes;
    double mWidth;
    double mHeight;
    bool mAutoScale;
    bool mKerning;
};

bool LayoutPass::run(double fontSize) {
    std::vector<CharLocation::List*>& sLines = lines();
    const double lineHeight = mFont.lineHeight();
    const int numChars = static_cast<int>(mCodes.size());
    // Each run starts the shared line list afresh; the lists and glyphs of earlier runs are not
    // returned here, arrangeChars recharges them.
    sLines.clear();
    scale = fontSize / mFont.size();
    containerWidth = mWidth / scale;
    containerHeight = mHeight / scale;
    // The negated test also refuses a NaN line height or box height: not even one line fits.
    if (!(lineHeight <= containerHeight)) return false;

    int lastWhiteSpace = -1;
    // How many glyphs the line held up to and including that white space.
    std::size_t lineSizeAtWhiteSpace = 0;
    // -1 before a line's first glyph, so kerning there looks up the id -1.
    std::int32_t lastCharID = -1;
    double currentX = 0;
    currentY = 0;
    CharLocation::List* currentLine = CharLocation::vectorFromPool();

    for (int i = 0; i < numChars; ++i) {
        bool lineFull = false;
        const std::int32_t charID = mCodes[static_cast<std::size_t>(i)];
        BitmapChar* bitmapChar = mFont.getChar(charID);

        // A line break ends the line with no glyph of its own, so CR followed by LF gives two
        // breaks and an empty line between.
        if (charID == CHAR_NEWLINE || charID == CHAR_CARRIAGE_RETURN) {
            lineFull = true;
        } else if (!bitmapChar) {
            // A character without a glyph is reported and skipped: no location, no pen advance,
            // and lastCharID stays.
            platform::trace("[Engine] Missing character: " + std::to_string(charID));
        } else {
            if (charID == CHAR_SPACE || charID == CHAR_TAB) {
                lastWhiteSpace = i;
                // The count includes the white space itself, which is popped off the line's end
                // once the break is made.
                lineSizeAtWhiteSpace = currentLine->size() + 1;
            }
            if (mKerning) currentX += bitmapChar->getKerning(lastCharID);

            CharLocation* location = CharLocation::instanceFromPool(bitmapChar);
            location->x = currentX + bitmapChar->xOffset();
            location->y = currentY + bitmapChar->yOffset();
            currentLine->push_back(location);
            currentX += bitmapChar->xAdvance();
            lastCharID = charID;

            // The glyph's right edge, not the pen position, decides the overflow.
            if (location->x + bitmapChar->width() > containerWidth) {
                // When shrinking is allowed, a line without a break point fails the whole pass so
                // that a smaller size is tried; words are never split then.
                if (mAutoScale && lastWhiteSpace == -1) return false;
                // Break at the last white space, or else before the overflowing character.
                // Characters without a glyph have no entry in the line, so the line is cut
                // back by its own count, never into the words before the white space.
                const int numCharsToRemove = lastWhiteSpace == -1 ? 1 : i - lastWhiteSpace;
                if (lastWhiteSpace == -1)
                    currentLine->pop_back();
                else
                    currentLine->resize(lineSizeAtWhiteSpace);
                // An empty line here means a single glyph is wider than the box, so the pass
                // fails.
                if (currentLine->empty()) return false;
                // With a white space, i goes back to it and the loop resumes after it; without
                // one, i goes back one, so the overflowing character starts the next line. E.g.
                // white space at 4 and overflow at 9: 5 are removed and i becomes 4.
                i -= numCharsToRemove;
                lineFull = true;
            }
        }

        // A line break as the last code adds no empty line after it.
        if (i == numChars - 1) {
            sLines.push_back(currentLine);
            return true;
        }
        if (lineFull) {
            sLines.push_back(currentLine);
            // Drops the white space the line was broken at; sLines holds the same list, so it
            // loses it too.
            if (lastWhiteSpace == i && !currentLine->empty()) currentLine->pop_back();
            // The next line must fit below this one: with line height 14 in a box 40 high, lines
            // start at 0 and 14, and a third at 28 fails because 28 + 14 > 40.
            if (!(currentY + 2 * lineHeight <= containerHeight)) return false;
            currentLine = CharLocation::vectorFromPool();
            currentX = 0;
            currentY += lineHeight;
            lastWhiteSpace = -1;
            lineSizeAtWhiteSpace = 0;
            lastCharID = -1;
        }
    }
    // Reached only when there are no codes.
    return false;
}

// Passes that step the size down one point at a time before the search halves the steps left.
constexpr int kSteppedPasses = 32;

} // namespace

CharLocation::List& BitmapFont::arrangeChars(double width, double height, std::string_view text,
                                             double fontSize, std::string_view hAlign,
                                             std::string_view vAlign, bool autoScale, bool kerning) {
    // Empty text returns an empty pool list and leaves the shared lines as they were.
    if (text.empty()) return *CharLocation::vectorFromPool();
    // A font without a usable size or line height cannot place anything.
    if (!std::isfinite(mSize) || !std::isfinite(mLineHeight)) {
        lines().clear();
        return *CharLocation::vectorFromPool();
    }
    // Negative sizes are multiples of the native size: -1 on a 14 font gives 14, -2 gives 28.
    if (fontSize < 0) fontSize *= -mSize;

    std::vector<CharLocation::List*>& sLines = lines();
    LayoutPass pass(*this, decode(text), width, height, autoScale, kerning);
    // The pool position before the first pass; every pass that is not kept returns its loans to
    // it.
    const CharLocation::PoolMark mark = CharLocation::poolMark();

    if (!autoScale) {
        // A single pass is kept even when the text did not fit, so its lines may stop short of the
        // text's end.
        pass.run(fontSize);
    } else {
        // Shrinking tries fontSize, fontSize - 1, ... and stops at the first size that fits or
        // at the first one of 3 or less. Past a few steps the steps left are halved instead,
        // so a huge or infinite size ends in bounded time; a smaller size only gives the text
        // more room, so the halving finds the size that stepping would have reached.
        if (std::isinf(fontSize)) fontSize = std::numeric_limits<double>::max();
        // Example: size 10.5 gives above 7.5, lastStep 8 and lastSize 2.5, so the sizes tried are
        // 10.5, 9.5, down to 3.5, then 2.5; a size of 3 or less gives lastStep 0 and one pass at
        // that size.
        const double above = fontSize - 3;
        const double lastStep = above > 0 ? std::ceil(above) : 0;
        // The last size mathematically, robust against rounding: between 2 and 3.
        const double lastSize = above > 0 ? 3 - (lastStep - above) : fontSize;
        auto sizeAt = [&](double step) {
            // Steps at or past lastStep give lastSize exactly, and the max keeps a rounded
            // fontSize - step from falling below it.
            return step >= lastStep ? lastSize : std::max(fontSize - step, lastSize);
        };

        double step = 0;
        for (int passes = 1;; ++passes) {
            // Stops at the first size that fits or at the last size, which is kept even when it
            // fails.
            if (pass.run(sizeAt(step)) || step >= lastStep) break;
            // A pass that gives way to another hands its glyphs back at once.
            CharLocation::rechargeTo(mark);
            if (passes < kSteppedPasses) {
                step += 1;
                continue;
            }
            // In the search, the size at tooLarge failed and the size at fitting fit or is the
            // last size, where stepping would stop anyway; steps are whole numbers, and it ends
            // when none lies strictly between the two.
            double tooLarge = step;
            double fitting = lastStep;
            for (;;) {
                const double middle = tooLarge + std::floor((fitting - tooLarge) / 2);
                if (!(middle > tooLarge && middle < fitting)) break;
                const bool fits = pass.run(sizeAt(middle));
                CharLocation::rechargeTo(mark);
                if (fits)
                    fitting = middle;
                else
                    tooLarge = middle;
            }
            // Runs the chosen size once more, so the pass state and the shared lines are those of
            // the result.
            pass.run(sizeAt(fitting));
            break;
        }
    }
    // Read from the last run, which is the result.
    const double scale = pass.scale;
    const double containerWidth = pass.containerWidth;
    const double containerHeight = pass.containerHeight;
    const double currentY = pass.currentY;

    CharLocation::List& finalLocations = *CharLocation::vectorFromPool();
    // The lower edge of the last line: in a box 100 high with the last line at 28 and line height
    // 14, bottom is 42, so the text moves down 58 for "bottom" and 29 for "center", in font units.
    const double bottom = currentY + mLineHeight;
    double yOffset = 0;
    if (vAlign == "bottom")
        yOffset = platform::toInt32(containerHeight - bottom);
    else if (vAlign == "center")
        yOffset = platform::toInt32((containerHeight - bottom) * 0.5);

    for (CharLocation::List* line : sLines) {
        // Lines left empty by skipped characters or by two breaks in a row get no alignment but
        // still took up their height.
        if (line->empty()) continue;
        const CharLocation* last = line->back();
        // The pen position after the last glyph, with its offset taken back out, is the line's
        // width in font units.
        const double right = last->x - last->bitmapChar()->xOffset() + last->bitmapChar()->xAdvance();
        double xOffset = 0;
        if (hAlign == "right")
            xOffset = platform::toInt32(containerWidth - right);
        else if (hAlign == "center")
            xOffset = platform::toInt32((containerWidth - right) * 0.5);

        for (CharLocation* location : *line) {
            // Offsets are added in font units and the sum is then scaled into points of the box;
            // mOffsetX and mOffsetY shift all the text.
            location->x = scale * (location->x + xOffset + mOffsetX);
            location->y = scale * (location->y + yOffset + mOffsetY);
            location->scale = scale;
            // Glyphs with zero width or height are left out of the result but were still counted
            // in the alignment above.
            if (location->bitmapChar()->width() > 0 && location->bitmapChar()->height() > 0) {
                finalLocations.push_back(location);
            }
        }
    }
    return finalLocations;
}

} // namespace engine
