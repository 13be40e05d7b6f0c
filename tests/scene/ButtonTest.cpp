/*
 * Tests Button the way a user drives it: each touch is queued in a TouchProcessor over the
 * fixture's stage and run as one 0.1-second frame. After the frame the tests check the button's
 * state, the texture shown and the transform of its contents. place puts each button at (20, 100),
 * so it covers stage x 20 to 120 and y 100 to 140, and (70, 120) is its centre. Table-driven tests
 * remove and dispose each button before the next case so every case starts fresh. Text layout is
 * checked by hit tests instead of measuring.
 */
#include "scene/Button.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Mouse.h"
#include "platform/NativeApplication.h"
#include "render/TextField.h"
#include "scene/Event.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "scene/TouchPhase.h"
#include "scene/TouchProcessor.h"
#include "tests/support/ErrorText.h"
#include "tests/support/FakeTexture.h"
#include "tests/support/StageFixture.h"

namespace {

using namespace engine;
using platform::make;
using platform::Rectangle;
using testing_support::FakeTexture;

using testing_support::argumentErrorOf;

// A 100 × 40 button at (20, 100) on the stage, pressed and released through the touch
// processor; "triggered" is counted on the stage, where it arrives by bubbling.
class ButtonTest : public testing_support::StageFixture {
protected:
    // Four textures of the same size, so switching states never changes the button's size. Tests
    // identify the texture shown by pointer.
    Ref<Texture> up = make<FakeTexture>(100, 40);
    Ref<Texture> down = make<FakeTexture>(100, 40);
    Ref<Texture> over = make<FakeTexture>(100, 40);
    Ref<Texture> disabled = make<FakeTexture>(100, 40);
    Ref<TouchProcessor> processor;
    Ref<Button> button;
    int triggered = 0;

    ButtonTest() {
        platform::NativeApplication::setAvailable(true);
        processor = make<TouchProcessor>(stage);
        // The listener is on the stage, so each count proves the event bubbled up. The target
        // check fails if anything other than the current case's button triggers.
        stage->addEventListener(Event::TRIGGERED, Listener(this, [this](Event* event) {
                                    EXPECT_EQ(event->target(), button.get());
                                    ++triggered;
                                }));
    }
    // Runs before the StageFixture base is destroyed, so the processor is disposed while the stage
    // still exists.
    ~ButtonTest() override { processor->dispose(); }

    // Replaces the held Ref only. A previous button stays on the stage unless the test removed it,
    // which is why the loops call removeFromParent(true).
    Button& place(Ref<Button> value) {
        button = std::move(value);
        button->setX(20);
        button->setY(100);
        stage->addChild(button);
        return *button;
    }

    // One frame with one entry of touch `id` at stage point (x, y).
    void touch(const std::string& phase, double x, double y, int id = 1) {
        processor->enqueue(id, phase, x, y);
        // Each call pairs one enqueue with one advance, so every touch is a frame of its own.
        processor->advanceTime(0.1);
    }

    // Assumes the Image holding the state texture stays the first child of the contents, above
    // which the text field and overlay are stacked.
    Texture* shown() const { return static_cast<Image*>(button->contents()->getChildAt(0))->texture(); }
};

// The text field's box in the contents' coordinates, probed through hit tests: measuring it would
// typeset the text, which needs a rendering context.
testing::AssertionResult hasBox(TextField* field, const Rectangle& box) {
    // With box (10, 5, 80, 30) the probes are (79.99, 29.99), which must hit the field, and
    // (80.01, 29.99) and (79.99, 30.01), which must hit nothing. Together these pin the size to
    // exactly 80 × 30, while x and y are compared directly.
    const double e = 0.01;
    bool inside = field->hitTest(platform::Point(box.width - e, box.height - e)) == field;
    bool wider = field->hitTest(platform::Point(box.width + e, box.height - e)) != nullptr;
    bool taller = field->hitTest(platform::Point(box.width - e, box.height + e)) != nullptr;
    if (field->x() == box.x && field->y() == box.y && inside && !wider && !taller)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the box is not (" << box.x << ", " << box.y << ", " << box.width << ", " << box.height << ")";
}

// Without a down texture the contents scale to 0.9 around the centre. A 100 × 40 button loses 10 ×
// 4, so the contents shift by half of that, to (5, 2). With a down texture, scale and position
// stay unchanged.
TEST_F(ButtonTest, PressingShrinksAroundTheCentreOnlyWithoutADownTexture) {
    struct Case {
        const char* name;
        bool withDownTexture;
        double scale;
        double x;
        double y;
    };
    const Case cases[] = {
        {"without down texture", false, 0.9, 5, 2},
        {"with down texture", true, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button& b = place(make<Button>(up, "", c.withDownTexture ? down : nullptr));
        touch(TouchPhase::BEGAN, 70, 120);
        EXPECT_EQ(b.state(), ButtonState::DOWN);
        EXPECT_EQ(shown(), c.withDownTexture ? down.get() : up.get());
        EXPECT_DOUBLE_EQ(b.contents()->scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(b.contents()->scaleY(), c.scale);
        EXPECT_DOUBLE_EQ(b.contents()->x(), c.x);
        EXPECT_DOUBLE_EQ(b.contents()->y(), c.y);

        touch(TouchPhase::ENDED, 70, 120);
        EXPECT_EQ(b.state(), ButtonState::UP);
        EXPECT_EQ(shown(), up.get());
        // Exact equality: releasing must restore scale 1 and the origin with no rounding left
        // over.
        EXPECT_EQ(b.contents()->scaleX(), 1.0);
        EXPECT_EQ(b.contents()->x(), 0.0);
        EXPECT_EQ(b.contents()->y(), 0.0);
        // Also disposes the button (the last test shows this releases its text field), so the next
        // case places a new one.
        b.removeFromParent(true);
    }
}

TEST_F(ButtonTest, DisablingFadesOnlyWithoutADisabledTextureAndIgnoresTouches) {
    struct Case {
        const char* name;
        bool withDisabledTexture;
        double alpha;
    };
    const Case cases[] = {
        {"without disabled texture", false, 0.5},
        {"with disabled texture", true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button& b = place(make<Button>(up, "", nullptr, nullptr, c.withDisabledTexture ? disabled : nullptr));
        // Pressed before disabling, so the checks below see that disabling undoes the shrink of
        // the down state.
        touch(TouchPhase::BEGAN, 70, 120);
        b.setEnabled(false);
        EXPECT_EQ(b.state(), ButtonState::DISABLED);
        EXPECT_EQ(shown(), c.withDisabledTexture ? disabled.get() : up.get());
        EXPECT_EQ(b.contents()->alpha(), c.alpha);
        // Leaving the pressed state also undid its shrinking.
        EXPECT_EQ(b.contents()->scaleX(), 1.0);
        EXPECT_EQ(b.contents()->x(), 0.0);

        // The pending release and then a whole new press and release must neither change the state
        // nor trigger.
        touch(TouchPhase::ENDED, 70, 120);
        touch(TouchPhase::BEGAN, 70, 120);
        touch(TouchPhase::ENDED, 70, 120);
        EXPECT_EQ(b.state(), ButtonState::DISABLED);
        EXPECT_EQ(triggered, 0);

        // A new fading takes effect only with the next change of `enabled`.
        b.setAlphaWhenDisabled(0.25);
        EXPECT_EQ(b.contents()->alpha(), c.alpha);
        b.setEnabled(true);
        EXPECT_EQ(b.state(), ButtonState::UP);
        EXPECT_EQ(b.contents()->alpha(), 1.0);
        b.setEnabled(false);
        EXPECT_EQ(b.contents()->alpha(), 0.25);
        b.removeFromParent(true);
    }
}

TEST_F(ButtonTest, APressingTouchMayWanderFiftyPointsBeforeTheButtonLetsGo) {
    // The button covers stage x 20 .. 120 and y 100 .. 140; with a down texture it does not
    // shrink while pressed, so its edges stay where they are.
    struct Case {
        const char* name;
        double x;
        double y;
        const std::string& state;
        int triggers;
    };
    // x 170 is 50 past the right edge at 120 and still holds, while 171 lets go. -31 is 51 left of
    // 20. y 51 is 49 above the top at 100, and 191 is 51 below the bottom at 140.
    const Case cases[] = {
        {"49 beyond the right edge", 169, 120, ButtonState::DOWN, 1},
        {"50 beyond the right edge", 170, 120, ButtonState::DOWN, 1},
        {"51 beyond the right edge", 171, 120, ButtonState::UP, 0},
        {"51 beyond the left edge", -31, 120, ButtonState::UP, 0},
        {"49 above the top edge", 70, 51, ButtonState::DOWN, 1},
        {"51 below the bottom edge", 70, 191, ButtonState::UP, 0},
    };
    // One button for all rows. triggered is reset per row, and each row ends with a release that
    // must leave the button UP, so the rows do not affect each other.
    Button& b = place(make<Button>(up, "", down));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        triggered = 0;
        touch(TouchPhase::BEGAN, 70, 120);
        touch(TouchPhase::MOVED, c.x, c.y);
        EXPECT_EQ(b.state(), c.state);
        // Coming back does not press it again, so releasing inside triggers only when it held.
        touch(TouchPhase::MOVED, 70, 120);
        EXPECT_EQ(b.state(), c.state);
        touch(TouchPhase::ENDED, 70, 120);
        EXPECT_EQ(triggered, c.triggers);
        EXPECT_EQ(b.state(), ButtonState::UP);
    }
}

// The release at x 150 is 30 past the right edge, inside the margin, so it triggers. A listener on
// the button and the stage's listener each hear it once.
TEST_F(ButtonTest, AReleaseWithinTheMarginTriggersOnceAndBubbles) {
    place(make<Button>(up));
    int heardOnButton = 0;
    button->addEventListener(Event::TRIGGERED, Listener(this, [&heardOnButton] { ++heardOnButton; }));
    touch(TouchPhase::BEGAN, 70, 120);
    EXPECT_EQ(triggered, 0);
    touch(TouchPhase::ENDED, 150, 120);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(heardOnButton, 1);
    // A stray end of the same touch finds the button up.
    touch(TouchPhase::ENDED, 70, 120);
    EXPECT_EQ(triggered, 1);
}

// Finger 1 at x 40 presses first and is the touch the button tracks. Finger 2 at x 100 also lands
// on the button, but its press and release are ignored.
TEST_F(ButtonTest, TheFirstTouchOfTwoFingersDecides) {
    Button& b = place(make<Button>(up));
    touch(TouchPhase::BEGAN, 40, 120, 1);
    touch(TouchPhase::BEGAN, 100, 120, 2);
    // The second finger's release comes with the first still resting on the button.
    touch(TouchPhase::ENDED, 100, 120, 2);
    EXPECT_EQ(b.state(), ButtonState::DOWN);
    EXPECT_EQ(triggered, 0);
    touch(TouchPhase::ENDED, 40, 120, 1);
    EXPECT_EQ(b.state(), ButtonState::UP);
    EXPECT_EQ(triggered, 1);
}

TEST_F(ButtonTest, AHoveringPointerShowsTheOverStateAndTheHandCursor) {
    Button& b = place(make<Button>(up, "", nullptr, over));
    touch(TouchPhase::HOVER, 70, 120, 0);
    EXPECT_EQ(b.state(), ButtonState::OVER);
    EXPECT_EQ(shown(), over.get());
    EXPECT_EQ(platform::Mouse::cursor(), "button");

    // (300, 400) is outside the button, so the pointer leaves the over state and the cursor
    // returns to the default.
    touch(TouchPhase::HOVER, 300, 400, 0);
    EXPECT_EQ(b.state(), ButtonState::UP);
    EXPECT_EQ(shown(), up.get());
    EXPECT_EQ(platform::Mouse::cursor(), "auto");

    // Without the hand cursor, and while disabled, the pointer keeps the default cursor.
    b.setUseHandCursor(false);
    // Read through the DisplayObject interface, so this checks that the button's setter reached
    // the base class's flag.
    EXPECT_FALSE(static_cast<DisplayObject&>(b).useHandCursor());
    touch(TouchPhase::HOVER, 70, 120, 0);
    EXPECT_EQ(b.state(), ButtonState::OVER);
    EXPECT_EQ(platform::Mouse::cursor(), "auto");
    // Leaving first makes the next hover a fresh entry over the disabled button.
    touch(TouchPhase::HOVER, 300, 400, 0);
    b.setUseHandCursor(true);
    b.setEnabled(false);
    touch(TouchPhase::HOVER, 70, 120, 0);
    EXPECT_EQ(b.state(), ButtonState::DISABLED);
    EXPECT_EQ(platform::Mouse::cursor(), "auto");
}

// Without a down texture the pressed state shows the up texture, so a new up texture appears at
// once. With a down texture, the down texture stays until the release.
TEST_F(ButtonTest, ANewUpTextureShowsAtOnceWhereTheStateFallsBackToIt) {
    struct Case {
        const char* name;
        bool withDownTexture;
        bool swapsAtOnce;
    };
    const Case cases[] = {
        {"pressed without down texture", false, true},
        {"pressed with down texture", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button& b = place(make<Button>(up, "", c.withDownTexture ? down : nullptr));
        Ref<Texture> other = make<FakeTexture>(100, 40);
        touch(TouchPhase::BEGAN, 70, 120);
        b.setUpState(other);
        EXPECT_EQ(b.upState(), other.get());
        EXPECT_EQ(shown(), c.swapsAtOnce ? other.get() : down.get());
        touch(TouchPhase::ENDED, 70, 120);
        EXPECT_EQ(shown(), other.get());
        b.removeFromParent(true);
    }

    // A state texture taken away while shown falls back to the up texture.
    Button& b = place(make<Button>(up, "", nullptr, over));
    b.setState(ButtonState::OVER);
    b.setOverState(nullptr);
    EXPECT_EQ(shown(), up.get());
    // Putting the texture back while the button is still OVER shows it at once.
    b.setOverState(over);
    EXPECT_EQ(shown(), over.get());
}

TEST_F(ButtonTest, RefusesANullUpTextureAndUnknownStates) {
    // The constructor refuses a null up texture with the same message as the setter.
    EXPECT_EQ(argumentErrorOf([] { make<Button>(nullptr); }), "Texture 'upState' cannot be null");
    Button& b = place(make<Button>(up));
    EXPECT_EQ(argumentErrorOf([&] { b.setUpState(nullptr); }), "Texture 'upState' cannot be null");
    EXPECT_EQ(b.upState(), up.get());

    b.setState(ButtonState::DOWN);
    EXPECT_EQ(argumentErrorOf([&] { b.setState("pressed"); }), "Invalid button state: pressed");
    // The refused name leaves the button as it was, still pressed and releasable.
    EXPECT_EQ(b.state(), ButtonState::DOWN);
    // 0.9 shows the shrink of the down state is still applied, because this button has no down
    // texture.
    EXPECT_DOUBLE_EQ(b.contents()->scaleX(), 0.9);
}

TEST_F(ButtonTest, TheTextFieldIsCreatedOnFirstNeedAndShownOnlyWithText) {
    Button& b = place(make<Button>(up));
    // No field exists until text or a font setting needs one. Until then the getters answer with
    // the default values.
    EXPECT_EQ(b.textField(), nullptr);
    EXPECT_EQ(b.text(), "");
    EXPECT_EQ(b.fontName(), "Verdana");
    EXPECT_EQ(b.fontSize(), 12.0);
    EXPECT_EQ(b.fontColor(), 0u);
    EXPECT_FALSE(b.fontBold());
    EXPECT_EQ(b.textHAlign(), "center");
    EXPECT_EQ(b.textVAlign(), "center");

    // A font setting creates the field without showing it.
    b.setFontSize(20);
    ASSERT_NE(b.textField(), nullptr);
    EXPECT_EQ(b.textField()->parent(), nullptr);
    EXPECT_EQ(b.fontSize(), 20.0);
    // Not touchable, so touches on the text reach the button. The stage hit test at the end checks
    // this: (60, 120) lies inside the text box, yet the button is hit.
    EXPECT_FALSE(b.textField()->touchable());

    b.setTextBounds(Rectangle(10, 5, 80, 30));
    b.setText("Play");
    EXPECT_EQ(b.textField()->parent(), b.contents());
    EXPECT_TRUE(hasBox(b.textField(), Rectangle(10, 5, 80, 30)));
    TextField* field = b.textField();

    // Empty text detaches the field but keeps it. New text reattaches the same object at the same
    // bounds.
    b.setText("");
    EXPECT_EQ(field->parent(), nullptr);
    EXPECT_EQ(b.text(), "");
    b.setText("Again");
    EXPECT_EQ(b.textField(), field);
    EXPECT_EQ(field->parent(), b.contents());
    EXPECT_TRUE(hasBox(field, Rectangle(10, 5, 80, 30)));
    EXPECT_EQ(b.text(), "Again");

    // The whole button is one touch target, text included.
    EXPECT_EQ(stage->hitTest(platform::Point(60, 120), true), button.get());
}

// readjustSize() resizes the image to the new 200 × 60 texture and resets the text bounds to
// match, even with no field yet.
TEST_F(ButtonTest, ReadjustingTheSizeMovesTheTextAreaEvenBeforeThereIsText) {
    Button& b = place(make<Button>(up));
    b.setUpState(make<FakeTexture>(200, 60));
    b.readjustSize();
    EXPECT_EQ(b.contents()->getChildAt(0)->width(), 200.0);
    b.setText("Play");
    EXPECT_TRUE(hasBox(b.textField(), Rectangle(0, 0, 200, 60)));

    // Kept when asked to.
    b.setUpState(up);
    b.readjustSize(false);
    // Still 200 × 60 after the texture shrank back to 100 × 40, because readjustSize(false)
    // resized only the image.
    EXPECT_EQ(b.textBounds(), Rectangle(0, 0, 200, 60));
    b.readjustSize();
    EXPECT_TRUE(hasBox(b.textField(), Rectangle(0, 0, 100, 40)));
}

// The first overlay() call creates the overlay at index 1 above the image. Removing and re-adding
// the text puts the field above it. The next overlay() call returns the same sprite and moves it
// to index 2 of 3.
TEST_F(ButtonTest, TheOverlayStaysOneSpriteAboveTheOtherContents) {
    Button& b = place(make<Button>(up, "Play"));
    Sprite* overlay = b.overlay();
    EXPECT_EQ(b.overlay(), overlay);
    b.setText("");
    b.setText("Again");
    EXPECT_EQ(b.contents()->getChildIndex(overlay), 1);
    EXPECT_EQ(b.overlay(), overlay);
    EXPECT_EQ(b.contents()->getChildIndex(overlay), 2);
    EXPECT_EQ(b.contents()->numChildren(), 3);
}

// The text field holds a FLATTEN listener while the button lives. Disposal must remove it whether
// the field is shown or detached by empty text.
TEST_F(ButtonTest, DisposingReleasesAHiddenTextFieldToo) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        Button& b = place(make<Button>(up, "Play"));
        if (!shown) b.setText("");
        // A Ref keeps the field alive past the disposal so it can be inspected afterwards.
        Ref<TextField> field = b.textField();
        ASSERT_TRUE(field->hasEventListener(Event::FLATTEN));
        b.removeFromParent(true);
        EXPECT_FALSE(field->hasEventListener(Event::FLATTEN));
    }
}

} // namespace
