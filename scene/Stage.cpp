/*
 * Implements the stage. Every transform, size and filter setter throws, hit tests are clipped to
 * the stage rectangle, and each frame one reused EnterFrameEvent is reset and broadcast; during
 * that broadcast getChildEventListeners answers for the stage with the registered nodes. The
 * camera is derived from the field of view, stage size and projection offset, and drawToBitmapData
 * renders the whole tree into the current context's back buffer before copying it out.
 */
#include "scene/Stage.h"

#include "platform/Context3D.h"
#include "render/Engine.h"
#include "render/RenderSupport.h"
#include "scene/MissingContextError.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "render/FragmentFilter.h"
#include "scene/Internal.h"
#include "scene/MatrixUtil.h"

namespace engine {

using platform::IllegalOperationError;
using platform::Matrix3D;
using platform::Point;
using platform::Vector3D;

Stage::Stage(int width, int height, std::uint32_t color)
    : mWidth(width), mHeight(height), mColor(color),
      mEnterFrameEvent(platform::make<EnterFrameEvent>(Event::ENTER_FRAME, 0.0)) {}

Stage::~Stage() = default;

void Stage::dispose() {
    DisplayObjectContainer::dispose();
    // The reused event keeps the last frame's target, which may be the stage itself.
    mEnterFrameEvent->reset(Event::ENTER_FRAME, false, 0.0, Internal());
}

DisplayObject* Stage::hitTest(const Point& localPoint, bool forTouch) {
    // Only touch hit tests stop at an invisible or untouchable stage; plain hit tests ignore both
    // flags.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    // Bounds are inclusive: on a 480×320 stage, (480, 0) still hits, while (480.5, 0) does not.
    if (localPoint.x < 0 || localPoint.x > mWidth || localPoint.y < 0 || localPoint.y > mHeight)
        return nullptr;
    DisplayObject* target = DisplayObjectContainer::hitTest(localPoint, forTouch);
    return target ? target : this;
}

void Stage::setWidth(double) {
    throw IllegalOperationError("Cannot set width of stage");
}
void Stage::setHeight(double) {
    throw IllegalOperationError("Cannot set height of stage");
}
void Stage::setX(double) {
    throw IllegalOperationError("Cannot set x-coordinate of stage");
}
void Stage::setY(double) {
    throw IllegalOperationError("Cannot set y-coordinate of stage");
}
void Stage::setScaleX(double) {
    throw IllegalOperationError("Cannot scale stage");
}
void Stage::setScaleY(double) {
    throw IllegalOperationError("Cannot scale stage");
}
void Stage::setSkewX(double) {
    throw IllegalOperationError("Cannot skew stage");
}
void Stage::setSkewY(double) {
    throw IllegalOperationError("Cannot skew stage");
}
void Stage::setRotation(double) {
    throw IllegalOperationError("Cannot rotate stage");
}
void Stage::setFilter(Ref<FragmentFilter>) {
    throw IllegalOperationError("Cannot add filter to stage. Add it to 'root' instead!");
}

void Stage::advanceTime(double passedTime) {
    // One event object serves every frame; reset stores the new passed time over the previous
    // frame's state.
    mEnterFrameEvent->reset(Event::ENTER_FRAME, false, passedTime, Internal());
    broadcastEvent(mEnterFrameEvent.get());
}

Vector3D Stage::getCameraPosition(DisplayObject* space) {
    Vector3D result;
    return getCameraPosition(space, result);
}

Vector3D& Stage::getCameraPosition(DisplayObject* space, Vector3D& result) {
    Matrix3D matrix;
    getTransformationMatrix3D(space, matrix);
    // The camera sits over the stage centre shifted by the projection offset, at z = -focalLength,
    // then mapped into `space`: with width 480, height 320, no offset and field of view 1.0 it is
    // about (240, 160, -439.3).
    return MatrixUtil::transformCoords3D(matrix, mWidth * 0.5 + mProjectionOffset.x,
                                         mHeight * 0.5 + mProjectionOffset.y, -focalLength(), result);
}

const Vector3D& Stage::cameraPosition() {
    return getCameraPosition(nullptr, mCameraPosition);
}

void Stage::addEnterFrameListener(DisplayObject* listener) {
    mEnterFrameListeners.emplace_back(listener);
}

void Stage::removeEnterFrameListener(DisplayObject* listener) {
    // Only the first occurrence is removed, so a node registered twice needs two removals.
    auto found = std::find(mEnterFrameListeners.begin(), mEnterFrameListeners.end(), listener);
    if (found != mEnterFrameListeners.end()) mEnterFrameListeners.erase(found);
}

double Stage::focalLength() const {
    // Half the width over the tangent of half the field of view: 480 / (2·tan 0.5) ≈ 439.3.
    return mWidth / (std::tan(mFieldOfView * 0.5) * 2);
}

void Stage::setFocalLength(double value) {
    // Inverse of focalLength: 2·atan(480 / (2·439.3)) gives back 1.0. A later change of stage
    // width changes the focal length while the field of view stays.
    mFieldOfView = std::atan(mWidth / (value * 2)) * 2;
}

void Stage::getChildEventListeners(DisplayObject* object, const std::string& eventType,
                                   std::vector<Ref<DisplayObject>>& listeners) {
    if (eventType == Event::ENTER_FRAME && object == this) {
        // The registered nodes are copied into `listeners`, so delivery runs over that copy even
        // if the list changes meanwhile.
        std::size_t count = mEnterFrameListeners.size();
        for (std::size_t i = 0; i < count; ++i)
            listeners.push_back(mEnterFrameListeners[i]);
    } else {
        DisplayObjectContainer::getChildEventListeners(object, eventType, listeners);
    }
}

Ref<platform::BitmapData> Stage::drawToBitmapData(Ref<platform::BitmapData> destination, bool transparent) {
    Engine* engine = Engine::current();
    platform::Context3D* context = engine ? engine->context() : nullptr;
    // A context whose driver reports "Disposed" counts as missing, like no engine or no context.
    if (!context || context->driverInfo() == "Disposed") throw MissingContextError();
    auto support = platform::make<RenderSupport>();
    if (!destination) {
        // The back buffer size is in points: 480×320 at 2 pixels per point gives a 960×640 bitmap.
        int pixelsPerPoint = engine->backBufferPixelsPerPoint();
        destination = platform::make<platform::BitmapData>(engine->backBufferWidth() * pixelsPerPoint,
                                                           engine->backBufferHeight() * pixelsPerPoint,
                                                           transparent, 0xFFFFFFFF);
    }
    support->setRenderTarget(nullptr);
    // The projection spans the stage's logical size, so the image covers exactly the stage area as
    // seen from the current camera.
    support->setProjectionMatrix(0, 0, mWidth, mHeight, mWidth, mHeight, &cameraPosition());
    if (transparent)
        support->clearBeforeDrawing(0, 0);
    else
        support->clearBeforeDrawing(mColor, 1);
    render(*support, 1.0);
    // Pending quads are flushed before the copy; otherwise the last batch would be missing from
    // the bitmap.
    support->finishQuadBatch();
    support->dispose();
    context->drawToBitmapData(*destination);
    context->present();
    return destination;
}

} // namespace engine
