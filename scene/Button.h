#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Rectangle.h"
#include "render/Texture.h"
#include "scene/ButtonState.h"
#include "scene/DisplayObjectContainer.h"

namespace engine {

class Image;
class Sprite;
class TextField;
class TouchEvent;

// A container that shows one image whose texture follows the button's state, an optional text
// on top and an optional overlay sprite, all inside one contents sprite: the button's only
// child, shrunk around its centre while pressed and faded while disabled. The whole button is
// one touch target. A touch that pressed it and ends while it is still down dispatches a
// bubbling "triggered"; a pressing touch dragged more than `MAX_DRAG_DIST` points outside its
// bounds lets it go, and it stays up even when the touch comes back.
class Button : public DisplayObjectContainer {
public:
    static constexpr double MAX_DRAG_DIST = 50.0;

    // A null `upState` raises ArgumentError "Texture 'upState' cannot be null". Without a down
    // texture the contents shrink to 0.9 while pressed, without a disabled texture they fade to
    // alpha 0.5 while disabled.
    explicit Button(Ref<Texture> upState, std::string_view text = {}, Ref<Texture> downState = nullptr,
                    Ref<Texture> overState = nullptr, Ref<Texture> disabledState = nullptr);
    ~Button() override;

    // Releases the text field once, whether it is shown or not.
    void dispose() override;

    // Gives the body the size of its current texture; with `resetTextBounds`, and a text field,
    // the text then fills the body.
    virtual void readjustSize(bool resetTextBounds = true);

    const std::string& state() const noexcept { return mState; }
    // A name other than the four states raises ArgumentError "Invalid button state: " and the
    // value, before anything changes.
    virtual void setState(const std::string& value);

    double scaleWhenDown() const noexcept { return mScaleWhenDown; }
    // Takes effect at the next press.
    void setScaleWhenDown(double value) noexcept { mScaleWhenDown = value; }
    double alphaWhenDisabled() const noexcept { return mAlphaWhenDisabled; }
    // Takes effect at the next change of `enabled`.
    void setAlphaWhenDisabled(double value) noexcept { mAlphaWhenDisabled = value; }

    bool enabled() const noexcept { return mEnabled; }
    virtual void setEnabled(bool value);

    // A plain value: the button sets the cursor itself while it handles touches.
    bool useHandCursor() const noexcept override { return mUseHandCursor; }
    void setUseHandCursor(bool value) override { mUseHandCursor = value; }

    // The empty text hides the text field (it is kept, with its settings, for the next text).
    std::string text() const;
    virtual void setText(std::string_view value);
    // Font settings create the text field without showing it. Without text field they read as
    // "Verdana", 12, 0, false, "center" and "center".
    std::string fontName() const;
    virtual void setFontName(std::string value);
    double fontSize() const;
    virtual void setFontSize(double value);
    std::uint32_t fontColor() const;
    virtual void setFontColor(std::uint32_t value);
    bool fontBold() const;
    virtual void setFontBold(bool value);
    std::string textVAlign() const;
    virtual void setTextVAlign(std::string value);
    std::string textHAlign() const;
    virtual void setTextHAlign(std::string value);
    // The text field's area in the contents' coordinates (a copy either way).
    platform::Rectangle textBounds() const { return mTextBounds; }
    virtual void setTextBounds(const platform::Rectangle& value);

    Texture* upState() const noexcept { return mUpState.get(); }
    // Null raises ArgumentError "Texture 'upState' cannot be null". Shown at once wherever the
    // current state falls back to it.
    virtual void setUpState(Ref<Texture> value);
    Texture* downState() const noexcept { return mDownState.get(); }
    virtual void setDownState(Ref<Texture> value);
    Texture* overState() const noexcept { return mOverState.get(); }
    virtual void setOverState(Ref<Texture> value);
    Texture* disabledState() const noexcept { return mDisabledState.get(); }
    virtual void setDisabledState(Ref<Texture> value);

    // The body image's colour.
    std::uint32_t color() const;
    virtual void setColor(std::uint32_t value);

    // Created on first use; every call puts it on top of the other contents again.
    virtual Sprite* overlay();

    // The contents, for tests and subclasses: body, text field when shown, then overlay.
    Sprite* contents() const noexcept { return mContents.get(); }
    TextField* textField() const noexcept { return mTextField.get(); }

protected:
    virtual void createTextField();
    // Shows `texture`, or the up texture when none.
    virtual void setStateTexture(Texture* texture);
    void onTouch(TouchEvent* event);

private:
    Ref<Texture> mUpState;
    Ref<Texture> mDownState;
    Ref<Texture> mOverState;
    Ref<Texture> mDisabledState;
    Ref<Sprite> mContents;
    Ref<Image> mBody;
    Ref<TextField> mTextField;
    platform::Rectangle mTextBounds;
    Ref<Sprite> mOverlay;
    double mScaleWhenDown = 0.9;
    double mAlphaWhenDisabled = 0.5;
    bool mUseHandCursor = true;
    bool mEnabled = true;
    std::string mState = ButtonState::UP;
};

} // namespace engine
