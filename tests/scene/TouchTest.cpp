/*
 * Builds touches and touch events over a small sprite tree and checks what they report. A Touch
 * records global position, phase, timestamp and a target. From the target it builds a bubble chain
 * of the target and its ancestors, and it converts global points into any object's local space. A
 * TouchEvent holds a list of touches and answers queries by object, phase and id. Each touch's
 * dispatchEvent delivers the event along that touch's chain. The Recorder listener logs which
 * object heard a touch aimed at which target, so the order of delivery and single delivery per
 * object can be checked.
 */
#include "scene/Touch.h"

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "scene/Sprite.h"
#include "scene/TouchEvent.h"
#include "scene/TouchPhase.h"
#include "tests/support/Numbers.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using platform::Point;
using testing_support::TestBox;

using testing_support::kNaN;

// Phases are passed around as plain strings such as "began" or "hover"; this compile-time check
// fails the build if TouchPhase ever gains a default constructor.
static_assert(!std::is_default_constructible_v<TouchPhase>, "the phases are texts only");

// A panel at (100, 50) scaled by two, holding a button that holds an icon.
struct Tree {
    Ref<Sprite> panel = make<Sprite>();
    Ref<Sprite> button = make<Sprite>();
    Ref<TestBox> icon = make<TestBox>(10, 10);
    // other is a sibling of button under panel, so it lies inside panel's subtree but outside
    // icon's chain.
    Ref<TestBox> other = make<TestBox>(10, 10);

    Tree() {
        panel->setName("panel");
        button->setName("button");
        icon->setName("icon");
        other->setName("other");
        // With x=100, y=50 and scale 2, a global point (gx, gy) maps into panel space as
        // ((gx-100)/2, (gy-50)/2), which the first test relies on.
        panel->setX(100);
        panel->setY(50);
        panel->setScaleX(2);
        panel->setScaleY(2);
        panel->addChild(button);
        panel->addChild(other);
        button->addChild(icon);
    }
};

// X is written before Y, and the first position written on a fresh touch also fills the previous
// position, so a touch made here reports no movement; the target goes last and builds the chain.
Ref<Touch> touchAt(int id, double x, double y, const std::string& phase, DisplayObject* target,
                   double time = 0) {
    Ref<Touch> touch = make<Touch>(id);
    touch->setGlobalX(x);
    touch->setGlobalY(y);
    touch->setPhase(phase);
    touch->setTimestamp(time);
    touch->setTarget(target);
    return touch;
}

// Casts every chain element to DisplayObject to read its name, so it suits only chains of display
// objects, which every chain in these tests is.
std::vector<std::string> names(const std::vector<Ref<EventDispatcher>>& chain) {
    std::vector<std::string> result;
    for (const auto& element : chain)
        result.push_back(static_cast<DisplayObject*>(element.get())->name());
    return result;
}

TEST(Touch, FirstPositionShowsNoMovementAndLaterOnesAreMeasuredInTheSpace) {
    Tree tree;
    // Global space is the topmost ancestor's.
    Ref<Sprite> world = make<Sprite>();
    world->addChild(tree.panel);
    Ref<Touch> touch = make<Touch>(3);
    // A fresh touch has neither position nor timestamp, all NaN, and starts in phase hover with no
    // taps.
    for (double value : {touch->globalX(), touch->globalY(), touch->previousGlobalX(),
                         touch->previousGlobalY(), touch->timestamp()})
        EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(touch->phase(), "hover");
    EXPECT_EQ(touch->tapCount(), 0);

    touch->setGlobalX(120);
    // The first X written also becomes the previous X, since there is no earlier position to keep.
    EXPECT_EQ(touch->previousGlobalX(), 120);
    EXPECT_TRUE(std::isnan(touch->globalY()));
    touch->setGlobalY(60);
    // Both previous coordinates equal the current ones, so movement is (0, 0) even though the
    // panel is away from the origin and scaled.
    EXPECT_EQ(touch->getMovement(tree.panel.get()), Point(0, 0));

    touch->setGlobalX(130);
    touch->setGlobalY(64);
    // Current (130, 64) maps to ((130-100)/2, (64-50)/2) = (15, 7); the previous (120, 60) maps to
    // (10, 5).
    EXPECT_EQ(touch->getLocation(tree.panel.get()), Point(15, 7));
    EXPECT_EQ(touch->getPreviousLocation(tree.panel.get()), Point(10, 5));
    Point result(99, 99);
    // The overload taking a Point writes into it and returns that same object, replacing the (99,
    // 99) it held with (15-10, 7-5) = (5, 2).
    Point& movement = touch->getMovement(tree.panel.get(), result);
    EXPECT_EQ(&movement, &result);
    EXPECT_EQ(result, Point(5, 2));
    // A null space throws ArgumentError.
    EXPECT_THROW(touch->getMovement(nullptr), platform::ArgumentError);
}

TEST(Touch, TheChainIsTakenWhenTheTargetChanges) {
    Tree tree;
    Ref<Touch> touch = make<Touch>(0);
    // With no target the chain is empty.
    EXPECT_TRUE(touch->bubbleChain().empty());
    touch->setTarget(tree.icon.get());
    auto before = touch->bubbleChain();
    // The chain starts at the target and climbs through each parent up to the topmost ancestor.
    EXPECT_EQ(names(before), (std::vector<std::string>{"icon", "button", "panel"}));
    // isTouching is true for any object in the chain, so an ancestor counts while a sibling branch
    // does not.
    EXPECT_TRUE(touch->isTouching(tree.panel.get()));
    EXPECT_FALSE(touch->isTouching(tree.other.get()));

    // Moving the icon elsewhere does not change the chain while the target stays.
    tree.other->removeFromParent();
    Ref<Sprite> holder = make<Sprite>();
    holder->setName("holder");
    holder->addChild(tree.icon);
    touch->setTarget(tree.icon.get());
    EXPECT_EQ(names(touch->bubbleChain()), (std::vector<std::string>{"icon", "button", "panel"}));

    // Switching away and back forces a rebuild, which now reads icon's new parents: icon, then
    // holder, which has no parent.
    touch->setTarget(tree.panel.get());
    touch->setTarget(tree.icon.get());
    EXPECT_EQ(names(touch->bubbleChain()), (std::vector<std::string>{"icon", "holder"}));
    // The copy read before keeps the old objects.
    EXPECT_EQ(names(before), (std::vector<std::string>{"icon", "button", "panel"}));

    // Clearing the target empties the chain, so no object counts as touched any more.
    touch->setTarget(nullptr);
    EXPECT_TRUE(touch->bubbleChain().empty());
    EXPECT_FALSE(touch->isTouching(tree.icon.get()));
}

TEST(Touch, CloneCopiesFieldsAndBuildsItsOwnChain) {
    Tree tree;
    Ref<Touch> touch = touchAt(7, 10, 20, "moved", tree.icon.get(), 1.5);
    // The second X pushes 10 into previousGlobalX; the clone must carry that over along with the
    // current 11.
    touch->setGlobalX(11);
    touch->setTapCount(2);
    touch->setPressure(0.5);
    touch->setWidth(3);
    touch->setHeight(4);

    Ref<Touch> copy = touch->clone();
    EXPECT_EQ(copy->id(), 7);
    EXPECT_EQ(copy->globalX(), 11);
    EXPECT_EQ(copy->previousGlobalX(), 10);
    EXPECT_EQ(copy->globalY(), 20);
    EXPECT_EQ(copy->phase(), "moved");
    EXPECT_EQ(copy->tapCount(), 2);
    EXPECT_EQ(copy->timestamp(), 1.5);
    EXPECT_EQ(copy->pressure(), 0.5);
    EXPECT_EQ(copy->width(), 3);
    EXPECT_EQ(copy->height(), 4);
    EXPECT_EQ(copy->target(), tree.icon.get());
    // Retargeting the original after cloning leaves the copy's chain built from icon, so each
    // touch owns its chain.
    touch->setTarget(tree.other.get());
    EXPECT_EQ(names(copy->bubbleChain()), (std::vector<std::string>{"icon", "button", "panel"}));

    // toString shows only id, global position and phase; an unset coordinate prints as NaN.
    EXPECT_EQ(touchAt(0, 10, 20, "began", nullptr)->toString(),
              "Touch 0: globalX=10, globalY=20, phase=began");
    EXPECT_EQ(make<Touch>(1)->toString(), "Touch 1: globalX=NaN, globalY=NaN, phase=hover");
}

TEST(TouchEvent, QueriesSelectTouchesByObjectPhaseAndId) {
    Tree tree;
    // Touch 2 is on icon (inside button and panel), touch 4 on other (inside panel only) and touch
    // 5 on button itself.
    TouchEvent event(TouchEvent::TOUCH, TouchList{touchAt(2, 0, 0, "began", tree.icon.get()),
                                                  touchAt(4, 0, 0, "ended", tree.other.get()),
                                                  touchAt(5, 0, 0, "hover", tree.button.get())});
    // getTouch matches a touch whose chain contains the object and returns the first in list
    // order: for panel, touches 2, 4 and 5 all qualify, and 2 comes first.
    EXPECT_EQ(event.getTouch(tree.panel.get())->id(), 2);
    EXPECT_EQ(event.getTouch(tree.button.get(), "hover")->id(), 5);
    // Touch 2 is under button and began, but the id filter asks for 3, so nothing matches.
    EXPECT_EQ(event.getTouch(tree.button.get(), "began", 3), nullptr);
    EXPECT_EQ(event.getTouch(tree.button.get(), "began", 2)->id(), 2);
    Ref<Sprite> outside = make<Sprite>();
    EXPECT_EQ(event.getTouch(outside.get()), nullptr);

    TouchList result{touchAt(9, 0, 0, "hover", nullptr)};
    // getTouches appends without clearing: touch 9 stays first and the three touches under panel
    // follow, giving four; passing {} as the phase selects every phase here.
    event.getTouches(tree.panel.get(), {}, result);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0]->id(), 9);
    EXPECT_EQ(event.getTouches(tree.panel.get(), "ended").size(), 1u);

    // other's only touch is in phase ended, and the test expects that not to count as interacting;
    // button has a began touch through icon and a hover touch of its own.
    EXPECT_FALSE(event.interactsWith(tree.other.get()));
    EXPECT_TRUE(event.interactsWith(tree.button.get()));
    EXPECT_FALSE(event.interactsWith(outside.get()));
    EXPECT_EQ(event.touches().size(), 3u);
}

TEST(TouchEvent, TimestampIsTheLatestAboveMinusOne) {
    struct Case {
        std::vector<double> times;
        double expected;
    };
    // Each time is compared against a best that starts at -1: NaN never wins, -3 stays below -1,
    // and from 0.5, NaN, 2.0, 1.0 the result is 2.0.
    for (const Case& c : {Case{{}, -1.0}, Case{{kNaN, kNaN}, -1.0}, Case{{-3, kNaN}, -1.0},
                          Case{{0.5, kNaN, 2.0, 1.0}, 2.0}}) {
        TouchList touches;
        for (double time : c.times)
            touches.push_back(touchAt(0, 0, 0, "began", nullptr, time));
        TouchEvent event(TouchEvent::TOUCH, touches);
        EXPECT_EQ(event.timestamp(), c.expected);
    }
}

// Records "<object> <target>" for every call of a "touch" listener.
struct Recorder {
    std::vector<std::string> log;
    // When set, the listener stops propagation right after logging at button.
    bool stopAtButton = false;

    void listen(DisplayObject* object) {
        object->addEventListener(TouchEvent::TOUCH, Listener(this, [this](TouchEvent* event) {
                                     // currentTarget is the object whose listener runs now and
                                     // target is the touch's target, so "button icon" means button
                                     // heard a touch aimed at icon.
                                     auto* current = static_cast<DisplayObject*>(event->currentTarget());
                                     log.push_back(current->name() + " " +
                                                   static_cast<DisplayObject*>(event->target())->name());
                                     if (stopAtButton && current->name() == "button")
                                         event->stopPropagation();
                                 }));
    }
};

TEST(TouchEvent, EachObjectHearsAPassOnceAlongTheChainsInOrder) {
    Tree tree;
    Recorder recorder;
    for (DisplayObject* object :
         std::vector<DisplayObject*>{tree.panel.get(), tree.button.get(), tree.icon.get(), tree.other.get()})
        recorder.listen(object);

    Ref<Touch> onIcon = touchAt(0, 0, 0, "began", tree.icon.get());
    Ref<Touch> alsoOnIcon = touchAt(1, 0, 0, "began", tree.icon.get());
    Ref<Touch> onOther = touchAt(2, 0, 0, "began", tree.other.get());
    Ref<TouchEvent> event = make<TouchEvent>(TouchEvent::TOUCH, TouchList{onIcon, alsoOnIcon, onOther});
    // Every touch dispatches the same event object along its own chain.
    for (const Ref<Touch>& touch : {onIcon, alsoOnIcon, onOther})
        touch->dispatchEvent(event.get());
    // Two touches share icon's chain and panel lies on both chains, yet each object logs once, so
    // an object this event already reached is not reached again.
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"icon icon", "button icon", "panel icon", "other other"}));
    // Once all dispatches are done the event's target is back to null.
    EXPECT_EQ(event->target(), nullptr);

    // A touch without target delivers nothing.
    recorder.log.clear();
    // The touch has no target and so an empty chain; dispatching over it calls no listener.
    make<Touch>(5)->dispatchEvent(make<TouchEvent>(TouchEvent::TOUCH, TouchList{}).get());
    EXPECT_TRUE(recorder.log.empty());

    // Without bubbling, only each chain's first object.
    Ref<TouchEvent> flat =
        make<TouchEvent>(TouchEvent::TOUCH, TouchList{onIcon, onOther}, false, false, false);
    onIcon->dispatchEvent(flat.get());
    onOther->dispatchEvent(flat.get());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"icon icon", "other other"}));

    // A stop ends this chain and, since the flag stays, the next one after its first listener.
    recorder.log.clear();
    recorder.stopAtButton = true;
    Ref<TouchEvent> stopped = make<TouchEvent>(TouchEvent::TOUCH, TouchList{onIcon, onOther});
    onIcon->dispatchEvent(stopped.get());
    onOther->dispatchEvent(stopped.get());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"icon icon", "button icon", "other other"}));
}

} // namespace
