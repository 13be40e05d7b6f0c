#pragma once

#include "platform/Event.h"

namespace platform {

// A finger on a touch screen, in stage pixels. The first finger down is the primary touch point;
// it also arrives as mouse events.
class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_END = "touchEnd";

    explicit TouchEvent(std::string type, int touchPointID = 0, bool isPrimaryTouchPoint = false,
                        double stageX = 0, double stageY = 0, double sizeX = 0, double sizeY = 0,
                        double pressure = 0)
        : Event(std::move(type), true, false), mTouchPointID(touchPointID),
          mIsPrimaryTouchPoint(isPrimaryTouchPoint), mStageX(stageX), mStageY(stageY), mSizeX(sizeX),
          mSizeY(sizeY), mPressure(pressure) {}

    int touchPointID() const noexcept { return mTouchPointID; }
    bool isPrimaryTouchPoint() const noexcept { return mIsPrimaryTouchPoint; }
    double stageX() const noexcept { return mStageX; }
    double stageY() const noexcept { return mStageY; }
    double localX() const noexcept { return mStageX; }
    double localY() const noexcept { return mStageY; }
    // Size of the contact area in stage pixels, and pressure from 0 to 1.
    double sizeX() const noexcept { return mSizeX; }
    double sizeY() const noexcept { return mSizeY; }
    double pressure() const noexcept { return mPressure; }

    Ref<Event> clone() const override {
        return make<TouchEvent>(type(), mTouchPointID, mIsPrimaryTouchPoint, mStageX, mStageY, mSizeX, mSizeY,
                                mPressure);
    }

private:
    int mTouchPointID;
    bool mIsPrimaryTouchPoint;
    double mStageX;
    double mStageY;
    double mSizeX;
    double mSizeY;
    double mPressure;
};

} // namespace platform
