/*
 * Implements a touch's state: its stage position together with the position before the last write,
 * and its target with a cached bubble chain. Local positions and movement are converted on demand
 * through the given space's globalToLocal, and the chain is rebuilt only when the target actually
 * changes, so it reflects the ancestry at that moment.
 */
#include "scene/Touch.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "scene/DisplayObject.h"
#include "scene/DisplayObjectContainer.h"
#include "scene/Internal.h"
#include "scene/TouchEvent.h"
#include "scene/Utils.h"

namespace engine {

using platform::Point;

namespace {

void checkSpace(const DisplayObject* space) {
    if (!space) throw platform::ArgumentError("A touch location needs a target space");
}

} // namespace

Touch::Touch(std::int32_t id) : mID(id) {}

Touch::~Touch() = default;

Point Touch::getLocation(DisplayObject* space) const {
    Point result;
    return getLocation(space, result);
}

Point& Touch::getLocation(DisplayObject* space, Point& resultPoint) const {
    checkSpace(space);
    return space->globalToLocal(Point(mGlobalX, mGlobalY), resultPoint);
}

Point Touch::getPreviousLocation(DisplayObject* space) const {
    Point result;
    return getPreviousLocation(space, result);
}

Point& Touch::getPreviousLocation(DisplayObject* space, Point& resultPoint) const {
    checkSpace(space);
    return space->globalToLocal(Point(mPreviousGlobalX, mPreviousGlobalY), resultPoint);
}

Point Touch::getMovement(DisplayObject* space) const {
    Point result;
    return getMovement(space, result);
}

Point& Touch::getMovement(DisplayObject* space, Point& resultPoint) const {
    // The current location is saved in locals because resultPoint is then overwritten with the
    // previous one: now (30, 40) and before (10, 15) in `space` give (20, 25).
    getLocation(space, resultPoint);
    double x = resultPoint.x;
    double y = resultPoint.y;
    getPreviousLocation(space, resultPoint);
    resultPoint.setTo(x - resultPoint.x, y - resultPoint.y);
    return resultPoint;
}

bool Touch::isTouching(const DisplayObject* target) const {
    // Compares by identity against the cached chain, so after the target is moved elsewhere its
    // old ancestors still count and its new ones do not.
    return std::any_of(mBubbleChain.begin(), mBubbleChain.end(),
                       [target](const Ref<EventDispatcher>& element) { return element.get() == target; });
}

std::string Touch::toString() const {
    return formatString("Touch {0}: globalX={1}, globalY={2}, phase={3}", mID, mGlobalX, mGlobalY, mPhase);
}

Ref<Touch> Touch::clone() const {
    Ref<Touch> copy = platform::make<Touch>(mID);
    copy->mGlobalX = mGlobalX;
    copy->mGlobalY = mGlobalY;
    copy->mPreviousGlobalX = mPreviousGlobalX;
    copy->mPreviousGlobalY = mPreviousGlobalY;
    copy->mPhase = mPhase;
    copy->mTapCount = mTapCount;
    copy->mTimestamp = mTimestamp;
    copy->mPressure = mPressure;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    // The copy's chain is rebuilt from the target's current parents rather than copied.
    copy->setTarget(mTarget.get());
    return copy;
}

const std::vector<Ref<EventDispatcher>>& Touch::bubbleChain(Internal) const noexcept {
    return mBubbleChain;
}

void Touch::updateBubbleChain() {
    // Cleared rather than rebuilt, so the chain's storage is reused.
    mBubbleChain.clear();
    // Follows parent links until an object without a parent; the target comes first.
    for (DisplayObject* element = mTarget.get(); element; element = element->parent())
        mBubbleChain.emplace_back(element);
}

void Touch::dispatchEvent(TouchEvent* event) {
    if (mTarget) event->dispatch(mBubbleChain);
}

void Touch::setGlobalX(double value) {
    // NaN marks a coordinate never written: a first setGlobalX(5) leaves previous 5, and a later
    // setGlobalX(8) makes previous 5 and current 8.
    mPreviousGlobalX = std::isnan(mGlobalX) ? value : mGlobalX;
    mGlobalX = value;
}

void Touch::setGlobalY(double value) {
    mPreviousGlobalY = std::isnan(mGlobalY) ? value : mGlobalY;
    mGlobalY = value;
}

void Touch::setTarget(DisplayObject* value) {
    // An unchanged target returns early, so a chain built before a reparenting stays as it was
    // until updateBubbleChain is called.
    if (mTarget.get() == value) return;
    mTarget = value;
    updateBubbleChain();
}

} // namespace engine
