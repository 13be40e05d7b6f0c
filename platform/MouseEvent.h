#pragma once

#include "platform/Event.h"

namespace platform {

// A mouse event on the stage, in stage pixels from the top left corner of the window's content.
class MouseEvent : public Event {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";

    explicit MouseEvent(std::string type, double stageX = 0, double stageY = 0, bool buttonDown = false,
                        bool ctrlKey = false, bool altKey = false, bool shiftKey = false, int delta = 0)
        : Event(std::move(type), true, false), mStageX(stageX), mStageY(stageY), mButtonDown(buttonDown),
          mCtrlKey(ctrlKey), mAltKey(altKey), mShiftKey(shiftKey), mDelta(delta) {}

    double stageX() const noexcept { return mStageX; }
    double stageY() const noexcept { return mStageY; }
    // The stage is the only target, so local and stage coordinates agree.
    double localX() const noexcept { return mStageX; }
    double localY() const noexcept { return mStageY; }
    bool buttonDown() const noexcept { return mButtonDown; }
    bool ctrlKey() const noexcept { return mCtrlKey; }
    bool altKey() const noexcept { return mAltKey; }
    bool shiftKey() const noexcept { return mShiftKey; }
    // Lines scrolled by the wheel, positive away from the user.
    int delta() const noexcept { return mDelta; }

    Ref<Event> clone() const override {
        return make<MouseEvent>(type(), mStageX, mStageY, mButtonDown, mCtrlKey, mAltKey, mShiftKey, mDelta);
    }

private:
    double mStageX;
    double mStageY;
    bool mButtonDown;
    bool mCtrlKey;
    bool mAltKey;
    bool mShiftKey;
    int mDelta;
};

} // namespace platform
