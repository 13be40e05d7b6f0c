/*
 * Extends the container with z, pivotZ, scaleZ, rotationX and rotationY. Every setter that affects
 * placement marks `mTransformationChanged`, and the matrix getters rebuild both the 3D and the 2D
 * matrix in `updateMatrices` on their next read. While z, pivotZ, rotationX and rotationY are all
 * within `E` of zero the sprite behaves like a plain container, with a 2D matrix derived from the
 * 3D one. Otherwise its 2D matrix is the identity, rendering pushes the 3D matrix onto the
 * support, and hit tests project through the camera. Listeners on added and removed events mark
 * the affected subtree as 3D or not, stopping at nested 3D sprites.
 */
#include "scene/Sprite3D.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Vector3D.h"
#include "render/RenderSupport.h"
#include "scene/Event.h"
#include "scene/Internal.h"
#include "scene/MathUtil.h"
#include "scene/MatrixUtil.h"
#include "scene/Stage.h"
#include "scene/Utils.h"

namespace engine {

namespace {

// How far from zero the 3D properties may be for the sprite to count as flat; also stands in
// for a zero scale, which would make the 3D matrix impossible to invert.
constexpr double E = 0.00001;

double nonZero(double scale) {
    // Example: a scaleX of 0 or NaN becomes 0.00001; any other value, negatives included, passes
    // unchanged.
    return scale == 0 || std::isnan(scale) ? E : scale;
}

} // namespace

Sprite3D::Sprite3D() {
    setIs3D(true, Internal());
    addEventListener(Event::ADDED, Listener::bind<&Sprite3D::onAddedChild>(this));
    addEventListener(Event::REMOVED, Listener::bind<&Sprite3D::onRemovedChild>(this));
}

Sprite3D::~Sprite3D() = default;

const platform::PropertyTable& Sprite3D::classProperties() {
    // Registers the six 3D properties by name on top of the DisplayObject table, each tied to its
    // getter and setter; the table is built once.
    static const platform::PropertyTable table =
        platform::PropertyTable(&DisplayObject::classProperties())
            .add<&Sprite3D::z, &Sprite3D::setZ>("z")
            .add<&Sprite3D::pivotZ, &Sprite3D::setPivotZ>("pivotZ")
            .add<&Sprite3D::scaleZ, &Sprite3D::setScaleZ>("scaleZ")
            .add<&Sprite3D::rotationX, &Sprite3D::setRotationX>("rotationX")
            .add<&Sprite3D::rotationY, &Sprite3D::setRotationY>("rotationY")
            .add<&Sprite3D::rotationZ, &Sprite3D::setRotationZ>("rotationZ");
    return table;
}

void Sprite3D::render(RenderSupport& support, double parentAlpha) {
    // When flat, the 2D matrix already carries the whole transformation, so the ordinary path
    // suffices.
    if (is2D()) {
        DisplayObjectContainer::render(support, parentAlpha);
        return;
    }
    // What was batched so far belongs to the old matrices; what is batched inside is drawn
    // before they come back.
    support.finishQuadBatch();
    support.pushMatrix3D();
    // The sprite's 3D transformation is applied to the copy pushed above, and the pop below
    // restores the previous state.
    support.transformMatrix3D(this);
    DisplayObjectContainer::render(support, parentAlpha);
    support.finishQuadBatch();
    support.popMatrix3D();
}

DisplayObject* Sprite3D::hitTest(const platform::Point& localPoint, bool forTouch) {
    if (is2D()) return DisplayObjectContainer::hitTest(localPoint, forTouch);
    // A touch test skips invisible or untouchable sprites, as the container's own test would.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    Stage* onStage = stage();
    // Without a stage there is no camera to project from.
    if (!onStage) return nullptr;

    platform::Matrix3D inverse;
    inverse.copyFrom(transformationMatrix3D());
    // `nonZero` keeps the scale factors from making this matrix singular.
    inverse.invert();

    platform::Vector3D camera;
    onStage->getCameraPosition(this, camera);
    // The 2D matrix of a sprite that is not flat is the identity, so the point handed down is
    // still in the parent's space: carry it into this sprite's 3D space first.
    platform::Vector3D point;
    MatrixUtil::transformCoords3D(inverse, localPoint.x, localPoint.y, 0, point);

    platform::Point onPlane;
    // The ray from the camera through the point meets this sprite's z = 0 plane, where its
    // children lie.
    MathUtil::intersectLineWithXYPlane(camera, point, onPlane);
    return DisplayObjectContainer::hitTest(onPlane, forTouch);
}

const platform::Matrix& Sprite3D::transformationMatrix() {
    // The cached matrices are rebuilt on demand.
    if (mTransformationChanged) updateMatrices();
    return mTransformationMatrix;
}

void Sprite3D::setTransformationMatrix(const platform::Matrix& matrix) {
    DisplayObjectContainer::setTransformationMatrix(matrix);
    // Dropping the 3D offsets makes the sprite flat, so the rebuilt 2D matrix follows the given
    // one.
    mRotationX = mRotationY = mPivotZ = mZ = 0;
    mTransformationChanged = true;
}

const platform::Matrix3D& Sprite3D::transformationMatrix3D() {
    if (mTransformationChanged) updateMatrices();
    return mTransformationMatrix3D;
}

// This and each transform setter below forward to the base and mark the cached matrices stale for
// the next read.
void Sprite3D::setX(double value) {
    DisplayObjectContainer::setX(value);
    mTransformationChanged = true;
}

void Sprite3D::setY(double value) {
    DisplayObjectContainer::setY(value);
    mTransformationChanged = true;
}

void Sprite3D::setPivotX(double value) {
    DisplayObjectContainer::setPivotX(value);
    mTransformationChanged = true;
}

void Sprite3D::setPivotY(double value) {
    DisplayObjectContainer::setPivotY(value);
    mTransformationChanged = true;
}

void Sprite3D::setScaleX(double value) {
    DisplayObjectContainer::setScaleX(value);
    mTransformationChanged = true;
}

void Sprite3D::setScaleY(double value) {
    DisplayObjectContainer::setScaleY(value);
    mTransformationChanged = true;
}

void Sprite3D::setRotation(double value) {
    DisplayObjectContainer::setRotation(value);
    mTransformationChanged = true;
}

void Sprite3D::setSkewX(double) {
    // The rebuilt matrices have no skew term, so skew is refused outright.
    throw platform::Error("3D objects do not support skewing");
}

void Sprite3D::setSkewY(double) {
    throw platform::Error("3D objects do not support skewing");
}

// The base writes the pivot without its setters; the matrices must still follow.
void Sprite3D::alignPivot(std::string_view hAlign, std::string_view vAlign) {
    DisplayObjectContainer::alignPivot(hAlign, vAlign);
    mTransformationChanged = true;
}

void Sprite3D::setZ(double value) {
    mZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setPivotZ(double value) {
    mPivotZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setScaleZ(double value) {
    mScaleZ = value;
    mTransformationChanged = true;
}

void Sprite3D::setRotationX(double value) {
    // rotationX and rotationY are stored in radians after normalising.
    mRotationX = MathUtil::normalizeAngle(value);
    mTransformationChanged = true;
}

void Sprite3D::setRotationY(double value) {
    mRotationY = MathUtil::normalizeAngle(value);
    mTransformationChanged = true;
}

void Sprite3D::onAddedChild(Event* event) {
    // A target that is not a display object gives null, which `recursivelySetIs3D` ignores.
    recursivelySetIs3D(dynamic_cast<DisplayObject*>(event->target()), true);
}

void Sprite3D::onRemovedChild(Event* event) {
    recursivelySetIs3D(dynamic_cast<DisplayObject*>(event->target()), false);
}

void Sprite3D::recursivelySetIs3D(DisplayObject* object, bool value) {
    // A nested Sprite3D is left alone, together with its subtree: it flags itself and its own
    // listeners mark its children.
    if (!object || dynamic_cast<Sprite3D*>(object)) return;
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(object)) {
        for (int i = 0; i < container->numChildren(); ++i)
            recursivelySetIs3D(container->getChildAt(i), value);
    }
    // Children are marked before the object itself.
    object->setIs3D(value, Internal());
}

void Sprite3D::updateMatrices() {
    // Cleared first, so the getters below do not rebuild again.
    mTransformationChanged = false;
    const double x = this->x();
    const double y = this->y();
    const double scaleX = this->scaleX();
    const double scaleY = this->scaleY();
    const double pivotX = this->pivotX();
    const double pivotY = this->pivotY();
    const double rotationZ = rotation();

    mTransformationMatrix3D.identity();
    if (scaleX != 1 || scaleY != 1 || mScaleZ != 1)
        mTransformationMatrix3D.appendScale(nonZero(scaleX), nonZero(scaleY), nonZero(mScaleZ));
    if (mRotationX != 0)
        mTransformationMatrix3D.appendRotation(rad2deg(mRotationX), platform::Vector3D::X_AXIS);
    if (mRotationY != 0)
        mTransformationMatrix3D.appendRotation(rad2deg(mRotationY), platform::Vector3D::Y_AXIS);
    if (rotationZ != 0)
        mTransformationMatrix3D.appendRotation(rad2deg(rotationZ), platform::Vector3D::Z_AXIS);
    if (x != 0 || y != 0 || mZ != 0) mTransformationMatrix3D.appendTranslation(x, y, mZ);
    if (pivotX != 0 || pivotY != 0 || mPivotZ != 0)
        mTransformationMatrix3D.prependTranslation(-pivotX, -pivotY, -mPivotZ);

    if (is2D())
        MatrixUtil::convertTo2D(mTransformationMatrix3D, mTransformationMatrix);
    else
        mTransformationMatrix.identity();
}

bool Sprite3D::is2D() const noexcept {
    // Bounds are exclusive: a z of 0.000005 still counts as flat. scaleZ and the Z rotation do not
    // affect the test.
    return mZ > -E && mZ < E && mRotationX > -E && mRotationX < E && mRotationY > -E && mRotationY < E &&
           mPivotZ > -E && mPivotZ < E;
}

} // namespace engine
