/*
 * Tests TouchProcessor by queueing raw input, advancing the processor and comparing what each
 * object of a small display tree heard. advanceTime turns the queued entries into passes and
 * dispatches a touch event for each pass, which bubbles from a button to the panel to the stage.
 * The fixture's listener logs each object's own view of every event. The cases cover tap counting,
 * splitting a frame's queue into passes, hover enter and leave, leaving the stage, deactivation,
 * simulated multitouch through the control and shift keys, nested advancing, event and list reuse,
 * and the hand cursor.
 */
#include "scene/TouchProcessor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/Mouse.h"
#include "platform/NativeApplication.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "scene/KeyboardEvent.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/TouchMarker.h"
#include "scene/TouchPhase.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using platform::NativeApplication;
using testing_support::TestBox;
using Log = std::vector<std::string>;

// A 320 × 480 stage holding a panel at (0, 100) with two 100 × 100 buttons side by side, "a" at
// panel (0, 0) and "b" at panel (100, 0). Every object logs each "touch" event it hears as
// "<object>: <id> <phase> <tapCount>, ..." for the touches over it, or "<object>: -" for none.
class TouchProcessorTest : public ::testing::Test {
protected:
    Ref<Stage> stage = make<Stage>(320, 480);
    Ref<Sprite> panel = make<Sprite>();
    Ref<TestBox> a = make<TestBox>(100, 100);
    Ref<TestBox> b = make<TestBox>(100, 100);
    // Made last in the constructor, once the tree and its listeners exist; the destructor disposes
    // it before the stage.
    Ref<TouchProcessor> processor;
    Log log;

    TouchProcessorTest() {
        NativeApplication::setAvailable(true);
        stage->setName("stage");
        panel->setName("panel");
        a->setName("a");
        b->setName("b");
        panel->setY(100);
        b->setX(100);
        stage->addChild(panel);
        panel->addChild(a);
        panel->addChild(b);
        // The same listener sits on all four objects, so each log line comes from one object as
        // the event bubbles past it; the order a, panel, stage in the expected logs is that
        // bubbling order.
        for (DisplayObject* object : std::vector<DisplayObject*>{stage.get(), panel.get(), a.get(), b.get()})
            object->addEventListener(TouchEvent::TOUCH,
                                     Listener(this, [this](TouchEvent* event) { record(event); }));
        processor = make<TouchProcessor>(stage);
    }
    ~TouchProcessorTest() override {
        processor->dispose();
        stage->dispose();
    }

    void record(TouchEvent* event) {
        // currentTarget is the object whose listener is running now, and getTouches narrows the
        // event's touches to those over that object, which is how an object a touch has left logs
        // "-".
        auto* object = static_cast<DisplayObject*>(event->currentTarget());
        std::string line = object->name() + ":";
        TouchList touches = event->getTouches(object);
        if (touches.empty()) line += " -";
        for (std::size_t i = 0; i < touches.size(); ++i)
            line += (i ? ", " : " ") + std::to_string(touches[i]->id()) + " " + touches[i]->phase() + " " +
                    std::to_string(touches[i]->tapCount());
        log.push_back(line);
    }
    // Returns what was logged since the last call and empties the log, so each check sees only one
    // step's events.
    Log take() { return std::exchange(log, {}); }

    // A tap of touch 1: down in one frame of `delay` seconds, up in the next frame of no time.
    int tap(double delay, double x, double y) {
        processor->enqueue(1, TouchPhase::BEGAN, x, y);
        processor->advanceTime(delay);
        // The count is read while touch 1 is down, after its BEGAN frame has been processed and
        // before the release is queued.
        int count = processor->getCurrentTouch(1)->tapCount();
        processor->enqueue(1, TouchPhase::ENDED, x, y);
        processor->advanceTime(0);
        return count;
    }

    // Key events go to the stage, where the processor picks up the modifier state: this file uses
    // 17 for control, 16 for shift and 15 for command.
    void key(const std::string& type, std::uint32_t code) {
        Ref<KeyboardEvent> event = make<KeyboardEvent>(type, 0, code);
        stage->dispatchEvent(event.get());
    }
};

TEST_F(TouchProcessorTest, TapsCountWhileNearInTimeAndPlace) {
    struct Step {
        double delay;
        double x;
        double y;
        int count;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A tap counts on when it comes within 0.3 s and 25 points of an earlier tap: (50, 50) to (65,
    // 70) is exactly 25 points, while (50, 50) to (50, 75.1) is 25.1. In the last case the repeat
    // at (200, 50) takes over the record of the tap before it, while the record at (50, 50) stays.
    // The final tap, 0.3 s after the first, therefore counts 2.
    const Case cases[] = {
        {"repeats 0.2 s apart", {{0, 50, 50, 1}, {0.2, 50, 50, 2}, {0.2, 50, 50, 3}, {0.35, 50, 50, 1}}},
        {"exactly the time limit still counts", {{0, 50, 50, 1}, {0.3, 50, 50, 2}}},
        {"25 points away counts", {{0, 50, 50, 1}, {0.1, 65, 70, 2}}},
        {"25.1 points away does not", {{0, 50, 50, 1}, {0.1, 50, 75.1, 1}}},
        {"the repeat replaces its record",
         {{0, 50, 50, 1}, {0.1, 200, 50, 1}, {0.1, 200, 50, 2}, {0.1, 50, 50, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old records expire before the next case.
        processor->advanceTime(1);
        for (const Step& step : c.steps)
            EXPECT_EQ(tap(step.delay, step.x, step.y), step.count);
    }
}

TEST_F(TouchProcessorTest, AFramesQueueIsSplitIntoPassesOfOneEntryPerTouch) {
    processor->enqueue(0, TouchPhase::BEGAN, 10, 110);
    processor->enqueue(1, TouchPhase::BEGAN, 80, 170);
    processor->advanceTime(0.1);
    EXPECT_EQ(take(),
              (Log{"a: 0 began 1, 1 began 1", "panel: 0 began 1, 1 began 1", "stage: 0 began 1, 1 began 1"}));

    // The second entry of touch 0 ends the first pass, though touch 1's entry lies behind it.
    processor->enqueue(0, TouchPhase::MOVED, 11, 110);
    processor->enqueue(0, TouchPhase::MOVED, 12, 110);
    processor->enqueue(1, TouchPhase::MOVED, 81, 170);
    // Two passes follow. The first moves touch 0 to 11 and reports touch 1 as stationary; the
    // second moves touch 0 to 12 and touch 1 to 81, so touch 0 is reported as moved in both.
    processor->advanceTime(0.1);
    EXPECT_EQ(take(), (Log{"a: 0 moved 1, 1 stationary 1", "panel: 0 moved 1, 1 stationary 1",
                           "stage: 0 moved 1, 1 stationary 1", "a: 0 moved 1, 1 moved 1",
                           "panel: 0 moved 1, 1 moved 1", "stage: 0 moved 1, 1 moved 1"}));
    EXPECT_EQ(processor->getCurrentTouch(0)->globalX(), 12);
    // previousGlobalX holds the position from the pass before (11), not the one from the previous
    // frame (10).
    EXPECT_EQ(processor->getCurrentTouch(0)->previousGlobalX(), 11);

    // A frame without input dispatches nothing and changes no phase.
    processor->advanceTime(0.1);
    EXPECT_TRUE(take().empty());
    // The phase from the last pass is kept as it was and is not turned into stationary.
    EXPECT_EQ(processor->getCurrentTouch(1)->phase(), "moved");
}

TEST_F(TouchProcessorTest, AClickWithinOneFrameBeginsEndsAndHoversAgain) {
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    processor->advanceTime(0.1);
    EXPECT_EQ(take(), (Log{"a: 0 hover 0", "panel: 0 hover 0", "stage: 0 hover 0"}));

    // The release queues "ended" and then "hover", as the mouse does.
    processor->enqueue(0, TouchPhase::BEGAN, 50, 150);
    processor->enqueue(0, TouchPhase::ENDED, 50, 150);
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    // Three entries for touch 0 make three passes within this one frame.
    processor->advanceTime(0.1);
    EXPECT_EQ(take(),
              (Log{"a: 0 began 1", "panel: 0 began 1", "stage: 0 began 1", "a: 0 ended 1", "panel: 0 ended 1",
                   "stage: 0 ended 1", "a: 0 hover 0", "panel: 0 hover 0", "stage: 0 hover 0"}));
    // The hovering mouse remains a current touch after the click ends.
    EXPECT_EQ(processor->numCurrentTouches(), 1);
}

TEST_F(TouchProcessorTest, AHoveringPointerTellsTheObjectItLeftFirst) {
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    processor->advanceTime(0.1);
    take();

    processor->enqueue(0, TouchPhase::HOVER, 150, 150);
    // Moving from a to b: a's view holds no touch any more, panel and stage are still under the
    // pointer, and b hears last.
    processor->advanceTime(0.1);
    // The old chain is walked first; the new one skips the objects already reached.
    EXPECT_EQ(take(), (Log{"a: -", "panel: 0 hover 0", "stage: 0 hover 0", "b: 0 hover 0"}));
}

TEST_F(TouchProcessorTest, LeavingTheStageHoversJustOutsideTheNearestEdge) {
    struct Case {
        double x, y;
        double expectedX, expectedY;
    };
    // The pointer lands one point past the nearest edge of the 320 × 480 stage: (310, 200) is 10
    // from the right edge and goes to x 321. On a tie the left edge wins, both for (5, 5), equally
    // near left and top, and for the centre (160, 240).
    for (const Case& c : {Case{310, 200, 321, 200}, Case{5, 5, -1, 5}, Case{100, 3, 100, -1},
                          Case{100, 478, 100, 481}, Case{160, 240, -1, 240}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        processor->enqueue(0, TouchPhase::HOVER, c.x, c.y);
        processor->advanceTime(0.1);
        // The leave entry is queued like any other and takes effect at the next advance.
        processor->enqueueMouseLeftStage();
        processor->advanceTime(0.1);
        Touch* mouse = processor->getCurrentTouch(0);
        EXPECT_EQ(mouse->globalX(), c.expectedX);
        EXPECT_EQ(mouse->globalY(), c.expectedY);
        // Outside the stage the mouse has no target.
        EXPECT_EQ(mouse->target(), nullptr);
    }

    // Leaving a button: it hears that the pointer is gone.
    take();
    processor->enqueue(0, TouchPhase::HOVER, 20, 150);
    processor->advanceTime(0.1);
    take();
    processor->enqueueMouseLeftStage();
    processor->advanceTime(0.1);
    EXPECT_EQ(take(), (Log{"a: -", "panel: -", "stage: -"}));

    // Only a hovering mouse leaves: a pressed one keeps its place.
    processor->enqueue(0, TouchPhase::BEGAN, 20, 150);
    processor->advanceTime(0.1);
    take();
    processor->enqueueMouseLeftStage();
    processor->advanceTime(0.1);
    // A pressed mouse ignores the leave entry: no event is dispatched and its position is
    // unchanged.
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(processor->getCurrentTouch(0)->globalX(), 20);
}

TEST_F(TouchProcessorTest, DeactivationEndsEveryTouchAndDropsTheQueue) {
    processor->enqueue(0, TouchPhase::BEGAN, 50, 150);
    processor->enqueue(2, TouchPhase::HOVER, 150, 150);
    processor->advanceTime(0.1);
    take();
    processor->enqueue(0, TouchPhase::MOVED, 60, 150);

    // Deactivation dispatches at once, without an advance: touch 0 ends over a, touch 2 is
    // reported still hovering over b, and the queued move of touch 0 is dropped, so the next
    // advance hears nothing.
    NativeApplication::lookup()->deactivate();
    EXPECT_EQ(take(), (Log{"a: 0 ended 1", "panel: 0 ended 1, 2 hover 0", "stage: 0 ended 1, 2 hover 0",
                           "b: 2 hover 0"}));
    // Both the pressed touch and the hovering touch are gone afterwards.
    EXPECT_EQ(processor->numCurrentTouches(), 0);
    processor->advanceTime(0.1);
    EXPECT_TRUE(take().empty());

    // The tap records stay.
    processor->enqueue(0, TouchPhase::BEGAN, 52, 150);
    processor->advanceTime(0.1);
    // The new press is 2 points from the earlier one and within the time limit, so the surviving
    // record makes it the second tap.
    EXPECT_EQ(processor->getCurrentTouch(0)->tapCount(), 2);

    // Nothing to end: nobody hears anything.
    take();
    processor->enqueue(0, TouchPhase::ENDED, 52, 150);
    processor->advanceTime(0.1);
    take();
    // Touch 0 has ended and no hover was queued, so there are no current touches and deactivation
    // has nothing to report.
    NativeApplication::lookup()->deactivate();
    EXPECT_TRUE(take().empty());
}

TEST_F(TouchProcessorTest, WithoutAnApplicationObjectTheProcessorCarriesOn) {
    NativeApplication::setAvailable(false);
    // Made while no application object is available; the processor still dispatches touch 5 as
    // usual.
    Ref<TouchProcessor> other = make<TouchProcessor>(stage);
    other->enqueue(5, TouchPhase::BEGAN, 50, 150);
    other->advanceTime(0.1);
    EXPECT_EQ(take(), (Log{"a: 5 began 1", "panel: 5 began 1", "stage: 5 began 1"}));
    other->dispose();
    // Restored because availability is global state that the other tests rely on.
    NativeApplication::setAvailable(true);
}

TEST_F(TouchProcessorTest, TheApplicationDoesNotKeepAProcessorAlive) {
    struct Observed : TouchProcessor {
        bool* gone;
        // The subclass flags its own destruction, so the test can see when the last reference is
        // gone.
        Observed(Ref<Stage> stage, bool* flag) : TouchProcessor(std::move(stage)), gone(flag) {}
        ~Observed() override { *gone = true; }
    };
    bool gone = false;
    Ref<Observed> observed = make<Observed>(stage, &gone);
    observed = nullptr;
    // Dropping the only Ref and collecting weak listeners must destroy the processor: nothing it
    // registered with the application holds it.
    platform::EventDispatcher::collectWeakListeners();
    EXPECT_TRUE(gone);
}

TEST_F(TouchProcessorTest, ControlWithoutSimulationOnlyChangesTheKeyState) {
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    processor->advanceTime(0.1);
    take();
    key(KeyboardEvent::KEY_DOWN, 17);
    processor->advanceTime(0.1);
    EXPECT_TRUE(take().empty());
    // Control without simulation adds no marker: the stage still holds only the panel.
    EXPECT_EQ(stage->numChildren(), 1);

    bool ctrl = false;
    bool shift = false;
    a->addEventListener(TouchEvent::TOUCH, Listener(&ctrl, [&](TouchEvent* event) {
                            ctrl = event->ctrlKey();
                            shift = event->shiftKey();
                        }));
    key(KeyboardEvent::KEY_DOWN, 16);
    processor->enqueue(0, TouchPhase::HOVER, 51, 150);
    processor->advanceTime(0.1);
    // The held control and shift keys reach the touch event's flags.
    EXPECT_TRUE(ctrl);
    EXPECT_TRUE(shift);
    // Still only the mouse: no simulated second touch appears.
    EXPECT_EQ(processor->numCurrentTouches(), 1);
}

// The simulated touch's markers are drawn into a texture: an engine with a GPU context is
// current meanwhile (its own stage stays apart from the one under test).
class TouchProcessorSimulationTest : public TouchProcessorTest {
protected:
    // A virtual clock keeps the engine's timing under test control, and runPending runs what the
    // engine left queued on the main loop before the test starts.
    TouchProcessorSimulationTest() {
        platform::MainLoop::instance().useVirtualClock();
        engineLog.setQuiet(true);
        engineObject = make<Engine>(Engine::rootClass<Sprite>("Sprite"), make<platform::Stage>(320, 480));
        platform::MainLoop::instance().runPending();
    }
    // Simulation is switched off while the engine still exists, and the main loop is reset last,
    // after the engine is disposed.
    ~TouchProcessorSimulationTest() override {
        processor->setSimulateMultitouch(false);
        engineObject->dispose();
        platform::MainLoop::instance().reset();
    }

    platform::LogCapture engineLog;
    Ref<Engine> engineObject;
};

TEST_F(TouchProcessorSimulationTest, ControlSimulatesASecondTouchMirroredThroughTheStageCentre) {
    processor->setSimulateMultitouch(true);
    ASSERT_TRUE(processor->simulateMultitouch());
    TouchMarker* marker = processor->touchMarker();
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), marker);
    // The marker is put on top of the stage but stays hidden until control is pressed.
    EXPECT_FALSE(marker->visible());

    processor->enqueue(0, TouchPhase::HOVER, 100, 200);
    processor->advanceTime(0.1);
    key(KeyboardEvent::KEY_DOWN, 17);
    EXPECT_TRUE(marker->visible());
    // The marker shows as soon as the key goes down, but the simulated touch 1 exists only after
    // the next advance.
    processor->advanceTime(0.1);
    Touch* mock = processor->getCurrentTouch(1);
    ASSERT_NE(mock, nullptr);
    EXPECT_EQ(mock->phase(), "hover");
    EXPECT_EQ(mock->globalX(), 220);
    // Mirrored through the stage centre (160, 240): (100, 200) gives (2 × 160 − 100, 2 × 240 −
    // 200) = (220, 280).
    EXPECT_EQ(mock->globalY(), 280);

    // Pressing the mouse presses both; the mirror moves the other way.
    processor->enqueue(0, TouchPhase::BEGAN, 100, 200);
    processor->advanceTime(0.1);
    EXPECT_EQ(processor->getCurrentTouch(1)->phase(), "began");
    processor->enqueue(0, TouchPhase::MOVED, 110, 200);
    processor->advanceTime(0.1);
    // The mouse moving right to 110 moves the mirror left to 210.
    EXPECT_EQ(processor->getCurrentTouch(1)->globalX(), 210);

    // With shift the centre follows the pointer: both move the same way.
    key(KeyboardEvent::KEY_DOWN, 16);
    processor->enqueue(0, TouchPhase::MOVED, 120, 205);
    processor->advanceTime(0.1);
    // With shift held, the pointer's step of (10, 5) from (110, 200) moves the mirror by the same
    // step, from (210, 280) to (220, 285).
    EXPECT_EQ(processor->getCurrentTouch(1)->globalX(), 220);
    EXPECT_EQ(processor->getCurrentTouch(1)->globalY(), 285);
    key(KeyboardEvent::KEY_UP, 16);

    // Releasing control (command here) ends the simulated touch where it is.
    key(KeyboardEvent::KEY_DOWN, 15);
    key(KeyboardEvent::KEY_UP, 15);
    // Command counts as control here: its release hides the marker at once, and the next advance
    // removes touch 1, leaving only the mouse.
    EXPECT_FALSE(marker->visible());
    processor->advanceTime(0.1);
    EXPECT_EQ(processor->getCurrentTouch(1), nullptr);
    EXPECT_EQ(processor->numCurrentTouches(), 1);

    // Pressing control while the mouse is down begins the simulated touch at once.
    key(KeyboardEvent::KEY_DOWN, 17);
    processor->advanceTime(0.1);
    ASSERT_NE(processor->getCurrentTouch(1), nullptr);
    // The mouse is down, so the simulated touch begins as a press and not as a hover.
    EXPECT_EQ(processor->getCurrentTouch(1)->phase(), "began");

    processor->setSimulateMultitouch(false);
    EXPECT_FALSE(processor->simulateMultitouch());
    // Turning simulation off removes the marker and leaves only the panel on the stage.
    EXPECT_EQ(stage->numChildren(), 1);
}

TEST_F(TouchProcessorTest, AListenerThatAdvancesTheProcessorIsRefused) {
    std::string message;
    a->addEventListener(TouchEvent::TOUCH, Listener(&message, [&] {
                            try {
                                // Calling advanceTime from inside a touch listener throws
                                // IllegalOperationError; catching it here lets the outer pass go
                                // on.
                                processor->advanceTime(0);
                            } catch (const platform::IllegalOperationError& error) {
                                message = error.what();
                            }
                        }));
    processor->enqueue(0, TouchPhase::BEGAN, 50, 150);
    processor->advanceTime(0.1);
    EXPECT_EQ(message, "Touch processing cannot nest: a touch listener advanced a touch processor");

    // A listener that fails leaves the processor usable.
    a->addEventListener(TouchEvent::TOUCH, Listener(&log, [] { throw platform::Error("listener failed"); }));
    processor->enqueue(0, TouchPhase::MOVED, 51, 150);
    // The listener's error propagates out of advanceTime; removeEventListeners then drops both
    // listeners on a.
    EXPECT_THROW(processor->advanceTime(0.1), platform::Error);
    a->removeEventListeners(TouchEvent::TOUCH);
    processor->enqueue(0, TouchPhase::ENDED, 52, 150);
    EXPECT_NO_THROW(processor->advanceTime(0.1));
    // After the failure the release is handled normally, and no touch remains.
    EXPECT_EQ(processor->numCurrentTouches(), 0);
}

TEST_F(TouchProcessorTest, AnEventAListenerKeepsIsNotMadeOverForTheNextPass) {
    std::vector<Ref<TouchEvent>> kept;
    a->addEventListener(TouchEvent::TOUCH,
                        Listener(&kept, [&](TouchEvent* event) { kept.emplace_back(event); }));
    processor->enqueue(0, TouchPhase::BEGAN, 50, 150);
    processor->advanceTime(0.5);
    processor->enqueue(0, TouchPhase::MOVED, 51, 150);
    processor->advanceTime(0.25);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0], kept[1]);
    // Timestamps are the processor's total elapsed time: 0.5, then 0.5 + 0.25 = 0.75. The second
    // event's target is cleared once its dispatch is over.
    EXPECT_EQ(kept[0]->timestamp(), 0.5);
    EXPECT_EQ(kept[1]->timestamp(), 0.75);
    EXPECT_EQ(kept[1]->target(), nullptr);
}

TEST_F(TouchProcessorTest, TheEventsDataListsTheCurrentTouches) {
    std::vector<platform::Value> data;
    b->addEventListener(TouchEvent::TOUCH, Listener(&data, [&](TouchEvent*, const platform::Value& value) {
                            data.push_back(value);
                        }));
    processor->enqueue(0, TouchPhase::BEGAN, 50, 150);
    processor->enqueue(1, TouchPhase::BEGAN, 150, 150);
    // b hears both passes: touch 1 begins over it, then ends there in the next frame.
    processor->advanceTime(0.1);
    processor->enqueue(1, TouchPhase::ENDED, 150, 150);
    processor->advanceTime(0.1);
    ASSERT_EQ(data.size(), 2u);
    // Each pass has its own list: the one kept from the first is not refilled by the second.
    for (const platform::Value& value : data) {
        ASSERT_TRUE(value.isList());
        ASSERT_EQ(value.list()->size(), 2u);
        // Each list holds both current touches with touch 0 first, even in the pass where touch 1
        // ends.
        EXPECT_EQ(value.list()->at(0).object().get(), processor->getCurrentTouch(0));
    }
    EXPECT_NE(data[0].list(), data[1].list());
}

// A press on a button, a drag out of it and back, a release: every object's view of it.
TEST_F(TouchProcessorTest, DragOutAndBackIsDeliveredToTheButtonPressed) {
    struct Step {
        const char* phase;
        double x, y;
        Log heard;
    };
    const Step script[] = {
        {"hover", 50, 150, {"a: 0 hover 0", "panel: 0 hover 0", "stage: 0 hover 0"}},
        {"began", 50, 150, {"a: 0 began 1", "panel: 0 began 1", "stage: 0 began 1"}},
        // Over b, then off the panel: still delivered to a, and b hears nothing.
        {"moved", 150, 150, {"a: 0 moved 1", "panel: 0 moved 1", "stage: 0 moved 1"}},
        {"moved", 50, 300, {"a: 0 moved 1", "panel: 0 moved 1", "stage: 0 moved 1"}},
        {"moved", 60, 160, {"a: 0 moved 1", "panel: 0 moved 1", "stage: 0 moved 1"}},
        // A frame without input.
        {nullptr, 0, 0, {}},
        {"ended", 60, 160, {"a: 0 ended 1", "panel: 0 ended 1", "stage: 0 ended 1"}},
        {"hover", 60, 160, {"a: 0 hover 0", "panel: 0 hover 0", "stage: 0 hover 0"}},
    };
    for (const Step& step : script) {
        SCOPED_TRACE(testing::Message()
                     << (step.phase ? step.phase : "no input") << " " << step.x << ", " << step.y);
        // The phase is passed as its text; a null phase leaves the frame without input.
        if (step.phase) processor->enqueue(0, step.phase, step.x, step.y);
        processor->advanceTime(1.0 / 60);
        EXPECT_EQ(take(), step.heard);
    }
    Touch* mouse = processor->getCurrentTouch(0);
    EXPECT_EQ(mouse->target(), a.get());
    // The location is given in a's space: (60, 160) on the stage, minus the panel's y of 100,
    // gives (60, 60).
    EXPECT_EQ(mouse->getLocation(a.get()), platform::Point(60, 60));
    EXPECT_EQ(processor->numCurrentTouches(), 1);
}

} // namespace

namespace {

// The hand cursor shows while a touch is over (or pressing) an object that asks for it, and
// goes back to the plain pointer when the touch leaves; turning the wish off stops following.
TEST_F(TouchProcessorTest, TheHandCursorFollowsTouchesOverAnObjectThatAsksForIt) {
    a->setUseHandCursor(true);
    // The cursor is set to "auto" first, so the value expected after the mouse leaves a is known.
    platform::Mouse::setCursor("auto");
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    processor->advanceTime(0.1);
    EXPECT_EQ(platform::Mouse::cursor(), "button");
    processor->enqueue(0, TouchPhase::HOVER, 150, 150);
    processor->advanceTime(0.1);
    EXPECT_EQ(platform::Mouse::cursor(), "auto");

    a->setUseHandCursor(false);
    processor->enqueue(0, TouchPhase::HOVER, 50, 150);
    processor->advanceTime(0.1);
    EXPECT_EQ(platform::Mouse::cursor(), "auto");
}

} // namespace
