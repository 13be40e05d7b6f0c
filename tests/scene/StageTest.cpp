/*
 * Tests the Stage: its hit area, the transform setters it refuses, the camera derived from field
 * of view and projection offset, and enter-frame delivery. advanceTime() hands one ENTER_FRAME
 * event, carrying the passed time, to the registered objects. The frame tests check when
 * registrations made or removed during a delivery take effect, and how duplicate registrations
 * count.
 */
#include "scene/Stage.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "render/FragmentFilter.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Sprite.h"
#include "tests/support/StageFixture.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using platform::Point;
using platform::Vector3D;
using testing_support::StageFixture;
using testing_support::TestBox;

TEST(Stage, EveryPointOfTheAreaHitsAtLeastTheStage) {
    Ref<Stage> stage = make<Stage>(320, 480);
    struct Case {
        Point point;
        bool hit;
    };
    // Both edges count: (320, 480) is inside, while -1, 321 or 480.5 fall outside.
    for (Case c : {Case{{0, 0}, true}, Case{{320, 480}, true}, Case{{160, 1}, true}, Case{{-1, 0}, false},
                   Case{{321, 0}, false}, Case{{0, 480.5}, false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(stage->hitTest(c.point), c.hit ? stage.get() : nullptr);
    }

    Ref<TestBox> box = make<TestBox>(10, 10);
    stage->addChild(box);
    EXPECT_EQ(stage->hitTest(Point(5, 5), true), box.get());
    stage->setTouchable(false);
    // In a touch test an untouchable stage hits nothing, its children included; without touch
    // testing the box is still found.
    EXPECT_EQ(stage->hitTest(Point(5, 5), true), nullptr);
    EXPECT_EQ(stage->hitTest(Point(5, 5), false), box.get());
}

TEST(Stage, RefusedSetters) {
    Ref<Stage> stage = make<Stage>(320, 480);
    struct Case {
        void (*set)(Stage&);
        const char* message;
    };
    const Case cases[] = {
        {[](Stage& s) { s.setWidth(1); }, "Cannot set width of stage"},
        {[](Stage& s) { s.setHeight(1); }, "Cannot set height of stage"},
        {[](Stage& s) { s.setX(1); }, "Cannot set x-coordinate of stage"},
        {[](Stage& s) { s.setY(1); }, "Cannot set y-coordinate of stage"},
        {[](Stage& s) { s.setScaleX(2); }, "Cannot scale stage"},
        {[](Stage& s) { s.setScaleY(2); }, "Cannot scale stage"},
        {[](Stage& s) { s.setSkewX(1); }, "Cannot skew stage"},
        {[](Stage& s) { s.setSkewY(1); }, "Cannot skew stage"},
        {[](Stage& s) { s.setRotation(1); }, "Cannot rotate stage"},
        {[](Stage& s) { s.setFilter(nullptr); }, "Cannot add filter to stage. Add it to 'root' instead!"},
    };
    for (const Case& c : cases) {
        try {
            c.set(*stage);
            ADD_FAILURE() << c.message;
        } catch (const platform::IllegalOperationError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // Also through the property table, as a tween would.
    EXPECT_THROW(stage->properties().find("x")->set(*stage, 3), platform::IllegalOperationError);
    EXPECT_EQ(stage->transformationMatrix(), platform::Matrix());

    stage->setAlpha(0.5);
    stage->setPivotX(3);
    EXPECT_EQ(stage->alpha(), 0.5);
    // Alpha and pivot remain settable; a pivot of 3 shifts the matrix by -3.
    EXPECT_EQ(stage->transformationMatrix().tx, -3);
}

TEST(Stage, Camera) {
    Ref<Stage> stage = make<Stage>(320, 480);
    // The focal length is width / (2 · tan(fieldOfView / 2)), so the default field of view of 1
    // gives 320 / (2 · tan 0.5).
    double focal = 320 / (2 * std::tan(0.5));
    EXPECT_DOUBLE_EQ(stage->focalLength(), focal);
    stage->setFieldOfView(2);
    stage->setFocalLength(focal);
    // Setting the focal length recomputes the field of view, which returns to 1.
    EXPECT_DOUBLE_EQ(stage->fieldOfView(), 1.0);

    // projectionOffset() is writable in place. The camera sits at the stage centre (160, 240)
    // moved by the offset, at -focal in z, giving (170, 240, -focal).
    stage->projectionOffset().x = 10;
    const Vector3D& camera = stage->cameraPosition();
    // The same object is returned on each call.
    EXPECT_EQ(&camera, &stage->cameraPosition());
    EXPECT_DOUBLE_EQ(camera.x, 170);
    EXPECT_DOUBLE_EQ(camera.y, 240);
    EXPECT_DOUBLE_EQ(camera.z, -focal);

    stage->setProjectionOffset(Point(0, -20));
    EXPECT_DOUBLE_EQ(stage->cameraPosition().x, 160);
    EXPECT_DOUBLE_EQ(stage->cameraPosition().y, 220);

    // In a child's space.
    Ref<Sprite> child = make<Sprite>();
    child->setX(100);
    child->setScaleY(2);
    stage->addChild(child);
    Vector3D local = stage->getCameraPosition(child.get());
    // In the child's space x = 160 - 100 = 60 and y = 220 / 2 = 110; z is untouched.
    EXPECT_DOUBLE_EQ(local.x, 60);
    EXPECT_DOUBLE_EQ(local.y, 110);
    EXPECT_DOUBLE_EQ(local.z, -focal);

    try {
        stage->getCameraPosition(make<Sprite>().get());
        ADD_FAILURE();
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "Object not connected to target");
    }
}

using StageFrames = StageFixture;

TEST_F(StageFrames, EnterFrameDelivery) {
    Ref<TestBox> a = make<TestBox>(), b = make<TestBox>(), late = make<TestBox>();
    a->setName("a");
    b->setName("b");
    late->setName("late");
    stage->addChild(a);
    stage->addChild(b);
    std::vector<std::string> log;
    // "wrong target" is appended when the event's target is not the listening object, so the
    // expected logs also prove the target was set for each.
    auto recordFrames = [&](DisplayObject* object) {
        object->addEventListener(Event::ENTER_FRAME, Listener(&log, [&log, object](EnterFrameEvent* event) {
                                     log.push_back(object->name() + " " +
                                                   std::to_string(event->passedTime()) +
                                                   (event->target() == object ? "" : " wrong target"));
                                 }));
    };
    recordFrames(a.get());
    recordFrames(b.get());
    // The stage may listen too (it then holds itself in its list until it is disposed).
    int stageFrames = 0;
    stage->addEventListener(Event::ENTER_FRAME, Listener(&stageFrames, [&] { ++stageFrames; }));
    // Joins during a delivery: first heard of in the next frame. Leaves during one: still sent
    // this frame, with no listener left to hear it.
    a->addEventListener(Event::ENTER_FRAME, Listener(a.get(), [&] {
                            if (!late->parent()) {
                                stage->addChild(late);
                                recordFrames(late.get());
                            }
                            b->removeEventListeners();
                        }));

    stage->advanceTime(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"a 0.250000"}));
    log.clear();
    stage->advanceTime(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"a 0.500000", "late 0.500000"}));

    // Registered twice, sent twice; one removal takes out one registration.
    log.clear();
    // A second registration of late, so it receives the event twice.
    stage->addEnterFrameListener(late.get());
    stage->advanceTime(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1.000000", "late 1.000000", "late 1.000000"}));
    log.clear();
    stage->removeEnterFrameListener(late.get());
    stage->advanceTime(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1.000000", "late 1.000000"}));
    // The stage hears once per advanceTime() call, four in all.
    EXPECT_EQ(stageFrames, 4);
}

TEST_F(StageFrames, TheFrameEventKeepsTheFirstTargetThatListened) {
    Ref<TestBox> quiet = make<TestBox>(), first = make<TestBox>(), second = make<TestBox>();
    for (auto& box : {quiet, first, second})
        stage->addChild(box);
    // One listener is shared by first and second; quiet is registered for frames but has no
    // listener.
    Event* seen = nullptr;
    Listener keep(&seen, [&](Event* event) { seen = event; });
    first->addEventListener(Event::ENTER_FRAME, keep);
    second->addEventListener(Event::ENTER_FRAME, keep);
    stage->addEnterFrameListener(quiet.get());
    stage->advanceTime(0.1);
    ASSERT_NE(seen, nullptr);
    // After delivery the shared event still names first as its target, not second or quiet.
    EXPECT_EQ(seen->target(), first.get());

    // Another container's broadcast walks its own tree.
    Ref<Sprite> holder = make<Sprite>();
    Ref<TestBox> inside = make<TestBox>();
    holder->addChild(inside);
    int calls = 0;
    inside->addEventListener(Event::ENTER_FRAME, Listener(&calls, [&] { ++calls; }));
    // holder is not on the stage, yet its broadcast reaches its child exactly once.
    holder->broadcastEventWith(Event::ENTER_FRAME, 0.1);
    EXPECT_EQ(calls, 1);
}

} // namespace
