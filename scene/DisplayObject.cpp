/*
 * Implements the node of the display tree. Each node keeps its position, pivot, scale, skew,
 * rotation and alpha, a parent pointer, and a 2D transformation matrix that is rebuilt lazily from
 * those fields after a setter marks the orientation changed. Coordinate conversion walks parent
 * pointers, concatenating each node's matrix up to the target space or a common ancestor and
 * inverting the target's side. The 3D conversions do the same with 3D matrices, then cut the line
 * from the stage camera with the z = 0 plane. Enter-frame listeners are registered with the
 * current engine's stage while the node is on stage, following the added and removed events.
 */
#include "scene/DisplayObject.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Mouse.h"
#include "render/Engine.h"
#include "render/FragmentFilter.h"
#include "scene/DisplayObjectContainer.h"
#include "scene/Internal.h"
#include "scene/MathUtil.h"
#include "scene/MatrixUtil.h"
#include "scene/Stage.h"
#include "scene/TouchEvent.h"

namespace engine {

using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;

namespace {

// Shared by the add and the remove in setUseHandCursor, which must name the same type for the
// removal to match.
const std::string kTouch = "touch";
// π/4 in radians. setTransformationMatrix switches formulas at this skew so that its divisor, a
// cosine or a sine, stays at least about 0.707 in size.
constexpr double kQuarterPi = 0.7853981633974483;

// Stores a changed value and tells so; a NaN differs from everything, so writing one always
// counts as a change.
bool storeChanged(double& field, double value) {
    // Returning false on an equal value lets the setters skip marking the matrix stale, so writing
    // the current x again costs no rebuild.
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() = default;

const platform::PropertyTable& DisplayObject::classProperties() {
    // Built on the first call and chained to the base class table. Each of the twelve entries
    // pairs a getter and a setter under the given name.
    static const platform::PropertyTable table =
        platform::PropertyTable(&platform::Object::classProperties())
            .add<&DisplayObject::x, &DisplayObject::setX>("x")
            .add<&DisplayObject::y, &DisplayObject::setY>("y")
            .add<&DisplayObject::pivotX, &DisplayObject::setPivotX>("pivotX")
            .add<&DisplayObject::pivotY, &DisplayObject::setPivotY>("pivotY")
            .add<&DisplayObject::scaleX, &DisplayObject::setScaleX>("scaleX")
            .add<&DisplayObject::scaleY, &DisplayObject::setScaleY>("scaleY")
            .add<&DisplayObject::skewX, &DisplayObject::setSkewX>("skewX")
            .add<&DisplayObject::skewY, &DisplayObject::setSkewY>("skewY")
            .add<&DisplayObject::rotation, &DisplayObject::setRotation>("rotation")
            .add<&DisplayObject::alpha, &DisplayObject::setAlpha>("alpha")
            .add<&DisplayObject::width, &DisplayObject::setWidth>("width")
            .add<&DisplayObject::height, &DisplayObject::setHeight>("height");
    return table;
}

EventDispatcher* DisplayObject::eventParent() const noexcept {
    // The event parent is the display parent, and it is null at the top of the tree.
    return mParent;
}

// Events ------------------------------------------------------------------------------------

void DisplayObject::addEventListener(const std::string& type, const Listener& listener) {
    // Only the first enter-frame listener hooks the stage events. The check runs before the base
    // add, so it still sees the state without the new listener, and later listeners skip it. The
    // node is therefore registered with the stage once, however many listeners it has.
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        addEventListener(Event::ADDED_TO_STAGE,
                         Listener::bind<&DisplayObject::addEnterFrameListenerToStage>(this));
        addEventListener(Event::REMOVED_FROM_STAGE,
                         Listener::bind<&DisplayObject::removeEnterFrameListenerFromStage>(this));
        // A node already on stage will not receive ADDED_TO_STAGE for this, so the registration
        // happens now.
        if (stage()) addEnterFrameListenerToStage();
    }
    EventDispatcher::addEventListener(type, listener);
}

void DisplayObject::removeEventListener(const std::string& type, const Listener& listener) {
    // The base removal comes first so that hasEventListener tells whether any enter-frame listener
    // remains. Only when the last one is gone are the stage hooks and the stage registration
    // undone.
    EventDispatcher::removeEventListener(type, listener);
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        removeEventListener(Event::ADDED_TO_STAGE,
                            Listener::bind<&DisplayObject::addEnterFrameListenerToStage>(this));
        removeEventListener(Event::REMOVED_FROM_STAGE,
                            Listener::bind<&DisplayObject::removeEnterFrameListenerFromStage>(this));
        removeEnterFrameListenerFromStage();
    }
}

void DisplayObject::removeEventListeners(std::string_view type) {
    // An empty type means every type. The hooks are undone before the base clears the listeners,
    // while hasEventListener can still report enter-frame listeners.
    if ((type.empty() || type == Event::ENTER_FRAME) && hasEventListener(Event::ENTER_FRAME)) {
        removeEventListener(Event::ADDED_TO_STAGE,
                            Listener::bind<&DisplayObject::addEnterFrameListenerToStage>(this));
        removeEventListener(Event::REMOVED_FROM_STAGE,
                            Listener::bind<&DisplayObject::removeEnterFrameListenerFromStage>(this));
        removeEnterFrameListenerFromStage();
    }
    EventDispatcher::removeEventListeners(type);
}

void DisplayObject::dispatchEvent(Event* event) {
    // REMOVED_FROM_STAGE is dropped when the node has no stage, so listeners hear it only while
    // the node is still connected to one.
    if (event && event->type() == Event::REMOVED_FROM_STAGE && !stage()) return;
    EventDispatcher::dispatchEvent(event);
}

// The registration follows the current engine's stage; without an engine there is no stage
// whose frames could reach the node, so there is nothing to do.
void DisplayObject::addEnterFrameListenerToStage() {
    Engine* engine = Engine::current();
    if (engine && engine->stage()) engine->stage()->addEnterFrameListener(this);
}

void DisplayObject::removeEnterFrameListenerFromStage() {
    Engine* engine = Engine::current();
    if (engine && engine->stage()) engine->stage()->removeEnterFrameListener(this);
}

void DisplayObject::setUseHandCursor(bool value) {
    // An unchanged value returns at once, so the touch listener is added or removed only when the
    // flag actually flips.
    if (value == mUseHandCursor) return;
    mUseHandCursor = value;
    if (value)
        addEventListener(kTouch, Listener::bind<&DisplayObject::onTouch>(this));
    else
        removeEventListener(kTouch, Listener::bind<&DisplayObject::onTouch>(this));
}

void DisplayObject::onTouch(TouchEvent* event) {
    // The cursor becomes "button" while the event's touch interacts with this node, and "auto"
    // otherwise.
    platform::Mouse::setCursor(event->interactsWith(this) ? "button" : "auto");
}

// Lifetime ----------------------------------------------------------------------------------

void DisplayObject::dispose() {
    if (mFilter) mFilter->dispose();
    // This goes through the override above, so an enter-frame registration with the stage is
    // undone as well.
    removeEventListeners();
}

void DisplayObject::removeFromParent(bool dispose) {
    // With a parent, the parent does the removal and the disposal. Without one, there is nothing
    // to remove from, and the node only disposes itself when asked.
    if (mParent)
        mParent->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

void DisplayObject::setParent(DisplayObjectContainer* value, Internal) {
    // Walks up from the new parent. Meeting this node there means the link would form a cycle, so
    // it throws before mParent changes. A null value skips the loop and detaches the node.
    for (const DisplayObject* ancestor = value; ancestor; ancestor = ancestor->mParent)
        if (ancestor == this)
            throw platform::ArgumentError(
                "An object cannot be added as a child to itself or one of its children "
                "(or children's children, etc.)");
    mParent = value;
}

void DisplayObject::setIs3D(bool value, Internal) {
    mIs3D = value;
}

DisplayObject* DisplayObject::base() const noexcept {
    const DisplayObject* current = this;
    // Follows parents to the topmost node, and a node without a parent is its own base.
    while (current->mParent)
        current = current->mParent;
    return const_cast<DisplayObject*>(current);
}

DisplayObject* DisplayObject::root() const noexcept {
    // Returns the node on this chain whose parent is a Stage, which is the stage's child
    // containing this node. A node not under a stage, and the stage itself, give null.
    for (const DisplayObject* current = this; current->mParent; current = current->mParent)
        if (dynamic_cast<const Stage*>(current->mParent)) return const_cast<DisplayObject*>(current);
    return nullptr;
}

Stage* DisplayObject::stage() const noexcept {
    // A node counts as on stage only when its base is a Stage, and otherwise the result is null.
    return dynamic_cast<Stage*>(base());
}

// Transformation ----------------------------------------------------------------------------

const Matrix& DisplayObject::transformationMatrix() {
    // The matrix is rebuilt only when read after a setter flagged a change, so many property
    // changes in a row cost one rebuild.
    if (mOrientationChanged) rebuildMatrix();
    return mTransformationMatrix;
}

void DisplayObject::rebuildMatrix() {
    mOrientationChanged = false;
    Matrix& m = mTransformationMatrix;
    if (mSkewX == 0 && mSkewY == 0) {
        // Closed forms for the common cases: no trigonometry without rotation.
        if (mRotation == 0) {
            // Without skew or rotation the matrix is a scale plus a translation, with the scaled
            // pivot subtracted. For scale 2, pivot 10 and x 100, tx = 100 - 20 = 80, which puts
            // the pivot at x.
            m.setTo(mScaleX, 0, 0, mScaleY, mX - mPivotX * mScaleX, mY - mPivotY * mScaleY);
        } else {
            double cos = std::cos(mRotation);
            double sin = std::sin(mRotation);
            double a = mScaleX * cos;
            double b = mScaleX * sin;
            double c = mScaleY * -sin;
            double d = mScaleY * cos;
            // The pivot goes through the rotated and scaled part before it is subtracted, so the
            // local point (pivotX, pivotY) maps exactly to (x, y): a·pivotX + c·pivotY + tx = x.
            m.setTo(a, b, c, d, mX - mPivotX * a - mPivotY * c, mY - mPivotX * b - mPivotY * d);
        }
        return;
    }
    // The general case applies scale, skew, rotation and translation in that order.
    m.identity();
    m.scale(mScaleX, mScaleY);
    MatrixUtil::skew(m, mSkewX, mSkewY);
    m.rotate(mRotation);
    m.translate(mX, mY);
    if (mPivotX != 0 || mPivotY != 0) {
        // The translate put (x, y) at the local origin. Overwriting tx and ty with the final a, b,
        // c and d puts the pivot point there instead.
        m.tx = mX - m.a * mPivotX - m.c * mPivotY;
        m.ty = mY - m.b * mPivotX - m.d * mPivotY;
    }
}

void DisplayObject::setTransformationMatrix(const Matrix& matrix) {
    // The given matrix becomes the cached matrix, and the fields are derived back from it. The
    // pivot is reset to 0 because a matrix cannot tell it apart from the translation.
    mOrientationChanged = false;
    mTransformationMatrix.copyFrom(matrix);
    mPivotX = mPivotY = 0;
    mX = matrix.tx;
    mY = matrix.ty;

    // A zero divisor gives an infinite ratio, for which atan yields ±π/2, and 0/0 gives NaN, which
    // is then taken as no skew.
    mSkewX = std::atan(-matrix.c / matrix.d);
    mSkewY = std::atan(matrix.b / matrix.a);
    if (std::isnan(mSkewX)) mSkewX = 0;
    if (std::isnan(mSkewY)) mSkewY = 0;

    // Each scale divides by the larger of the cosine and the sine of its skew. For skewX 0 and d
    // 2, scaleY = 2 / cos 0 = 2.
    mScaleY = (mSkewX > -kQuarterPi && mSkewX < kQuarterPi) ? matrix.d / std::cos(mSkewX)
                                                            : -matrix.c / std::sin(mSkewX);
    mScaleX = (mSkewY > -kQuarterPi && mSkewY < kQuarterPi) ? matrix.a / std::cos(mSkewY)
                                                            : matrix.b / std::sin(mSkewY);

    // Equal skews describe a pure rotation, so they are folded into it. A matrix rotated by 0.5
    // yields skewX = skewY = atan(sin 0.5 / cos 0.5) = 0.5, hence rotation 0.5 and no skew.
    if (isEquivalent(mSkewX, mSkewY)) {
        mRotation = mSkewX;
        mSkewX = mSkewY = 0;
    } else {
        mRotation = 0;
    }
}

const Matrix3D& DisplayObject::transformationMatrix3D() {
    // Allocated on first use and refilled from the 2D matrix on every call, so it follows the
    // current orientation.
    if (!mTransformationMatrix3D) mTransformationMatrix3D = std::make_unique<Matrix3D>();
    return MatrixUtil::convertTo3D(transformationMatrix(), *mTransformationMatrix3D);
}

DisplayObject* DisplayObject::findCommonParent(DisplayObject* object1, DisplayObject* object2) {
    // Lift the deeper node to the other's depth, then both together until they meet: the
    // nearest common ancestor, found without any list.
    int depth1 = 0;
    int depth2 = 0;
    for (DisplayObject* current = object1; current; current = current->mParent)
        ++depth1;
    for (DisplayObject* current = object2; current; current = current->mParent)
        ++depth2;
    for (; depth1 > depth2; --depth1)
        object1 = object1->mParent;
    for (; depth2 > depth1; --depth2)
        object2 = object2->mParent;
    while (object1 != object2) {
        object1 = object1->mParent;
        object2 = object2->mParent;
    }
    // Nodes from separate trees meet only after both walks run past their roots into null, and
    // that case is reported as an error.
    if (!object1) throw platform::ArgumentError("Object not connected to target");
    return object1;
}

Matrix DisplayObject::getTransformationMatrix(DisplayObject* targetSpace) {
    Matrix result;
    return getTransformationMatrix(targetSpace, result);
}

Matrix& DisplayObject::getTransformationMatrix(DisplayObject* targetSpace, Matrix& resultMatrix) {
    resultMatrix.identity();
    // In the same space the result is the identity, and in the parent's space it is this node's
    // own matrix.
    if (targetSpace == this) return resultMatrix;
    DisplayObject* parent = mParent;
    if (targetSpace == parent) {
        resultMatrix.copyFrom(transformationMatrix());
        return resultMatrix;
    }
    // A direct child as target (the hit test's case) comes before the walk to the base, which it
    // can never be.
    if (targetSpace && targetSpace->mParent == this) {
        targetSpace->getTransformationMatrix(this, resultMatrix);
        resultMatrix.invert();
        return resultMatrix;
    }
    // Toward the base, or toward null, one upward walk is enough. A null target walks past the
    // base and includes the base's own matrix, while the base as target stops just below it.
    if (!targetSpace || targetSpace == base()) {
        for (DisplayObject* current = this; current != targetSpace; current = current->mParent)
            resultMatrix.concat(current->transformationMatrix());
        return resultMatrix;
    }

    // Otherwise the path goes up to the common ancestor and back down. The target's path to that
    // ancestor is concatenated, inverted and appended. For a sibling target, each side contributes
    // one matrix.
    DisplayObject* common = findCommonParent(this, targetSpace);
    for (DisplayObject* current = this; current != common; current = current->mParent)
        resultMatrix.concat(current->transformationMatrix());
    // A target that is an ancestor of this node ends here and needs no inverse.
    if (common == targetSpace) return resultMatrix;

    Matrix targetToCommon;
    for (DisplayObject* current = targetSpace; current != common; current = current->mParent)
        targetToCommon.concat(current->transformationMatrix());
    targetToCommon.invert();
    resultMatrix.concat(targetToCommon);
    return resultMatrix;
}

Matrix3D DisplayObject::getTransformationMatrix3D(DisplayObject* targetSpace) {
    Matrix3D result;
    return getTransformationMatrix3D(targetSpace, result);
}

// Mirrors the 2D version step by step with 3D matrices, using append where the 2D version uses
// concat.
Matrix3D& DisplayObject::getTransformationMatrix3D(DisplayObject* targetSpace, Matrix3D& resultMatrix) {
    resultMatrix.identity();
    if (targetSpace == this) return resultMatrix;
    DisplayObject* parent = mParent;
    if (targetSpace == parent) {
        resultMatrix.copyFrom(transformationMatrix3D());
        return resultMatrix;
    }
    if (targetSpace && targetSpace->mParent == this) {
        targetSpace->getTransformationMatrix3D(this, resultMatrix);
        resultMatrix.invert();
        return resultMatrix;
    }
    if (!targetSpace || targetSpace == base()) {
        for (DisplayObject* current = this; current != targetSpace; current = current->mParent)
            resultMatrix.append(current->transformationMatrix3D());
        return resultMatrix;
    }

    DisplayObject* common = findCommonParent(this, targetSpace);
    for (DisplayObject* current = this; current != common; current = current->mParent)
        resultMatrix.append(current->transformationMatrix3D());
    if (common == targetSpace) return resultMatrix;

    Matrix3D targetToCommon;
    for (DisplayObject* current = targetSpace; current != common; current = current->mParent)
        targetToCommon.append(current->transformationMatrix3D());
    targetToCommon.invert();
    resultMatrix.append(targetToCommon);
    return resultMatrix;
}

// Coordinates, bounds, hit test ---------------------------------------------------------------

Point DisplayObject::localToGlobal(const Point& localPoint) {
    Point result;
    return localToGlobal(localPoint, result);
}

Point& DisplayObject::localToGlobal(const Point& localPoint, Point& resultPoint) {
    // A 3D node takes the 3D path with z 0, which requires a stage. A 2D node maps through its
    // matrix to its base, which need not be a stage.
    if (mIs3D) return local3DToGlobal(Vector3D(localPoint.x, localPoint.y, 0), resultPoint);
    Matrix matrix;
    getTransformationMatrix(base(), matrix);
    return MatrixUtil::transformPoint(matrix, localPoint, resultPoint);
}

Point DisplayObject::globalToLocal(const Point& globalPoint) {
    Point result;
    return globalToLocal(globalPoint, result);
}

Point& DisplayObject::globalToLocal(const Point& globalPoint, Point& resultPoint) {
    if (mIs3D) {
        Vector3D local = globalToLocal3D(globalPoint);
        // The line runs from the camera to the local point, both in this node's space.
        Vector3D camera = stage()->getCameraPosition(this);
        // The stage point carried into local space generally has a nonzero z. The line from the
        // camera through it meets the local z = 0 plane at the answer.
        return MathUtil::intersectLineWithXYPlane(camera, local, resultPoint);
    }
    Matrix matrix;
    getTransformationMatrix(base(), matrix);
    matrix.invert();
    return MatrixUtil::transformPoint(matrix, globalPoint, resultPoint);
}

Point DisplayObject::local3DToGlobal(const Vector3D& localPoint) {
    Point result;
    return local3DToGlobal(localPoint, result);
}

Point& DisplayObject::local3DToGlobal(const Vector3D& localPoint, Point& resultPoint) {
    Stage* stage = this->stage();
    // Projection needs the stage's camera, so a node off the stage throws IllegalOperationError
    // instead of falling back to its base.
    if (!stage) throw platform::IllegalOperationError("Object not connected to stage");
    Matrix3D matrix;
    getTransformationMatrix3D(stage, matrix);
    Vector3D global = MatrixUtil::transformPoint3D(matrix, localPoint);
    // The transformed point may lie off the stage plane. The line from the camera through it is
    // cut with z = 0 to give the 2D stage point.
    return MathUtil::intersectLineWithXYPlane(stage->cameraPosition(), global, resultPoint);
}

Vector3D DisplayObject::globalToLocal3D(const Point& globalPoint) {
    Vector3D result;
    return globalToLocal3D(globalPoint, result);
}

Vector3D& DisplayObject::globalToLocal3D(const Point& globalPoint, Vector3D& resultPoint) {
    Stage* stage = this->stage();
    if (!stage) throw platform::IllegalOperationError("Object not connected to stage");
    Matrix3D matrix;
    getTransformationMatrix3D(stage, matrix);
    matrix.invert();
    // The stage point is taken at z 0 and carried into local space by the inverted matrix, so the
    // result usually lies off the local plane.
    return MatrixUtil::transformCoords3D(matrix, globalPoint.x, globalPoint.y, 0, resultPoint);
}

Rectangle DisplayObject::getBounds(DisplayObject* targetSpace) {
    Rectangle result;
    return getBounds(targetSpace, result);
}

DisplayObject* DisplayObject::hitTest(const Point& localPoint, bool forTouch) {
    // Only touch tests skip invisible or untouchable nodes, and plain hit tests ignore both flags.
    // The test itself is a rectangle check against the node's bounds in its own space.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    Rectangle bounds;
    getBounds(this, bounds);
    return bounds.containsPoint(localPoint) ? this : nullptr;
}

bool DisplayObject::hasVisibleArea() const {
    // A fully transparent, hidden or zero-scaled node has nothing to draw, while a negative scale
    // still counts as visible.
    return mAlpha != 0 && mVisible && mScaleX != 0 && mScaleY != 0;
}

void DisplayObject::alignPivot(std::string_view hAlign, std::string_view vAlign) {
    Rectangle bounds = getBounds(this);
    // The flag is set before validation. An invalid alignment therefore throws after the matrix is
    // marked stale, and a bad vAlign throws after pivotX has already moved.
    mOrientationChanged = true;

    // Pivots are in local coordinates. For bounds x 0 and width 100, "center" gives pivotX 50,
    // after which x places the node's centre.
    if (hAlign == "left")
        mPivotX = bounds.x;
    else if (hAlign == "center")
        mPivotX = bounds.x + bounds.width * 0.5;
    else if (hAlign == "right")
        mPivotX = bounds.x + bounds.width;
    else
        throw platform::ArgumentError("Invalid horizontal alignment: " + std::string(hAlign));

    if (vAlign == "top")
        mPivotY = bounds.y;
    else if (vAlign == "center")
        mPivotY = bounds.y + bounds.height * 0.5;
    else if (vAlign == "bottom")
        mPivotY = bounds.y + bounds.height;
    else
        throw platform::ArgumentError("Invalid vertical alignment: " + std::string(vAlign));
}

// Properties --------------------------------------------------------------------------------

Rectangle DisplayObject::bounds() {
    // Measured in the parent's space, so the node's own transformation is included.
    return getBounds(mParent);
}

// Reading a size measures the bounds, which needs the non-const tree operations; nothing
// observable changes.
double DisplayObject::width() const {
    auto* self = const_cast<DisplayObject*>(this);
    Rectangle bounds;
    return self->getBounds(mParent, bounds).width;
}

double DisplayObject::height() const {
    auto* self = const_cast<DisplayObject*>(this);
    Rectangle bounds;
    return self->getBounds(mParent, bounds).height;
}

// Through the virtual accessors, so subclasses that override the scale see the change.
void DisplayObject::setWidth(double value) {
    // The scale is reset to 1 first so that the width is measured at scale 1: a node 50 wide then
    // gets scaleX 4 from setWidth(200). A measured width of 0 leaves scaleX at 1.
    setScaleX(1.0);
    double actualWidth = width();
    if (actualWidth != 0) setScaleX(value / actualWidth);
}

void DisplayObject::setHeight(double value) {
    setScaleY(1.0);
    double actualHeight = height();
    if (actualHeight != 0) setScaleY(value / actualHeight);
}

void DisplayObject::setX(double value) {
    // Only a real change flags a rebuild, and NaN always counts as one.
    if (storeChanged(mX, value)) mOrientationChanged = true;
}

void DisplayObject::setY(double value) {
    if (storeChanged(mY, value)) mOrientationChanged = true;
}

void DisplayObject::setPivotX(double value) {
    if (storeChanged(mPivotX, value)) mOrientationChanged = true;
}

void DisplayObject::setPivotY(double value) {
    if (storeChanged(mPivotY, value)) mOrientationChanged = true;
}

void DisplayObject::setScaleX(double value) {
    if (storeChanged(mScaleX, value)) mOrientationChanged = true;
}

void DisplayObject::setScaleY(double value) {
    if (storeChanged(mScaleY, value)) mOrientationChanged = true;
}

void DisplayObject::setSkewX(double value) {
    // Angles are normalized before the comparison, so two values that normalize to the same angle
    // count as no change.
    if (storeChanged(mSkewX, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setSkewY(double value) {
    if (storeChanged(mSkewY, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setRotation(double value) {
    if (storeChanged(mRotation, MathUtil::normalizeAngle(value))) mOrientationChanged = true;
}

void DisplayObject::setAlpha(double value) {
    // Clamped to 0..1, and unlike the transform setters it does not flag a matrix rebuild.
    mAlpha = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

void DisplayObject::setVisible(bool value) {
    mVisible = value;
}

void DisplayObject::setTouchable(bool value) {
    mTouchable = value;
}

void DisplayObject::setBlendMode(std::string value) {
    // A standard name points at the shared text and clears any private copy. Any other name is
    // stored in mOwnBlendMode, and mBlendMode then points at that member.
    if (const std::string* standard = BlendMode::standardName(value)) {
        mBlendMode = standard;
        mOwnBlendMode.clear();
    } else {
        mOwnBlendMode = std::move(value);
        mBlendMode = &mOwnBlendMode;
    }
}

void DisplayObject::setName(std::string value) {
    mName = std::move(value);
}

void DisplayObject::setFilter(Ref<FragmentFilter> value) {
    mFilter = std::move(value);
}

} // namespace engine
