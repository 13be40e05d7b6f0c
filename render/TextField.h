#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Rectangle.h"
#include "scene/DisplayObjectContainer.h"

namespace platform {
class BitmapData;
class TextField;
struct TextFormat;
} // namespace platform

namespace engine {

class BitmapFont;
class Image;
class QuadBatch;
class Texture;

// The ways a text field grows to fit its text.
class TextFieldAutoSize {
public:
    TextFieldAutoSize() = delete;

    static inline const std::string NONE = "none";
    static inline const std::string HORIZONTAL = "horizontal";
    static inline const std::string VERTICAL = "vertical";
    static inline const std::string BOTH_DIRECTIONS = "bothDirections";
};

// A text inside a fixed box. With a bitmap font registered under its font name the glyphs are
// stamped into a quad batch (which may join its parent's batch); otherwise the platform's text
// engine typesets the text into a bitmap that is shown as a texture and rendered again after a
// lost context. Setters only mark the field; the contents are rebuilt once, when it is drawn,
// measured or flattened.
class TextField : public DisplayObjectContainer {
public:
    TextField(int width, int height, std::string text, std::string fontName = "Verdana", double fontSize = 12,
              std::uint32_t color = 0, bool bold = false);
    ~TextField() override;

    void dispose() override;
    using DisplayObjectContainer::getBounds;
    // The box, not the glyphs.
    platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) override;
    // The field itself anywhere inside its box; never a child.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // Set the box, not the scale.
    void setWidth(double value) override;
    void setHeight(double value) override;

    // Rebuilds the contents when something changed since the last time.
    void redraw();

    // The visible text's bounds in the field's coordinates.
    platform::Rectangle textBounds();

    const std::string& text() const noexcept { return mText; }
    // Reuses the stored text's memory, so that changing the text each frame allocates nothing.
    void setText(std::string_view value);
    const std::string& fontName() const noexcept { return mFontName; }
    // Chooses the path: a bitmap font registered under the name at this moment, else native text.
    // "mini" registers the built-in font on first use.
    void setFontName(std::string value);
    double fontSize() const noexcept { return mFontSize; }
    void setFontSize(double value);
    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value);
    const std::string& hAlign() const noexcept { return mHAlign; }
    // Raises ArgumentError "Invalid horizontal align: " and the value for an unknown name.
    void setHAlign(std::string value);
    const std::string& vAlign() const noexcept { return mVAlign; }
    // Raises ArgumentError "Invalid vertical align: " and the value for an unknown name.
    void setVAlign(std::string value);
    bool border() const noexcept { return mBorder != nullptr; }
    void setBorder(bool value);
    bool bold() const noexcept { return mBold; }
    void setBold(bool value);
    bool italic() const noexcept { return mItalic; }
    void setItalic(bool value);
    bool underline() const noexcept { return mUnderline; }
    void setUnderline(bool value);
    bool kerning() const noexcept { return mKerning; }
    void setKerning(bool value);
    bool autoScale() const noexcept { return mAutoScale; }
    void setAutoScale(bool value);
    const std::string& autoSize() const noexcept { return mAutoSize; }
    void setAutoSize(std::string value);
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value);
    // Filters of native text; only their numbers "blurX", "blurY", "angle" and "distance" are
    // read here, to keep what they draw inside the bitmap.
    const std::vector<Ref<platform::Object>>& nativeFilters() const noexcept { return mNativeFilters; }
    void setNativeFilters(std::vector<Ref<platform::Object>> value);
    bool isHtmlText() const noexcept { return mIsHtmlText; }
    void setIsHtmlText(bool value);

    // The children that show the text (none before the first redraw of their path).
    QuadBatch* quadBatch() const noexcept { return mQuadBatch.get(); }
    Image* image() const noexcept { return mImage.get(); }

    static const std::string& defaultTextureFormat();
    static void setDefaultTextureFormat(std::string value);

    // The registry of bitmap fonts lives with the current engine's rendering context and is found
    // by name in any letter case. Registering returns the name as given (the font's own name when
    // none is given); a null font raises ArgumentError "Bitmap font cannot be null". All three
    // need a current engine (else MissingContextError).
    static std::string registerBitmapFont(Ref<BitmapFont> bitmapFont,
                                          std::optional<std::string> name = std::nullopt);
    static void unregisterBitmapFont(const std::string& name, bool dispose = true);
    static BitmapFont* getBitmapFont(const std::string& name);

protected:
    // A hook for subclasses: called after the native text is set and before it is auto-scaled.
    virtual void formatText(platform::TextField& textField, const platform::TextFormat& textFormat);

private:
    void onFlatten();
    void createRenderedContents();
    Ref<platform::BitmapData> renderText(double scale, platform::Rectangle& resultTextBounds);
    void autoScaleNativeTextField(platform::TextField& textField);
    platform::Point calculateFilterOffset(platform::TextField& textField, const std::string& hAlign,
                                          const std::string& vAlign);
    void createComposedContents();
    void updateBorder();
    bool isHorizontalAutoSize() const;
    bool isVerticalAutoSize() const;
    void setRequiresRedraw() noexcept { mRequiresRedraw = true; }

    double mFontSize;
    std::uint32_t mColor;
    std::string mText;
    std::string mFontName;
    std::string mHAlign = "center";
    std::string mVAlign = "center";
    bool mBold;
    bool mItalic = false;
    bool mUnderline = false;
    bool mAutoScale = false;
    std::string mAutoSize = TextFieldAutoSize::NONE;
    bool mKerning = true;
    std::vector<Ref<platform::Object>> mNativeFilters;
    bool mRequiresRedraw = false;
    bool mIsRenderedText = false;
    bool mIsHtmlText = false;
    std::optional<platform::Rectangle> mTextBounds;
    bool mBatchable = false;
    platform::Rectangle mHitArea;
    Ref<DisplayObjectContainer> mBorder;
    Ref<Image> mImage;
    Ref<QuadBatch> mQuadBatch;
    // The font the batch was filled from: the batch points at its glyph textures, so the font
    // stays alive while they are drawn, also after it was unregistered.
    Ref<BitmapFont> mBitmapFont;
};

} // namespace engine
