/*
 * Exercises Sprite3D in several ways. It checks when the sprite counts as flat and the order in
 * which pivot, scale, rotations and position build its 3D matrix. It also covers rotation
 * wrapping, skew refusal, flattening when a 2D matrix is set, and the 3D mark passed to
 * descendants. Rendering is checked with a RenderSupport that records the 3D matrix each quad is
 * batched under, and hit testing is checked on a stage fixture along the camera's ray.
 */
#include "scene/Sprite3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "render/RenderSupport.h"
#include "scene/MathUtil.h"
#include "scene/MatrixUtil.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "tests/support/StageFixture.h"

namespace {

using engine::DisplayObject;
using engine::MatrixUtil;
using engine::Quad;
using engine::Sprite;
using engine::Sprite3D;
using platform::make;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Ref;
using platform::Vector3D;

constexpr double PI = 3.141592653589793;

// Where the 3D matrix of `sprite` takes a point of its space.
Vector3D place(Sprite3D& sprite, double x, double y, double z) {
    // Reads the 3D matrix through its effect on single points instead of comparing raw entries.
    return MatrixUtil::transformCoords3D(sprite.transformationMatrix3D(), x, y, z);
}

// The depth tolerance is 0.00001: a z below it still counts as flat, one at it does not, on either
// side of zero. scaleZ and rotation about z never make the sprite 3D on their own.
TEST(Sprite3D, IsFlatWhileItsDepthPropertiesStayNearZero) {
    const struct {
        const char* name;
        void (Sprite3D::*setter)(double);
        double value;
        bool flat;
    } cases[] = {
        {"nothing set", &Sprite3D::setScaleZ, 1, true},
        {"z under the tolerance", &Sprite3D::setZ, 0.000005, true},
        {"z at the tolerance", &Sprite3D::setZ, 0.00001, false},
        {"negative z at the tolerance", &Sprite3D::setZ, -0.00001, false},
        {"rotation about x", &Sprite3D::setRotationX, 0.1, false},
        {"rotation about y", &Sprite3D::setRotationY, -0.1, false},
        {"depth pivot", &Sprite3D::setPivotZ, 2, false},
        {"NaN z", &Sprite3D::setZ, std::nan(""), false},
        {"depth scale alone", &Sprite3D::setScaleZ, 3, true},
        {"rotation about z", &Sprite3D::setRotationZ, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = make<Sprite3D>();
        sprite->setX(10);
        (sprite.get()->*c.setter)(c.value);
        const Matrix& flat = sprite->transformationMatrix();
        // A flat sprite hands its whole transformation to 2D code, a 3D one the identity.
        EXPECT_EQ(flat.tx, c.flat ? 10.0 : 0.0);
        if (!std::isnan(c.value)) {
            // Entry 12 of the raw data holds the x translation, which the 3D matrix carries
            // whether flat or not; the NaN case is not checked here.
            EXPECT_EQ(sprite->transformationMatrix3D().rawData()[12], 10.0);
        }
        // is3D() is true for every Sprite3D, so it cannot tell flat from 3D.
        EXPECT_TRUE(sprite->is3D());
    }
}

TEST(Sprite3D, MatrixAppliesPivotScaleRotationsAndTranslationInOrder) {
    auto sprite = make<Sprite3D>();
    sprite->setPivotX(1);
    sprite->setPivotZ(2);
    sprite->setScaleX(2);
    sprite->setScaleZ(3);
    sprite->setRotationY(PI / 2);
    sprite->setX(100);
    sprite->setZ(50);
    // (2, 0, 0): pivot (1, 0, -2), scale (2, 0, -6), a quarter turn about y (-6 → x = -6,
    // x 2 → z = -2), then the translation.
    const Vector3D point = place(*sprite, 2, 0, 0);
    EXPECT_NEAR(point.x, 94, 1e-9);
    EXPECT_NEAR(point.y, 0, 1e-9);
    EXPECT_NEAR(point.z, 48, 1e-9);
    // A rotation about y makes the sprite 3D, so the 2D matrix is left as the identity.
    EXPECT_EQ(sprite->transformationMatrix(), Matrix());

    // The scale stays in the 3D matrix, zero replaced by the tolerance.
    sprite->setScaleX(0);
    sprite->setRotationY(0);
    sprite->setPivotX(0);
    sprite->setPivotZ(0);
    // Scale 0 is replaced by 0.00001, so x = 1 lands at 100.00001; z = 1 is scaled by 3 onto 50 +
    // 3 = 53.
    EXPECT_NEAR(place(*sprite, 1, 0, 0).x, 100.00001, 1e-12);
    EXPECT_NEAR(place(*sprite, 0, 0, 1).z, 53, 1e-12);
}

TEST(Sprite3D, RotationsAreNormalised) {
    auto sprite = make<Sprite3D>();
    // Rotations are wrapped into the range -π to π: 3π/2 reads back as -π/2 and -3π/2 as π/2.
    sprite->setRotationX(3 * PI / 2);
    EXPECT_NEAR(sprite->rotationX(), -PI / 2, 1e-12);
    sprite->setRotationY(-3 * PI / 2);
    EXPECT_NEAR(sprite->rotationY(), PI / 2, 1e-12);
    sprite->setRotationZ(3 * PI / 2);
    EXPECT_NEAR(sprite->rotation(), -PI / 2, 1e-12);
    // rotation() and rotationZ() report the same angle.
    EXPECT_NEAR(sprite->rotationZ(), -PI / 2, 1e-12);
}

TEST(Sprite3D, MatricesFollowEveryChange) {
    auto sprite = make<Sprite3D>();
    auto child = make<Quad>(40, 20);
    sprite->addChild(child);
    EXPECT_EQ(sprite->transformationMatrix().tx, 0.0);
    // The cases run in order on one sprite, each on top of the earlier ones, with the 40-wide quad
    // as content. Pivot 1 gives 5 - 1 = 4. Aligning right puts the pivot at 40, giving -35. Scale
    // 2 doubles that to 5 - 80 = -75. A width of 40 brings the scale back to 1 and the value back
    // to -35.
    const struct {
        const char* name;
        std::function<void()> change;
        double tx;
    } cases[] = {
        {"x", [&] { sprite->setX(5); }, 5},
        {"y leaves x", [&] { sprite->setY(7); }, 5},
        {"pivot", [&] { sprite->setPivotX(1); }, 4},
        {"aligned pivot", [&] { sprite->alignPivot("right", "top"); }, -35},
        {"scale", [&] { sprite->setScaleX(2); }, -75},
        {"width", [&] { sprite->setWidth(40); }, -35},
        {"matrix", [&] { sprite->setTransformationMatrix(Matrix(1, 0, 0, 1, 3, 4)); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NEAR(sprite->transformationMatrix().tx, c.tx, 1e-9);
        EXPECT_NEAR(sprite->transformationMatrix3D().rawData()[12], c.tx, 1e-9);
    }
}

TEST(Sprite3D, SkewingIsRefused) {
    auto sprite = make<Sprite3D>();
    for (auto setter : {&Sprite3D::setSkewX, &Sprite3D::setSkewY}) {
        try {
            (sprite.get()->*setter)(0.5);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), "3D objects do not support skewing");
        }
    }
    // The refused setters leave the skew at zero.
    EXPECT_EQ(sprite->skewX(), 0.0);
    EXPECT_EQ(sprite->skewY(), 0.0);
}

TEST(Sprite3D, SettingTheMatrixFlattensButKeepsTheDepthScale) {
    auto sprite = make<Sprite3D>();
    sprite->setRotationX(1);
    sprite->setRotationY(1);
    sprite->setZ(5);
    sprite->setPivotZ(6);
    sprite->setScaleZ(2);
    // A 2D matrix drops the rotations about x and y, the z and the depth pivot, but scaleZ 2
    // survives, so (0, 0, 1) still lands at z = 2.
    sprite->setTransformationMatrix(Matrix(2, 0, 0, 2, 10, 20));
    EXPECT_EQ(sprite->rotationX(), 0.0);
    EXPECT_EQ(sprite->rotationY(), 0.0);
    EXPECT_EQ(sprite->z(), 0.0);
    EXPECT_EQ(sprite->pivotZ(), 0.0);
    EXPECT_EQ(sprite->scaleZ(), 2.0);
    EXPECT_EQ(sprite->transformationMatrix(), Matrix(2, 0, 0, 2, 10, 20));
    EXPECT_NEAR(place(*sprite, 0, 0, 1).z, 2, 1e-12);
}

TEST(Sprite3D, MarksItsDescendantsButNotNestedSprite3Ds) {
    auto sprite = make<Sprite3D>();
    auto branch = make<Sprite>();
    auto leaf = make<Quad>(10, 10);
    auto nested = make<Sprite3D>();
    auto nestedLeaf = make<Quad>(10, 10);
    branch->addChild(leaf);
    branch->addChild(nested);
    nested->addChild(nestedLeaf);
    // The nested Sprite3D marks its own child before it is inside any other 3D sprite.
    EXPECT_TRUE(nestedLeaf->is3D());

    sprite->addChild(branch);
    EXPECT_TRUE(branch->is3D());
    EXPECT_TRUE(leaf->is3D());
    // Added later, deep down: marked too.
    auto late = make<Quad>(5, 5);
    branch->addChild(late);
    EXPECT_TRUE(late->is3D());

    // Removal clears the marks the outer sprite gave, but not those the nested Sprite3D gives
    // itself and its children.
    sprite->removeChild(branch);
    EXPECT_FALSE(branch->is3D());
    EXPECT_FALSE(leaf->is3D());
    EXPECT_FALSE(late->is3D());
    EXPECT_TRUE(nested->is3D());
    EXPECT_TRUE(nestedLeaf->is3D());
    EXPECT_TRUE(sprite->is3D());
}

// Notes the 3D model-view-projection matrix every quad was batched under.
class MatrixRecordingSupport : public engine::RenderSupport {
public:
    // One entry per batched quad in drawing order; nothing is actually drawn.
    std::vector<Matrix3D> batched;
    void batchQuad(Quad*, double, engine::Texture* = nullptr, const std::string& = {}) override {
        batched.push_back(mvpMatrix3D());
    }
};

TEST(Sprite3D, DrawsItsChildrenUnderItsOwn3DMatrix) {
    auto root = make<Sprite>();
    auto before = make<Quad>(10, 10);
    auto sprite = make<Sprite3D>();
    auto inside = make<Quad>(10, 10);
    auto after = make<Quad>(10, 10);
    root->addChild(before);
    root->addChild(sprite);
    sprite->addChild(inside);
    root->addChild(after);
    sprite->setX(30);

    MatrixRecordingSupport support;
    // The 2D model-view-projection matrix before rendering, widened to 3D; the quads outside the
    // sprite are expected under exactly this.
    const Matrix3D outside = MatrixUtil::convertTo3D(support.mvpMatrix());

    // Flat: all three under the 2D matrices.
    root->render(support, 1);
    ASSERT_EQ(support.batched.size(), 3u);
    EXPECT_EQ(support.batched[0], outside);
    // While the sprite is flat, its x = 30 is a plain 2D translation of the outer matrix.
    Matrix translated = support.mvpMatrix();
    MatrixUtil::prependTranslation(translated, 30, 0);
    EXPECT_EQ(support.batched[1], MatrixUtil::convertTo3D(translated));
    EXPECT_EQ(support.batched[2], outside);

    // In depth: the child through the perspective projection and the sprite's 3D matrix, and
    // the matrices restored after it.
    support.batched.clear();
    sprite->setZ(100);
    root->render(support, 1);
    ASSERT_EQ(support.batched.size(), 3u);
    Matrix3D expected = support.projectionMatrix3D();
    expected.prepend(sprite->transformationMatrix3D());
    const Vector3D got = MatrixUtil::transformCoords3D(support.batched[1], 5, 5, 0);
    const Vector3D want = MatrixUtil::transformCoords3D(expected, 5, 5, 0);
    // The results are compared after dividing by w, as projected positions within a tolerance, not
    // entry by entry.
    EXPECT_NEAR(got.x / got.w, want.x / want.w, 1e-9);
    EXPECT_NEAR(got.y / got.w, want.y / want.w, 1e-9);
    EXPECT_EQ(support.batched[2], outside);
    // Popping throws because the 3D matrix stack is empty again after the frame.
    EXPECT_THROW(support.popMatrix3D(), platform::IllegalOperationError);
}

class Sprite3DOnStage : public testing_support::StageFixture {};

TEST_F(Sprite3DOnStage, HitTestsAlongTheCamerasRay) {
    // A 100 × 100 quad whose sprite sits at the centre of the stage, one focal length deep:
    // everything in it appears half its size around the centre.
    auto sprite = make<Sprite3D>();
    auto quad = make<Quad>(100, 100);
    sprite->addChild(quad);
    stage->addChild(sprite);
    sprite->setX(160);
    sprite->setY(240);
    sprite->setZ(stage->focalLength());

    // A point d away from the centre maps to 2d inside the quad: 40 off gives 80, within the width
    // of 100; 60 off gives 120, outside it. A point left of the centre gives a negative local x.
    const struct {
        const char* name;
        Point point;
        bool hit;
    } cases[] = {
        {"centre", {161, 241}, true},
        {"40 points off appears 80 in", {200, 280}, true},
        {"60 points off appears 120 in", {220, 300}, false},
        {"left of the centre", {150, 250}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point local = c.point;
        EXPECT_EQ(sprite->hitTest(local), c.hit ? quad.get() : nullptr);
        // The caller's point stays as it was.
        EXPECT_EQ(local, c.point);
        // In a touch test through the stage, a miss falls back to the stage itself.
        EXPECT_EQ(stage->hitTest(c.point, true),
                  c.hit ? static_cast<DisplayObject*>(quad.get()) : stage.get());
    }

    // An untouchable sprite is skipped by touch tests only.
    sprite->setTouchable(false);
    EXPECT_EQ(sprite->hitTest(Point(200, 280), true), nullptr);
    EXPECT_EQ(sprite->hitTest(Point(200, 280), false), quad.get());

    // Flat again: the ordinary 2D test in its own space.
    sprite->setZ(0);
    sprite->setTouchable(true);
    // With z = 0 the point is taken as already in the sprite's space, where (90, 90) lies on the
    // quad.
    EXPECT_EQ(sprite->hitTest(Point(90, 90)), quad.get());

    // Off the stage there is no camera to cast from.
    sprite->setZ(1);
    sprite->removeFromParent();
    // With z = 1 the sprite is still 3D, and the result is null even for a point on the quad.
    EXPECT_EQ(sprite->hitTest(Point(0.5, 0.5)), nullptr);
}

TEST(Sprite3D, DepthPropertiesAreTweenable) {
    auto sprite = make<Sprite3D>();
    const platform::PropertyTable& table = sprite->properties();
    // The value 0.5 is inside the rotation range, so the wrapped rotations read back unchanged.
    for (const char* name : {"z", "pivotZ", "scaleZ", "rotationX", "rotationY", "rotationZ", "x"}) {
        SCOPED_TRACE(name);
        const platform::Property* property = table.find(name);
        ASSERT_NE(property, nullptr);
        property->set(*sprite, 0.5);
        EXPECT_EQ(property->get(*sprite), 0.5);
    }
}

} // namespace
