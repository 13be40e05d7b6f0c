/*
 * Tests DisplayObject with TestBox and Sprite nodes: how its 2D matrix is built from x, y, pivot,
 * scale, skew and rotation and decomposed back, setter normalisation and clamping, transforms
 * between any two nodes of a tree, base, root and stage lookup, bounds, sizing and hit tests,
 * pivot alignment, the named property table, the hand cursor, filter release, stage-only events,
 * enter-frame membership and 3D points. Matrix helpers compare entry by entry within a tolerance,
 * and product chains matrices in child-to-parent order.
 */
#include "scene/DisplayObject.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Mouse.h"
#include "render/Engine.h"
#include "render/FragmentFilter.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Internal.h"
#include "scene/MathUtil.h"
#include "scene/MatrixUtil.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/TouchEvent.h"
#include "tests/support/Numbers.h"
#include "tests/support/StageFixture.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;
using testing_support::StageFixture;
using testing_support::TestBox;

using testing_support::kPi;

// Compares all six entries with one tolerance, since trigonometry leaves rounding error even in
// exact-looking cases.
void expectNear(const Matrix& actual, const Matrix& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, tolerance);
    EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

void expectNear(const Point& actual, const Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Returns first followed by then, taken by value so the caller's matrix is untouched; product(c,
// b) of two node matrices maps c's space into b's parent.
Matrix product(Matrix first, const Matrix& then) {
    first.concat(then);
    return first;
}

TEST(DisplayObject, MatrixFromProperties) {
    Ref<TestBox> box = make<TestBox>();
    box->setPivotX(10);
    box->setPivotY(20);
    box->setScaleX(2);
    box->setScaleY(3);
    box->setX(100);
    box->setY(100);
    // tx = x - scaleX × pivotX = 100 - 20 = 80 and ty = 100 - 3 × 20 = 40.
    EXPECT_EQ(box->transformationMatrix(), Matrix(2, 0, 0, 3, 80, 40));

    // A quarter turn gives a = 0, b = 2, c = -3, d = 0; the pivot (10, 20) maps to (-60, 20), so
    // tx = 100 + 60 = 160 and ty = 100 - 20 = 80.
    box->setRotation(kPi / 2);
    expectNear(box->transformationMatrix(), Matrix(0, 2, -3, 0, 160, 80));

    // Equal skews make the same rotation as `rotation` does.
    Ref<TestBox> skewed = make<TestBox>();
    skewed->setScaleX(2);
    skewed->setScaleY(3);
    skewed->setSkewX(kPi / 2);
    skewed->setSkewY(kPi / 2);
    skewed->setX(100);
    skewed->setY(100);
    skewed->setPivotX(10);
    skewed->setPivotY(20);
    expectNear(skewed->transformationMatrix(), box->transformationMatrix());
}

TEST(DisplayObject, ThePivotLandsOnThePositionWhateverTheTransformation) {
    // A fixed seed keeps the 200 cases the same on every run; rotation is set in two of three and
    // skew in every other, to mix the combinations.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-5, 5);
    for (int i = 0; i < 200; ++i) {
        Ref<TestBox> box = make<TestBox>();
        box->setX(any(random));
        box->setY(any(random));
        box->setPivotX(any(random));
        box->setPivotY(any(random));
        box->setScaleX(any(random));
        box->setScaleY(any(random));
        if (i % 3 != 0) box->setRotation(any(random));
        if (i % 2 == 0) {
            box->setSkewX(any(random));
            box->setSkewY(any(random));
        }
        // Whatever the transformation, the local pivot must land on (x, y) in the parent.
        Point pivot = box->transformationMatrix().transformPoint({box->pivotX(), box->pivotY()});
        expectNear(pivot, Point(box->x(), box->y()), 1e-9);
    }
}

TEST(DisplayObject, SettersNormaliseAndClamp) {
    Ref<TestBox> box = make<TestBox>();
    // Angles are wrapped by whole turns: 3π/2 becomes -π/2 and -3π/2 becomes π/2.
    box->setRotation(3 * kPi / 2);
    EXPECT_NEAR(box->rotation(), -kPi / 2, 1e-15);
    box->setSkewX(-3 * kPi / 2);
    EXPECT_NEAR(box->skewX(), kPi / 2, 1e-15);

    struct Case {
        double written;
        double stored;
    };
    // Alpha is clamped to [0, 1]; NaN passes the clamp unchanged.
    for (Case c : {Case{1.5, 1}, Case{-0.2, 0}, Case{0.25, 0.25}}) {
        box->setAlpha(c.written);
        EXPECT_EQ(box->alpha(), c.stored);
    }
    box->setAlpha(std::nan(""));
    EXPECT_TRUE(std::isnan(box->alpha()));

    // A NaN differs from everything: each write marks the matrix for a rebuild.
    box->setX(std::nan(""));
    EXPECT_TRUE(std::isnan(box->transformationMatrix().tx));
    // Setting the matrix stores x = 7 again, so rewriting that same value leaves tx at 7.
    box->setTransformationMatrix(Matrix(1, 0, 0, 1, 7, 0));
    box->setX(box->x());
    EXPECT_EQ(box->transformationMatrix().tx, 7);
}

TEST(DisplayObject, MatrixDecomposition) {
    struct Case {
        const char* name;
        Matrix matrix;
        double x, y, scaleX, scaleY, skewX, skewY, rotation;
    };
    // In the skew case, c = 0.5 and d = 1 give scaleY √(0.5² + 1²) = √1.25 and skewX atan(-0.5). A
    // pure quarter turn comes back as rotation π/2 with zero skews, and the all-zero matrix gives
    // zero scales and angles.
    const Case cases[] = {
        {"rotation", Matrix(0, 1, -1, 0, 5, 6), 5, 6, 1, 1, 0, 0, kPi / 2},
        {"scale", Matrix(2, 0, 0, 3, 7, 8), 7, 8, 2, 3, 0, 0, 0},
        {"flip", Matrix(-1, 0, 0, 1, 0, 0), 0, 0, -1, 1, 0, -0.0, 0},
        {"skew", Matrix(1, 0, 0.5, 1, 0, 0), 0, 0, 1, std::sqrt(1.25), std::atan(-0.5), 0, 0},
        {"singular", Matrix(0, 0, 0, 0, 1, 2), 1, 2, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<TestBox> box = make<TestBox>();
        box->setPivotX(3);
        // Setting the matrix zeroes the pivot, here 3, and takes x and y from tx and ty.
        box->setTransformationMatrix(c.matrix);
        EXPECT_EQ(box->transformationMatrix(), c.matrix);
        EXPECT_EQ(box->pivotX(), 0);
        EXPECT_EQ(box->x(), c.x);
        EXPECT_EQ(box->y(), c.y);
        EXPECT_NEAR(box->scaleX(), c.scaleX, 1e-12);
        EXPECT_NEAR(box->scaleY(), c.scaleY, 1e-12);
        EXPECT_NEAR(box->skewX(), c.skewX, 1e-12);
        EXPECT_NEAR(box->skewY(), c.skewY, 1e-12);
        EXPECT_NEAR(box->rotation(), c.rotation, 1e-12);

        // Rebuilt from the decomposed properties, the matrix comes back.
        box->setX(box->x() + 1);
        box->setX(box->x() - 1);
        expectNear(box->transformationMatrix(), c.matrix, 1e-12);
    }
}

TEST(DisplayObject, TransformationMatrixAcrossTheTree) {
    // stage ─ a ─ b ─ c
    //       └ d ─ e
    Ref<Stage> stage = make<Stage>(100, 100);
    Ref<Sprite> a = make<Sprite>(), b = make<Sprite>(), d = make<Sprite>();
    Ref<TestBox> c = make<TestBox>(), e = make<TestBox>();
    stage->addChild(a);
    a->addChild(b);
    b->addChild(c);
    stage->addChild(d);
    d->addChild(e);
    a->setX(10);
    a->setRotation(0.3);
    b->setScaleX(2);
    b->setY(-4);
    c->setSkewX(0.2);
    c->setPivotX(1);
    d->setScaleY(0.5);
    d->setX(3);
    e->setRotation(-1.1);
    e->setY(9);

    // getTransformationMatrix maps from this node's space into the target's: the identity for
    // itself, its own matrix for its parent and the inverse for its child.
    EXPECT_EQ(c->getTransformationMatrix(c.get()), Matrix());
    EXPECT_EQ(c->getTransformationMatrix(b.get()), c->transformationMatrix());
    Matrix inverse = c->transformationMatrix();
    inverse.invert();
    EXPECT_EQ(b->getTransformationMatrix(c.get()), inverse);

    // c to the stage passes through c, b and a; the stage's own matrix is not included.
    Matrix cToStage =
        product(product(c->transformationMatrix(), b->transformationMatrix()), a->transformationMatrix());
    expectNear(c->getTransformationMatrix(stage.get()), cToStage);
    // None: the space the base is placed in, the base's own matrix included.
    stage->setPivotX(5);
    expectNear(c->getTransformationMatrix(nullptr), product(cToStage, stage->transformationMatrix()));

    Matrix eToStage = product(e->transformationMatrix(), d->transformationMatrix());
    Matrix stageToE = eToStage;
    stageToE.invert();
    // Between branches the path goes up to the common parent and down through the inverse of e's
    // chain, and the two directions multiply to the identity.
    expectNear(c->getTransformationMatrix(e.get()), product(cToStage, stageToE));
    expectNear(product(c->getTransformationMatrix(e.get()), e->getTransformationMatrix(c.get())), Matrix());
    expectNear(c->getTransformationMatrix(a.get()),
               product(c->transformationMatrix(), b->transformationMatrix()));

    // A result object is reset before it is filled, and is what comes back.
    Matrix result(9, 9, 9, 9, 9, 9);
    // The optional result is overwritten, not combined with, and returned by reference.
    EXPECT_EQ(&c->getTransformationMatrix(c.get(), result), &result);
    EXPECT_EQ(result, Matrix());

    Point global = c->localToGlobal(Point(3, 4));
    // Global means the stage's own space, so the stage pivot of 5 set above does not shift the
    // result.
    expectNear(global, MatrixUtil::transformPoint(product(cToStage, Matrix()), Point(3, 4)));
    expectNear(c->globalToLocal(global), Point(3, 4));

    Ref<Sprite> stranger = make<Sprite>();
    // Nodes with no common ancestor throw in either direction.
    for (auto [from, to] :
         {std::pair<DisplayObject*, DisplayObject*>(stranger.get(), c.get()), {c.get(), stranger.get()}}) {
        try {
            from->getTransformationMatrix(to);
            ADD_FAILURE();
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), "Object not connected to target");
        }
    }
    EXPECT_EQ(DisplayObject::findCommonParent(c.get(), e.get()), stage.get());
    // An ancestor of the other node is itself the common parent.
    EXPECT_EQ(DisplayObject::findCommonParent(c.get(), a.get()), a.get());
}

TEST(DisplayObject, BaseRootAndStage) {
    Ref<Stage> stage = make<Stage>(100, 100);
    Ref<Sprite> top = make<Sprite>();
    Ref<TestBox> leaf = make<TestBox>();
    top->addChild(leaf);
    // Off the stage, base is the topmost ancestor, or the node itself, and root and stage are
    // null.
    EXPECT_EQ(leaf->base(), top.get());
    EXPECT_EQ(leaf->root(), nullptr);
    EXPECT_EQ(leaf->stage(), nullptr);
    EXPECT_EQ(top->base(), top.get());

    stage->addChild(top);
    EXPECT_EQ(leaf->base(), stage.get());
    // On the stage, base is the stage, root is the stage's child on the path, and the stage is its
    // own stage but has no root.
    EXPECT_EQ(leaf->root(), top.get());
    EXPECT_EQ(top->root(), top.get());
    EXPECT_EQ(leaf->stage(), stage.get());
    EXPECT_EQ(stage->root(), nullptr);
    EXPECT_EQ(stage->stage(), stage.get());
}

TEST(DisplayObject, BoundsSizeAndHitTest) {
    Ref<Sprite> parent = make<Sprite>();
    Ref<TestBox> box = make<TestBox>(10, 20);
    parent->addChild(box);
    box->setX(5);
    box->setScaleX(2);
    // Bounds are in the parent's space: x 5 and width 10 × 2 = 20.
    EXPECT_EQ(box->bounds(), Rectangle(5, 0, 20, 20));
    EXPECT_EQ(box->width(), 20);

    // Width and height are set through scale: 40 / 10 = 4 and 10 / 20 = 0.5.
    box->setWidth(40);
    EXPECT_EQ(box->scaleX(), 4);
    box->setHeight(10);
    EXPECT_EQ(box->scaleY(), 0.5);

    Ref<TestBox> flat = make<TestBox>(0, 10);
    flat->setScaleX(3);
    // With a zero width no scale can reach 50, and scaleX ends at 1 instead of staying 3.
    flat->setWidth(50);
    EXPECT_EQ(flat->scaleX(), 1);

    // Local space: the box covers [0, 10) × [0, 20).
    EXPECT_EQ(box->hitTest(Point(0, 0)), box.get());
    EXPECT_EQ(box->hitTest(Point(10, 5)), nullptr);
    box->setVisible(false);
    // A touch test skips invisible and untouchable objects; a plain one ignores visibility.
    EXPECT_EQ(box->hitTest(Point(1, 1), true), nullptr);
    EXPECT_EQ(box->hitTest(Point(1, 1), false), box.get());
    box->setVisible(true);
    box->setTouchable(false);
    EXPECT_EQ(box->hitTest(Point(1, 1), true), nullptr);
}

TEST(DisplayObject, AlignPivot) {
    Ref<Sprite> sprite = make<Sprite>();
    Ref<TestBox> box = make<TestBox>(40, 60);
    box->setX(-10);
    box->setY(-20);
    sprite->addChild(box);

    // Own-space bounds are (-10, -20, 40, 60), so the centre is (-10 + 20, -20 + 30) = (10, 10).
    sprite->alignPivot();
    EXPECT_EQ(sprite->pivotX(), 10);
    EXPECT_EQ(sprite->pivotY(), 10);
    // Right and top give (-10 + 40, -20), and tx becomes 0 - 30.
    sprite->alignPivot("right", "top");
    EXPECT_EQ(sprite->pivotX(), 30);
    EXPECT_EQ(sprite->pivotY(), -20);
    EXPECT_EQ(sprite->transformationMatrix().tx, -30);

    try {
        sprite->alignPivot("middle", "top");
        ADD_FAILURE();
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "Invalid horizontal alignment: middle");
    }
    try {
        // Names are case-sensitive, so "Center" is rejected.
        sprite->alignPivot("left", "Center");
        ADD_FAILURE();
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "Invalid vertical alignment: Center");
    }
    // The failed call still set pivotX for "left", -10: the horizontal part takes effect before
    // the vertical name is checked.
    EXPECT_EQ(sprite->pivotX(), -10);
}

TEST(DisplayObject, NumericPropertiesByName) {
    Ref<TestBox> box = make<TestBox>(10, 10);
    const platform::PropertyTable& table = box->properties();
    for (const char* name : {"x", "y", "pivotX", "pivotY", "scaleX", "scaleY", "skewX", "skewY", "rotation",
                             "alpha", "width", "height"})
        EXPECT_NE(table.find(name), nullptr) << name;
    // Only numeric properties are listed; visible is not.
    EXPECT_EQ(table.find("visible"), nullptr);

    table.find("x")->set(*box, 12.5);
    EXPECT_EQ(box->x(), 12.5);
    // Set by name, width goes through the scale, 30 / 10 = 3, and alpha is clamped as by its
    // setter.
    table.find("width")->set(*box, 30);
    EXPECT_EQ(box->scaleX(), 3);
    EXPECT_EQ(table.find("width")->get(*box), 30);
    table.find("alpha")->set(*box, 3);
    EXPECT_EQ(box->alpha(), 1);
}

TEST(DisplayObject, HandCursorListensForTouchesWhileSet) {
    Ref<TestBox> box = make<TestBox>();
    // Set twice and cleared once, it leaves no touch listener behind.
    box->setUseHandCursor(true);
    box->setUseHandCursor(true);
    EXPECT_TRUE(box->hasEventListener("touch"));
    box->setUseHandCursor(false);
    EXPECT_FALSE(box->hasEventListener("touch"));
    EXPECT_FALSE(box->useHandCursor());
}

// A node with a touch handler of the same name as the hand cursor's, as the screens have.
class TouchHandlingBox : public TestBox {
public:
    int ownTouches = 0;
    void onTouch(TouchEvent*) { ++ownTouches; }
};

TEST(DisplayObject, ASubclassTouchHandlerOfTheSameNameIsAMethodOfItsOwn) {
    Ref<TouchHandlingBox> box = make<TouchHandlingBox>();
    box->setUseHandCursor(true);
    platform::Mouse::setCursor("button");
    // Even with an empty touch list, the hand cursor's handler resets the cursor to auto.
    box->dispatchEvent(make<TouchEvent>(TouchEvent::TOUCH, TouchList{}).get());
    // The hand cursor's handler ran, the subclass's did not.
    EXPECT_EQ(platform::Mouse::cursor(), "auto");
    EXPECT_EQ(box->ownTouches, 0);

    // Registered as well, each runs once.
    box->addEventListener(TouchEvent::TOUCH, Listener::bind<&TouchHandlingBox::onTouch>(box.get()));
    platform::Mouse::setCursor("button");
    box->dispatchEvent(make<TouchEvent>(TouchEvent::TOUCH, TouchList{}).get());
    EXPECT_EQ(platform::Mouse::cursor(), "auto");
    EXPECT_EQ(box->ownTouches, 1);
}

class CountingFilter : public FragmentFilter {
public:
    int releases = 0;
    void render(DisplayObject*, RenderSupport&, double) override {}

protected:
    // Counts releases so a test can see how often disposal reaches the filter.
    void disposeResources() override { ++releases; }
};

TEST(DisplayObject, AFilterIsReleasedOnceHoweverOftenItsObjectIsDisposed) {
    Ref<CountingFilter> filter = make<CountingFilter>();
    Ref<TestBox> box = make<TestBox>();
    box->setFilter(filter);
    box->dispose();
    box->dispose();
    // A second dispose does not release the filter again, and the object keeps pointing at the
    // disposed filter.
    EXPECT_EQ(filter->releases, 1);
    EXPECT_TRUE(filter->isDisposed());
    EXPECT_EQ(box->filter(), filter.get());

    // Replacing a filter leaves the previous one alone.
    Ref<CountingFilter> next = make<CountingFilter>();
    // setFilter neither disposes nor releases the filter it replaces.
    box->setFilter(next);
    EXPECT_EQ(filter->releases, 1);
    box->dispose();
    EXPECT_EQ(next->releases, 1);
}

TEST(DisplayObject, RemovedFromStageReachesOnlyObjectsOnAStage) {
    Ref<TestBox> box = make<TestBox>();
    int calls = 0;
    box->addEventListener(Event::REMOVED_FROM_STAGE, Listener(&calls, [&] { ++calls; }));
    // Dispatched on an object off any stage, this event reaches no listener; on the stage it does.
    box->dispatchEventWith(Event::REMOVED_FROM_STAGE);
    EXPECT_EQ(calls, 0);

    Ref<Stage> stage = make<Stage>(10, 10);
    stage->addChild(box);
    box->dispatchEventWith(Event::REMOVED_FROM_STAGE);
    EXPECT_EQ(calls, 1);
}

using EnterFrame = StageFixture;

TEST_F(EnterFrame, MembershipFollowsListenersAndTheStage) {
    Ref<Sprite> holder = make<Sprite>();
    Ref<TestBox> box = make<TestBox>();
    holder->addChild(box);
    int frames = 0;
    int key1 = 0, key2 = 0;
    Listener first(&key1, [&] { ++frames; });
    Listener second(&key2, [&] { frames += 100; });

    box->addEventListener(Event::ENTER_FRAME, first);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 0) << "off the stage";

    stage->addChild(holder);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 1) << "joined with its parent";

    box->addEventListener(Event::ENTER_FRAME, second);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 102) << "entered once, however many listeners";

    box->removeEventListener(Event::ENTER_FRAME, first);
    box->removeEventListener(Event::ENTER_FRAME, second);
    box->addEventListener(Event::ENTER_FRAME, first);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 103) << "out with the last listener, in again with the next";

    holder->removeFromParent();
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 103) << "left with its parent";

    stage->addChild(holder);
    // Disposal drops the listener, so the box stops entering frames while still on the stage.
    box->dispose();
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 103) << "disposed";

    // Listening for other types leaves the list alone.
    box->addEventListener(Event::ENTER_FRAME, first);
    box->removeEventListeners("touch");
    stage->advanceTime(0.1);
    // The touch removal left enter-frame listening in place, so frames rose by one; removing the
    // enter-frame type stops it.
    EXPECT_EQ(frames, 104);
    box->removeEventListeners(Event::ENTER_FRAME);
    stage->advanceTime(0.1);
    EXPECT_EQ(frames, 104);
}

TEST(DisplayObject, EnterFrameListenersWithoutAnEngine) {
    // The whole test runs with no current engine; ASSERT stops it early if one is set.
    ASSERT_EQ(Engine::current(), nullptr);
    Ref<Stage> stage = make<Stage>(10, 10);
    Ref<TestBox> box = make<TestBox>();
    stage->addChild(box);
    int key = 0;
    Listener listener(&key, [] {});
    // No engine, no stage to register with: nothing happens, nothing fails.
    box->addEventListener(Event::ENTER_FRAME, listener);
    box->removeFromParent();
    stage->addChild(box);
    box->removeEventListener(Event::ENTER_FRAME, listener);
    box->addEventListener(Event::ENTER_FRAME, listener);
    box->dispose();
    EXPECT_FALSE(box->hasEventListener(Event::ENTER_FRAME));
}

// A node turned about the y axis, as inside a 3D container.
class TiltedBox : public TestBox {
public:
    // Rebuilt on each call from a fixed rotation about y, then about x, then a translation, so the
    // node sits tilted in 3D.
    const Matrix3D& transformationMatrix3D() override {
        mTilt.identity();
        mTilt.appendRotation(35, Vector3D::Y_AXIS);
        mTilt.appendRotation(-20, Vector3D::X_AXIS);
        mTilt.appendTranslation(60, 40, 25);
        return mTilt;
    }

private:
    Matrix3D mTilt;
};

TEST(DisplayObject, ThreeDimensionalPointsSurviveTheRoundTrip) {
    Ref<Stage> stage = make<Stage>(320, 480);
    Ref<Sprite> holder = make<Sprite>();
    Ref<TiltedBox> tilted = make<TiltedBox>();
    stage->addChild(holder);
    holder->setX(15);
    holder->setScaleX(1.5);
    holder->addChild(tilted);
    // Marks the node as 3D, so the conversions below are checked against its 3D chain to the
    // stage.
    tilted->setIs3D(true, Internal());

    for (Point local : {Point(0, 0), Point(12, -7), Point(-30, 44)}) {
        Point global = tilted->localToGlobal(local);
        // The stage's camera sees the point where it projects it...
        Vector3D inStage = MatrixUtil::transformPoint3D(tilted->getTransformationMatrix3D(stage.get()),
                                                        Vector3D(local.x, local.y, 0));
        // The global point is where the line from the stage's camera through the node's point in
        // stage space meets the z = 0 plane.
        expectNear(global, MathUtil::intersectLineWithXYPlane(stage->cameraPosition(), inStage), 1e-9);
        // ...and the way back runs along the same line, in the object's own space.
        expectNear(tilted->globalToLocal(global), local, 1e-9);
    }

    Ref<TiltedBox> detached = make<TiltedBox>();
    detached->setIs3D(true, Internal());
    // Each pass tries one conversion, and all three must throw, as the node is not connected to
    // any stage.
    for (int operation = 0; operation < 3; ++operation) {
        try {
            if (operation == 0) detached->localToGlobal(Point());
            if (operation == 1) detached->globalToLocal(Point());
            if (operation == 2) detached->globalToLocal3D(Point());
            ADD_FAILURE();
        } catch (const platform::IllegalOperationError& error) {
            EXPECT_EQ(error.message(), "Object not connected to stage");
        }
    }
}

} // namespace
