/*
 * Implements a text field that draws either through a registered bitmap font, as glyph quads in a
 * QuadBatch child, or through the platform's text engine, as a bitmap uploaded into a texture
 * shown by an Image child. Setters store values and raise a redraw flag; redraw, reached from
 * render, getBounds, textBounds and the flatten event, builds the child of the current path,
 * removes the other one and then resizes the border to the box. Bitmap fonts are kept per
 * rendering context in the engine's context data, while one native text field and one texture
 * format setting are shared by every instance.
 */
#include "render/TextField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Number.h"
#include "platform/PropertyTable.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "render/BitmapFont.h"
#include "render/ConcreteTexture.h"
#include "render/Engine.h"
#include "render/QuadBatch.h"
#include "render/Texture.h"
#include "scene/Event.h"
#include "scene/HAlign.h"
#include "scene/Image.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/RectangleUtil.h"
#include "scene/Sprite.h"
#include "scene/VAlign.h"

namespace engine {

using platform::Point;
using platform::Rectangle;

namespace {

// Key of the registry in the engine's context data; every lookup in bitmapFonts goes through it.
const std::string BITMAP_FONT_DATA_NAME = "engine.display.TextField.BitmapFonts";
// Given as the box side along an auto-size direction, so the layout there is practically
// unbounded.
constexpr double MAX_INT = 2147483647.0;

// The fonts registered with one rendering context, by lower-case name.
class BitmapFontRegistry : public platform::Object {
public:
    // Keys are lower-cased names; the references keep each font alive until it is unregistered or
    // replaced.
    std::unordered_map<std::string, Ref<BitmapFont>> fonts;
};

// One value for all fields; it is read at each native redraw, so a change affects only textures
// made afterwards.
std::string& defaultFormat() {
    // The platform has no packed 16-bit format, so text textures are full colour.
    static std::string sDefaultTextureFormat = "bgra";
    return sDefaultTextureFormat;
}

// One platform text field typesets every native text; it is left empty after each use.
platform::TextField& nativeTextField() {
    // Created on first use and kept for the rest of the program.
    static Ref<platform::TextField> sNativeTextField = platform::make<platform::TextField>();
    return *sNativeTextField;
}

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching tolower
// as negative values, which the standard leaves undefined.
std::string lowerCase(std::string_view name) {
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Without a current engine this throws, so every registry call and every font-name change needs
// one. The first call in a context finds no registry in the entry, makes one and stores it there.
std::unordered_map<std::string, Ref<BitmapFont>>& bitmapFonts() {
    Engine* engine = Engine::current();
    if (!engine) throw MissingContextError();
    platform::Value& entry = engine->contextData()[BITMAP_FONT_DATA_NAME];
    Ref<BitmapFontRegistry> registry = entry.objectAs<BitmapFontRegistry>();
    if (!registry) {
        registry = platform::make<BitmapFontRegistry>();
        entry = registry;
    }
    return registry->fonts;
}

// A missing property or one without a getter reads as 0, so a filter without "distance" is treated
// as having none.
double numberProperty(const platform::Object& object, std::string_view name) {
    const platform::Property* property = object.properties().find(name);
    return property && property->get ? property->get(object) : 0.0;
}

// A number in whole pixels as an integer conversion truncates it, but held to the integer
// range: a box too large to count in it (3e9 points) is the largest box, where a wrapped
// conversion would make it a negative one.
std::int32_t wholePixels(double value) {
    // Truncation is toward zero: 12.9 gives 12 and −3.7 gives −3; NaN gives 0.
    const double pixels = std::trunc(value);
    if (std::isnan(pixels)) return 0;
    return static_cast<std::int32_t>(std::clamp(pixels, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// A box side in whole pixels, as the bitmap needs it: at least one pixel, and never more than
// the largest texture the GPU takes (a huge box would otherwise fail to upload); text beyond
// that is cut off.
int pixelSize(double value) {
    // Example: 0.4, 0 and NaN all give 1 pixel; 300.7 gives 300 when the GPU limit is above that.
    return std::clamp<std::int32_t>(wholePixels(value), 1, platform::Context3D::kMaxTextureSize);
}

} // namespace

// mFontName is still empty here, so any non-empty name marks the field for redraw and chooses the
// path, which also needs a current engine for the registry lookup.
TextField::TextField(int width, int height, std::string text, std::string fontName, double fontSize,
                     std::uint32_t color, bool bold)
    : mFontSize(fontSize), mColor(color), mText(std::move(text)), mBold(bold), mHitArea(0, 0, width, height) {
    setFontName(std::move(fontName));
    // The same bound listener is removed in dispose, so the field stops reacting to flattening
    // once disposed.
    addEventListener(Event::FLATTEN, Listener::bind<&TextField::onFlatten>(this));
}

TextField::~TextField() = default;

// The field owns the native text's texture and disposes it itself; the font reference is dropped
// only after the children are disposed, so the batch's glyph textures stay alive until then.
void TextField::dispose() {
    removeEventListener(Event::FLATTEN, Listener::bind<&TextField::onFlatten>(this));
    if (mImage) mImage->texture()->dispose();
    if (mQuadBatch) mQuadBatch->dispose();
    DisplayObjectContainer::dispose();
    mBitmapFont = nullptr;
}

void TextField::onFlatten() {
    if (mRequiresRedraw) redraw();
}

void TextField::render(RenderSupport& support, double parentAlpha) {
    if (mRequiresRedraw) redraw();
    DisplayObjectContainer::render(support, parentAlpha);
}

void TextField::redraw() {
    // Keeps a direct call cheap when nothing changed since the last rebuild.
    if (!mRequiresRedraw) return;
    if (mIsRenderedText)
        createRenderedContents();
    else
        createComposedContents();
    // Comes after the contents because auto-size may just have changed the box the border follows.
    updateBorder();
    mRequiresRedraw = false;
}

void TextField::createComposedContents() {
    // Leaving native text: mImage is cleared first, and the local reference keeps the image
    // reachable so its texture can be disposed after removeChild.
    if (mImage) {
        Ref<Image> image = mImage;
        mImage = nullptr;
        removeChild(image, true);
        image->texture()->dispose();
    }
    // The batch is made once and reset on later rebuilds, so changing the text reuses it.
    if (!mQuadBatch) {
        mQuadBatch = platform::make<QuadBatch>();
        mQuadBatch->setTouchable(false);
        addChild(mQuadBatch);
    } else {
        mQuadBatch->reset();
    }

    BitmapFont* font = getBitmapFont(mFontName);
    // The path was chosen when the font name was set; a font unregistered since then makes the
    // rebuild fail here.
    if (!font) throw platform::Error("Bitmap font not registered: " + mFontName);
    mBitmapFont = Ref<BitmapFont>(font);

    double width = mHitArea.width;
    double height = mHitArea.height;
    std::string_view hAlign = mHAlign;
    std::string_view vAlign = mVAlign;
    // Along an auto-size direction the text is laid out from the start side, so its bounds begin
    // at the left or top.
    if (isHorizontalAutoSize()) {
        width = MAX_INT;
        hAlign = HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = MAX_INT;
        vAlign = VAlign::TOP;
    }
    font->fillQuadBatch(*mQuadBatch, width, height, mText, mFontSize, mColor, hAlign, vAlign, mAutoScale,
                        mKerning);
    mQuadBatch->setBatchable(mBatchable);

    // Without auto-size the bounds are dropped and textBounds measures the batch lazily. Otherwise
    // the box grows to the glyphs' far edge: bounds at x 2 with width 50 give a box width of 52.
    if (mAutoSize == TextFieldAutoSize::NONE) {
        mTextBounds.reset();
    } else {
        if (!mTextBounds) mTextBounds.emplace();
        mQuadBatch->getBounds(mQuadBatch.get(), *mTextBounds);
        if (isHorizontalAutoSize()) mHitArea.width = mTextBounds->x + mTextBounds->width;
        if (isVerticalAutoSize()) mHitArea.height = mTextBounds->y + mTextBounds->height;
    }
}

void TextField::createRenderedContents() {
    // Leaving bitmap-font text: the batch is removed and disposed, and the font it pointed into is
    // released.
    if (mQuadBatch) {
        Ref<QuadBatch> batch = mQuadBatch;
        mQuadBatch = nullptr;
        removeChild(batch, true);
        mBitmapFont = nullptr;
    }
    // renderText fills this rectangle, so it must exist first.
    if (!mTextBounds) mTextBounds.emplace();

    // The bitmap is in pixels and the box in points: at scale 2 a bitmap 201 pixels wide gives a
    // box 100.5 wide.
    const double scale = Engine::currentContentScaleFactor();
    Ref<platform::BitmapData> bitmap = renderText(scale, *mTextBounds);
    const std::string format = defaultFormat();
    mHitArea.width = bitmap->width() / scale;
    mHitArea.height = bitmap->height() / scale;

    Ref<Texture> texture = Texture::fromBitmapData(bitmap, false, false, scale, format, false);
    ConcreteTexture* root = texture->root();
    // Renders the current text again instead of keeping the bitmap in memory. The field owns the
    // texture (through its image) and disposes it, so the raw pointers outlive no use.
    root->setOnRestore([this, root, scale] {
        if (!mTextBounds) mTextBounds.emplace();
        Ref<platform::BitmapData> restored = renderText(scale, *mTextBounds);
        root->uploadBitmapData(*restored);
        restored->dispose();
    });
    // The bitmap is released right after upload; a lost context is handled by rendering again
    // through the restore callback.
    bitmap->dispose();

    // On later rebuilds the old texture is disposed before the new one is set, and readjustSize
    // makes the image take the new texture's size.
    if (!mImage) {
        mImage = platform::make<Image>(texture);
        mImage->setTouchable(false);
        addChild(mImage);
    } else {
        mImage->texture()->dispose();
        mImage->setTexture(texture);
        mImage->readjustSize();
    }
}

// Typesets into the shared native field in pixels, so a box of 100 × 40 at scale 2 becomes 200 ×
// 80, and leaves that field empty afterwards. The returned bitmap is the caller's to dispose.
Ref<platform::BitmapData> TextField::renderText(double scale, Rectangle& resultTextBounds) {
    double width = mHitArea.width * scale;
    double height = mHitArea.height * scale;
    std::string hAlign = mHAlign;
    std::string vAlign = mVAlign;
    if (isHorizontalAutoSize()) {
        width = MAX_INT;
        hAlign = "left";
    }
    if (isVerticalAutoSize()) {
        height = MAX_INT;
        vAlign = "top";
    }

    // The font size is scaled with the box, so the text keeps its size relative to the field.
    platform::TextFormat textFormat(mFontName, mFontSize * scale, mColor, mBold, mItalic, mUnderline, hAlign);
    textFormat.kerning = mKerning;

    platform::TextField& field = nativeTextField();
    field.setDefaultTextFormat(textFormat);
    field.setWidth(width);
    field.setHeight(height);
    field.setAntiAliasType("advanced");
    field.setSelectable(false);
    field.setMultiline(true);
    field.setWordWrap(true);
    if (mIsHtmlText)
        field.setHtmlText(mText);
    else
        field.setText(mText);
    field.setEmbedFonts(true);
    // Embedded fonts first; a device font when none of them could lay the text out.
    if (field.textWidth() == 0 || field.textHeight() == 0) field.setEmbedFonts(false);

    formatText(field, textFormat);
    // Runs before auto-size widens the box, so it shrinks text only in the box as set or along
    // directions that are not auto-sized.
    if (mAutoScale) autoScaleNativeTextField(field);

    const double textWidth = field.textWidth();
    const double textHeight = field.textHeight();
    if (isHorizontalAutoSize()) {
        // Padding around the measured text: a text 97.2 wide gives a box of 103, one 30.5 high a
        // box of 35.
        width = std::ceil(textWidth + 5);
        field.setWidth(width);
    }
    if (isVerticalAutoSize()) {
        height = std::ceil(textHeight + 4);
        field.setHeight(height);
    }
    // Written as a negation so that NaN, not only small values, becomes 1.
    if (!(width >= 1)) width = 1;
    if (!(height >= 1)) height = 1;

    double textOffsetX = 0;
    // A 2-pixel gutter at the start and end; centring puts a 150-wide text in a 200-wide box at
    // 25. An unknown name leaves the offset at 0.
    if (hAlign == "left")
        textOffsetX = 2;
    else if (hAlign == "center")
        textOffsetX = (width - textWidth) * 0.5;
    else if (hAlign == "right")
        textOffsetX = width - textWidth - 2;
    double textOffsetY = 0;
    if (vAlign == "top")
        textOffsetY = 2;
    else if (vAlign == "center")
        textOffsetY = (height - textHeight) * 0.5;
    else if (vAlign == "bottom")
        textOffsetY = height - textHeight - 2;

    const Point filterOffset = calculateFilterOffset(field, hAlign, vAlign);
    auto bitmap = platform::make<platform::BitmapData>(pixelSize(width), pixelSize(height), true, 0x00000000);
    // Only the vertical offset moves the drawing; the native field aligns horizontally itself
    // through its format, so textOffsetX serves only the reported bounds. Top alignment gives 2 −
    // 2, drawing at y 0.
    const platform::Matrix drawMatrix(1, 0, 0, 1, filterOffset.x,
                                      filterOffset.y + platform::toInt32(textOffsetY) - 2);
    bitmap->draw(field, drawMatrix);
    // Clearing the text leaves the shared field empty for the next use.
    field.setText("");

    // Reported in points: with scale 2, a text 150 pixels wide at offset 25 gives x 12.5 and width
    // 75.
    resultTextBounds.setTo((textOffsetX + filterOffset.x) / scale, (textOffsetY + filterOffset.y) / scale,
                           textWidth / scale, textHeight / scale);
    return bitmap;
}

void TextField::autoScaleNativeTextField(platform::TextField& textField) {
    // A format without a size is treated as 12; the limits keep a 2-pixel margin on each side.
    double size = textField.defaultTextFormat().size.value_or(12);
    const std::int32_t maxHeight = wholePixels(textField.boxHeight() - 4);
    const std::int32_t maxWidth = wholePixels(textField.boxWidth() - 4);
    auto tooLarge = [&] { return textField.textWidth() > maxWidth || textField.textHeight() > maxHeight; };
    auto apply = [&](double value) {
        platform::TextFormat format = textField.defaultTextFormat();
        format.size = value;
        textField.setTextFormat(format);
    };
    // The sizes applied are size, size - 1, ... down to the last one above 4, until the text
    // fits. Past a few steps the steps left are halved instead, so a huge or infinite size
    // ends in bounded time; a smaller size never makes the text larger, so the halving ends
    // on the size that stepping would have reached.
    if (std::isinf(size)) size = std::numeric_limits<double>::max();
    // Example: size 12.5 gives above 8.5, lastStep 8 and lastSize 4.5, so steps 0 to 8 apply 12.5,
    // 11.5 … 5.5, 4.5. Size 12 gives lastStep 7 and ends on 5. A size of 4 or less gives lastStep
    // −1 and applies nothing.
    const double above = size - 4;
    const double lastStep = above > 0 ? std::ceil(above) - 1 : -1;
    // The last size mathematically, robust against rounding: above 4, at most 5.
    const double lastSize = 5 - (std::ceil(above) - above);
    auto sizeAt = [&](double step) { return step >= lastStep ? lastSize : std::max(size - step, lastSize); };
    // After 32 stepped sizes (step 31) the remaining steps are searched by halving.
    constexpr int kSteppedPasses = 32;
    for (double step = 0; step <= lastStep && tooLarge(); step += 1) {
        apply(sizeAt(step));
        if (step + 1 < kSteppedPasses || step >= lastStep || !tooLarge()) continue;
        double large = step;
        double fitting = lastStep;
        for (;;) {
            // large always holds a step known to be too large and fitting one that fits or is the
            // last; the search stops when they are adjacent, and fitting is applied even when the
            // last size is still too large, as stepping would end there too.
            const double middle = large + std::floor((fitting - large) / 2);
            if (!(middle > large && middle < fitting)) break;
            apply(sizeAt(middle));
            if (tooLarge())
                large = middle;
            else
                fitting = middle;
        }
        apply(sizeAt(fitting));
        return;
    }
}

// Each filter grows the text by 1.33 times its blur and shifts it by its distance along its angle,
// given in degrees; the union of these rectangles is what must fit. Example: blurX 6 and distance
// 0 give x −3.99, so left-aligned text moves right by 3.99.
Point TextField::calculateFilterOffset(platform::TextField& textField, const std::string& hAlign,
                                       const std::string& vAlign) {
    Point result;
    if (mNativeFilters.empty()) return result;
    const double textWidth = textField.textWidth();
    const double textHeight = textField.textHeight();
    Rectangle bounds;
    for (const Ref<platform::Object>& filter : mNativeFilters) {
        if (!filter) continue;
        const double blurX = numberProperty(*filter, "blurX");
        const double blurY = numberProperty(*filter, "blurY");
        const double angle = numberProperty(*filter, "angle") * M_PI / 180.0;
        const double distance = numberProperty(*filter, "distance");
        const double marginX = blurX * 1.33;
        const double marginY = blurY * 1.33;
        const double offsetX = -0.5 * marginX + distance * std::cos(angle);
        const double offsetY = -0.5 * marginY + distance * std::sin(angle);
        bounds = bounds.unionWith(Rectangle(offsetX, offsetY, textWidth + marginX, textHeight + marginY));
    }
    // Only the start side moves for left or top alignment and only the end side for right or
    // bottom; centred text gets no offset.
    if (hAlign == "left" && bounds.x < 0)
        result.x = -bounds.x;
    else if (hAlign == "right" && bounds.x > 0)
        result.x = -(bounds.right() - textWidth);
    if (vAlign == "top" && bounds.y < 0)
        result.y = -bounds.y;
    else if (vAlign == "bottom" && bounds.y > 0)
        result.y = -(bounds.bottom() - textHeight);
    return result;
}

// Does nothing by default; subclasses change the native text here.
void TextField::formatText(platform::TextField&, const platform::TextFormat&) {}

void TextField::updateBorder() {
    if (!mBorder) return;
    const double width = mHitArea.width;
    const double height = mHitArea.height;
    // Relies on setBorder having added exactly four quads in this order: top, right, bottom, left.
    auto* top = static_cast<Quad*>(mBorder->getChildAt(0));
    auto* right = static_cast<Quad*>(mBorder->getChildAt(1));
    auto* bottom = static_cast<Quad*>(mBorder->getChildAt(2));
    auto* left = static_cast<Quad*>(mBorder->getChildAt(3));
    top->setWidth(width);
    top->setHeight(1);
    bottom->setWidth(width);
    bottom->setHeight(1);
    left->setWidth(1);
    left->setHeight(height);
    right->setWidth(1);
    right->setHeight(height);
    right->setX(width - 1);
    bottom->setY(height - 1);
    // The border takes the text's colour, so setColor changes it at the next redraw.
    top->setColor(mColor);
    right->setColor(mColor);
    bottom->setColor(mColor);
    left->setColor(mColor);
}

Rectangle& TextField::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    // Redraws first, since auto-size may change the box being measured.
    if (mRequiresRedraw) redraw();
    platform::Matrix matrix;
    getTransformationMatrix(targetSpace, matrix);
    return RectangleUtil::getBounds(mHitArea, matrix, resultRect);
}

DisplayObject* TextField::hitTest(const Point& localPoint, bool forTouch) {
    // Invisible or untouchable fields are skipped only for touch; other hit tests still find them.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    return mHitArea.containsPoint(localPoint) ? this : nullptr;
}

void TextField::setWidth(double value) {
    // Along an auto-size direction the next redraw overwrites this value with the text's size.
    mHitArea.width = value;
    setRequiresRedraw();
}

void TextField::setHeight(double value) {
    mHitArea.height = value;
    setRequiresRedraw();
}

Rectangle TextField::textBounds() {
    if (mRequiresRedraw) redraw();
    // With no auto-size the bounds were dropped at redraw and are measured here from the batch;
    // native text always has them.
    if (!mTextBounds) {
        mTextBounds.emplace();
        if (mQuadBatch) mQuadBatch->getBounds(mQuadBatch.get(), *mTextBounds);
    }
    return *mTextBounds;
}

void TextField::setText(std::string_view value) {
    // An equal text neither copies nor marks a redraw.
    if (value != mText) {
        mText.assign(value);
        setRequiresRedraw();
    }
}

void TextField::setFontName(std::string value) {
    if (value == mFontName) return;
    // The built-in font is registered under "mini" only when that name is free.
    if (value == BitmapFont::MINI && getBitmapFont(BitmapFont::MINI) == nullptr) {
        registerBitmapFont(platform::make<BitmapFont>());
    }
    mFontName = std::move(value);
    setRequiresRedraw();
    // The path is fixed now: registering a bitmap font later does not switch the field until its
    // font name changes.
    mIsRenderedText = getBitmapFont(mFontName) == nullptr;
}

void TextField::setFontSize(double value) {
    // NaN never equals itself, so it always counts as a change.
    if (!(value == mFontSize)) {
        mFontSize = value;
        setRequiresRedraw();
    }
}

void TextField::setColor(std::uint32_t value) {
    if (value != mColor) {
        mColor = value;
        setRequiresRedraw();
    }
}

void TextField::setHAlign(std::string value) {
    // Validated before the comparison, so an invalid value raises even when nothing would change.
    if (!HAlign::isValid(value)) throw platform::ArgumentError("Invalid horizontal align: " + value);
    if (value != mHAlign) {
        mHAlign = std::move(value);
        setRequiresRedraw();
    }
}

void TextField::setVAlign(std::string value) {
    if (!VAlign::isValid(value)) throw platform::ArgumentError("Invalid vertical align: " + value);
    if (value != mVAlign) {
        mVAlign = std::move(value);
        setRequiresRedraw();
    }
}

void TextField::setBorder(bool value) {
    // Removal disposes the border sprite and its quads.
    if (value && !mBorder) {
        mBorder = platform::make<Sprite>();
        addChild(mBorder);
        for (int i = 0; i < 4; ++i)
            mBorder->addChild(platform::make<Quad>(1.0, 1.0, 0xFFFFFF, true));
        updateBorder();
    } else if (!value && mBorder) {
        Ref<DisplayObjectContainer> border = mBorder;
        mBorder = nullptr;
        removeChild(border, true);
    }
}

// Each generated setter marks a redraw only when the flag changes.
#define ZOLVANE_FLAG_SETTER(Name, member)                                                                    \
    void TextField::Name(bool value) {                                                                       \
        if (value != member) {                                                                               \
            member = value;                                                                                  \
            setRequiresRedraw();                                                                             \
        }                                                                                                    \
    }
ZOLVANE_FLAG_SETTER(setBold, mBold)
ZOLVANE_FLAG_SETTER(setItalic, mItalic)
ZOLVANE_FLAG_SETTER(setUnderline, mUnderline)
ZOLVANE_FLAG_SETTER(setKerning, mKerning)
ZOLVANE_FLAG_SETTER(setAutoScale, mAutoScale)
ZOLVANE_FLAG_SETTER(setIsHtmlText, mIsHtmlText)
#undef ZOLVANE_FLAG_SETTER

void TextField::setAutoSize(std::string value) {
    // Any string is accepted; one naming no direction grows neither side.
    if (value != mAutoSize) {
        mAutoSize = std::move(value);
        setRequiresRedraw();
    }
}

void TextField::setBatchable(bool value) {
    mBatchable = value;
    // Applied to the existing batch at once, with no redraw.
    if (mQuadBatch) mQuadBatch->setBatchable(value);
}

void TextField::setNativeFilters(std::vector<Ref<platform::Object>> value) {
    mNativeFilters = std::move(value);
    // Marks a redraw even for the same list, since filters are not compared.
    setRequiresRedraw();
}

bool TextField::isHorizontalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::HORIZONTAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

bool TextField::isVerticalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::VERTICAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

const std::string& TextField::defaultTextureFormat() {
    return defaultFormat();
}

void TextField::setDefaultTextureFormat(std::string value) {
    defaultFormat() = std::move(value);
}

std::string TextField::registerBitmapFont(Ref<BitmapFont> bitmapFont, std::optional<std::string> name) {
    if (!bitmapFont) throw platform::ArgumentError("Bitmap font cannot be null");
    std::string fontName = name ? *name : bitmapFont->name();
    // Replaces any font under the same lower-case name; the replaced font is not disposed here.
    bitmapFonts().insert_or_assign(lowerCase(fontName), std::move(bitmapFont));
    return fontName;
}

void TextField::unregisterBitmapFont(const std::string& name, bool dispose) {
    auto& fonts = bitmapFonts();
    auto it = fonts.find(lowerCase(name));
    // An unknown name is ignored, so unregistering twice is harmless.
    if (it == fonts.end()) return;
    if (dispose) it->second->dispose();
    fonts.erase(it);
}

BitmapFont* TextField::getBitmapFont(const std::string& name) {
    auto& fonts = bitmapFonts();
    auto it = fonts.find(lowerCase(name));
    // The pointer stays valid only while the registry or a field still holds the font.
    return it == fonts.end() ? nullptr : it->second.get();
}

} // namespace engine
