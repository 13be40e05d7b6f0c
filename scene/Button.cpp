/*
 * Implements a touchable button made of an inner sprite that holds the body image, an optional
 * text field and an optional overlay. Touch events drive a state machine among up, over, down and
 * disabled. Each state shows its own texture, or the up texture when it has none, and the down
 * state also shrinks the contents and re-centres them. Any text or font setter creates the text
 * field on first use, sized to the text bounds. Emptying the text detaches the field without
 * destroying it. Triggered is dispatched when a touch is released while the button is down.
 */
#include "scene/Button.h"

#include "platform/Error.h"
#include "platform/Mouse.h"
#include "platform/Number.h"
#include "render/TextField.h"
#include "scene/Event.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"

namespace engine {

namespace {

// The up texture is required, because it is the fallback for every other state; both the
// constructor and setUpState check it here.
const Ref<Texture>& checkUpState(const Ref<Texture>& texture) {
    if (!texture) throw platform::ArgumentError("Texture 'upState' cannot be null");
    return texture;
}

bool isButtonState(const std::string& value) {
    return value == ButtonState::UP || value == ButtonState::DOWN || value == ButtonState::OVER ||
           value == ButtonState::DISABLED;
}

} // namespace

// The up texture sets the initial text bounds. Without a down texture the pressed contents shrink
// to 0.9; without a disabled texture the disabled contents fade to 0.5.
Button::Button(Ref<Texture> upState, std::string_view text, Ref<Texture> downState, Ref<Texture> overState,
               Ref<Texture> disabledState)
    : mUpState(checkUpState(upState)), mDownState(std::move(downState)), mOverState(std::move(overState)),
      mDisabledState(std::move(disabledState)), mContents(platform::make<Sprite>()),
      mBody(platform::make<Image>(mUpState)), mTextBounds(0, 0, mUpState->width(), mUpState->height()),
      mScaleWhenDown(mDownState ? 1.0 : 0.9), mAlphaWhenDisabled(mDisabledState ? 1.0 : 0.5) {
    mContents->addChild(mBody);
    addChild(mContents);
    addEventListener(TouchEvent::TOUCH, Listener::bind<&Button::onTouch>(this));
    setTouchGroup(true);
    // An empty text creates no text field.
    setText(text);
}

Button::~Button() = default;

void Button::dispose() {
    // A shown text field goes with the other children; only a hidden one needs its own call, so
    // its resources are released exactly once.
    if (mTextField && !mTextField->parent()) mTextField->dispose();
    DisplayObjectContainer::dispose();
}

void Button::readjustSize(bool resetTextBounds) {
    // Resizes the body to the texture it currently shows.
    mBody->readjustSize();
    if (!resetTextBounds) return;
    platform::Rectangle bounds(0, 0, mBody->width(), mBody->height());
    // Without a text field the bounds are still the constructor's; they must follow the body too,
    // or a text set later would be laid out in the old texture's area.
    if (mTextField)
        setTextBounds(bounds);
    else
        mTextBounds = bounds;
}

// State ---------------------------------------------------------------------------------------

void Button::setState(const std::string& value) {
    // Checked first, so a refused name leaves the button in a state it can show.
    if (!isButtonState(value)) throw platform::ArgumentError("Invalid button state: " + value);
    mState = value;
    // Resets the scale first, so leaving the down state restores full size.
    mContents->setScaleY(1.0);
    mContents->setScaleX(1.0);
    if (value == ButtonState::DOWN) {
        setStateTexture(mDownState.get());
        mContents->setScaleY(mScaleWhenDown);
        mContents->setScaleX(mScaleWhenDown);
        // Keeps the shrunken contents centred on the unscaled body.
        mContents->setX((1.0 - mScaleWhenDown) * 0.5 * mBody->width());
        // Example: at scale 0.9 with a body 100 wide, the contents move to x = 5.
        mContents->setY((1.0 - mScaleWhenDown) * 0.5 * mBody->height());
        return;
    }
    if (value == ButtonState::UP)
        setStateTexture(mUpState.get());
    else if (value == ButtonState::OVER)
        setStateTexture(mOverState.get());
    else
        setStateTexture(mDisabledState.get());
    // The other states undo the down-state offset.
    mContents->setY(0);
    mContents->setX(0);
}

void Button::setStateTexture(Texture* texture) {
    // A null texture falls back to the up texture.
    mBody->setTexture(texture ? Ref<Texture>(texture) : mUpState);
}

void Button::setEnabled(bool value) {
    if (value == mEnabled) return;
    mEnabled = value;
    // The fade applies to the whole contents, text included.
    mContents->setAlpha(value ? 1.0 : mAlphaWhenDisabled);
    // Re-enabling always goes to the up state, even while a touch is hovering.
    setState(value ? ButtonState::UP : ButtonState::DISABLED);
}

void Button::onTouch(TouchEvent* event) {
    // Set before the enabled check, so a disabled button resets the cursor to auto.
    platform::Mouse::setCursor(mUseHandCursor && mEnabled && event->interactsWith(this) ? "button" : "auto");

    Touch* touch = event->getTouch(this);
    if (!mEnabled) return;

    // No touch on this button any more, as when the pointer has left, so it returns to up.
    if (!touch) {
        setState(ButtonState::UP);
    } else if (touch->phase() == TouchPhase::HOVER) {
        setState(ButtonState::OVER);
    } else if (touch->phase() == TouchPhase::BEGAN && mState != ButtonState::DOWN) {
        setState(ButtonState::DOWN);
    } else if (touch->phase() == TouchPhase::MOVED && mState == ButtonState::DOWN) {
        // A drag cancels the press only when it goes past the stage bounds widened by
        // MAX_DRAG_DIST on each side; such a release then does not trigger.
        platform::Rectangle buttonRect = getBounds(stage());
        if (touch->globalX() < buttonRect.x - MAX_DRAG_DIST ||
            touch->globalY() < buttonRect.y - MAX_DRAG_DIST ||
            touch->globalX() > buttonRect.x + buttonRect.width + MAX_DRAG_DIST ||
            touch->globalY() > buttonRect.y + buttonRect.height + MAX_DRAG_DIST)
            setState(ButtonState::UP);
    } else if (touch->phase() == TouchPhase::ENDED && mState == ButtonState::DOWN) {
        // Released before dispatching, so listeners see the button already in the up state.
        setState(ButtonState::UP);
        dispatchEventWith(Event::TRIGGERED, true);
    }
}

// Text ----------------------------------------------------------------------------------------

void Button::createTextField() {
    if (!mTextField) {
        // Made with the bounds size truncated to whole pixels, and with the defaults that the font
        // getters report when no field exists.
        mTextField =
            platform::make<TextField>(platform::toInt32(mTextBounds.width),
                                      platform::toInt32(mTextBounds.height), "", "Verdana", 12, 0, false);
        mTextField->setVAlign("center");
        mTextField->setHAlign("center");
        // Not touchable, so touches on the text reach the button.
        mTextField->setTouchable(false);
        mTextField->setAutoScale(true);
        mTextField->setBatchable(true);
    }
    // Applied on every call, so setTextBounds also moves and resizes a field that already exists.
    mTextField->setWidth(mTextBounds.width);
    mTextField->setHeight(mTextBounds.height);
    mTextField->setX(mTextBounds.x);
    mTextField->setY(mTextBounds.y);
}

std::string Button::text() const {
    return mTextField ? mTextField->text() : std::string();
}

void Button::setText(std::string_view value) {
    if (value.empty()) {
        // No field and no text: nothing to clear.
        if (!mTextField) return;
        mTextField->setText(value);
        // Detached but kept, so its font settings survive for a later text.
        mTextField->removeFromParent();
        return;
    }
    createTextField();
    mTextField->setText(value);
    // Added only once, after any earlier detach.
    if (!mTextField->parent()) mContents->addChild(mTextField);
}

std::string Button::fontName() const {
    return mTextField ? mTextField->fontName() : std::string("Verdana");
}

void Button::setFontName(std::string value) {
    createTextField();
    mTextField->setFontName(std::move(value));
}

double Button::fontSize() const {
    return mTextField ? mTextField->fontSize() : 12.0;
}

void Button::setFontSize(double value) {
    createTextField();
    mTextField->setFontSize(value);
}

std::uint32_t Button::fontColor() const {
    return mTextField ? mTextField->color() : 0;
}

void Button::setFontColor(std::uint32_t value) {
    createTextField();
    mTextField->setColor(value);
}

bool Button::fontBold() const {
    return mTextField ? mTextField->bold() : false;
}

void Button::setFontBold(bool value) {
    createTextField();
    mTextField->setBold(value);
}

std::string Button::textVAlign() const {
    return mTextField ? mTextField->vAlign() : std::string("center");
}

void Button::setTextVAlign(std::string value) {
    createTextField();
    mTextField->setVAlign(std::move(value));
}

std::string Button::textHAlign() const {
    return mTextField ? mTextField->hAlign() : std::string("center");
}

void Button::setTextHAlign(std::string value) {
    createTextField();
    mTextField->setHAlign(std::move(value));
}

void Button::setTextBounds(const platform::Rectangle& value) {
    // Can create a field while the text is empty; the field is added to the contents only once a
    // text is set.
    mTextBounds = value;
    createTextField();
}

// Textures ------------------------------------------------------------------------------------

void Button::setUpState(Ref<Texture> value) {
    checkUpState(value);
    if (value == mUpState) return;
    mUpState = std::move(value);
    // The up texture shows in the up state, and in any state that has no texture of its own.
    if (mState == ButtonState::UP || (mState == ButtonState::DOWN && !mDownState) ||
        (mState == ButtonState::OVER && !mOverState) || (mState == ButtonState::DISABLED && !mDisabledState))
        setStateTexture(mUpState.get());
}

void Button::setDownState(Ref<Texture> value) {
    if (value == mDownState) return;
    mDownState = std::move(value);
    // A null down texture falls back to the up texture through setStateTexture.
    if (mState == ButtonState::DOWN) setStateTexture(mDownState.get());
}

void Button::setOverState(Ref<Texture> value) {
    if (value == mOverState) return;
    mOverState = std::move(value);
    if (mState == ButtonState::OVER) setStateTexture(mOverState.get());
}

void Button::setDisabledState(Ref<Texture> value) {
    if (value == mDisabledState) return;
    mDisabledState = std::move(value);
    if (mState == ButtonState::DISABLED) setStateTexture(mDisabledState.get());
}

// Looks ---------------------------------------------------------------------------------------

std::uint32_t Button::color() const {
    return mBody->color();
}

void Button::setColor(std::uint32_t value) {
    mBody->setColor(value);
}

Sprite* Button::overlay() {
    // Created on first call and attached to the contents, so it scales and fades with them.
    if (!mOverlay) mOverlay = platform::make<Sprite>();
    mContents->addChild(mOverlay);
    return mOverlay.get();
}

} // namespace engine
