#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Point.h"
#include "scene/EventDispatcher.h"
#include "scene/TouchPhase.h"

namespace engine {

class DisplayObject;
class TouchEvent;

// One finger, or the mouse pointer (touch 0), from the moment the touch processor first hears
// of it until it ends. Positions are stage coordinates; timestamps are seconds on the
// processor's clock.
//
// The touch keeps its target and the target's ancestry (its bubble chain) as they were when the
// target was set; a touch that began on an object is delivered to it wherever the finger goes.
class Touch : public platform::Object {
public:
    explicit Touch(std::int32_t id);
    ~Touch() override;

    // The position in the local coordinates of `space`; none raises an ArgumentError.
    platform::Point getLocation(DisplayObject* space) const;
    platform::Point& getLocation(DisplayObject* space, platform::Point& resultPoint) const;
    platform::Point getPreviousLocation(DisplayObject* space) const;
    platform::Point& getPreviousLocation(DisplayObject* space, platform::Point& resultPoint) const;
    // The last change of position, measured in the coordinates of `space`.
    platform::Point getMovement(DisplayObject* space) const;
    platform::Point& getMovement(DisplayObject* space, platform::Point& resultPoint) const;

    // Whether the target is `target` or lies inside it.
    bool isTouching(const DisplayObject* target) const;
    // "Touch 0: globalX=10, globalY=20, phase=began".
    std::string toString() const override;
    // A copy with its own bubble chain; the previous position is copied, not recomputed.
    Ref<Touch> clone() const;
    // Rebuilds the chain from the target and its current ancestry.
    void updateBubbleChain();

    // Delivers the event along this touch's chain; without a target nothing happens.
    void dispatchEvent(TouchEvent* event);

    std::int32_t id() const noexcept { return mID; }
    double previousGlobalX() const noexcept { return mPreviousGlobalX; }
    double previousGlobalY() const noexcept { return mPreviousGlobalY; }
    // Writing a coordinate moves the old one to the previous position; the first position ever
    // written is its own previous one, so it shows no movement.
    double globalX() const noexcept { return mGlobalX; }
    void setGlobalX(double value);
    double globalY() const noexcept { return mGlobalY; }
    void setGlobalY(double value);
    std::int32_t tapCount() const noexcept { return mTapCount; }
    void setTapCount(std::int32_t value) noexcept { mTapCount = value; }
    const std::string& phase() const noexcept { return mPhase; }
    void setPhase(const std::string& value) { mPhase = value; }
    // Setting the target it already has keeps the chain computed before.
    DisplayObject* target() const noexcept { return mTarget.get(); }
    void setTarget(DisplayObject* value);
    double timestamp() const noexcept { return mTimestamp; }
    void setTimestamp(double value) noexcept { mTimestamp = value; }
    double pressure() const noexcept { return mPressure; }
    void setPressure(double value) noexcept { mPressure = value; }
    double width() const noexcept { return mWidth; }
    void setWidth(double value) noexcept { mWidth = value; }
    double height() const noexcept { return mHeight; }
    void setHeight(double value) noexcept { mHeight = value; }

    // A copy of the chain: the target, its parent, and so on up to the topmost ancestor. It stays
    // as it is when the target changes later.
    std::vector<Ref<EventDispatcher>> bubbleChain() const { return mBubbleChain; }
    // Framework-internal: the chain itself, without a copy.
    const std::vector<Ref<EventDispatcher>>& bubbleChain(Internal) const noexcept;

private:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    std::int32_t mID;
    double mGlobalX = kNaN;
    double mGlobalY = kNaN;
    double mPreviousGlobalX = kNaN;
    double mPreviousGlobalY = kNaN;
    std::int32_t mTapCount = 0;
    std::string mPhase = TouchPhase::HOVER;
    Ref<DisplayObject> mTarget;
    double mTimestamp = kNaN;
    double mPressure = 1.0;
    double mWidth = 1.0;
    double mHeight = 1.0;
    std::vector<Ref<EventDispatcher>> mBubbleChain;
};

} // namespace engine
