#pragma once

#include "platform/Object.h"

#include <string>

namespace platform {

class EventDispatcher;

// A native event: what the runtime delivers to listeners of its own objects (the stage, the GPU
// layer, timers, the application). The framework's events are a separate family.
class Event : public Object {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr const char* COMPLETE = "complete";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);

    const std::string& type() const noexcept { return mType; }
    bool bubbles() const noexcept { return mBubbles; }
    bool cancelable() const noexcept { return mCancelable; }

    // The object the event was dispatched on, and the one whose listeners run now. Neither is
    // owned: they are valid while the event is being delivered.
    EventDispatcher* target() const noexcept { return mTarget; }
    EventDispatcher* currentTarget() const noexcept { return mCurrentTarget; }

    // There is no capture or bubble phase among native objects here, so stopping propagation
    // only matters to listeners of the same object, which stopImmediatePropagation skips.
    void stopPropagation() noexcept { mStopsPropagation = true; }
    void stopImmediatePropagation() noexcept {
        mStopsPropagation = true;
        mStopsImmediatePropagation = true;
    }
    bool stopsPropagation() const noexcept { return mStopsPropagation; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // Only cancelable events can have their default action prevented.
    void preventDefault() noexcept {
        if (mCancelable) mDefaultPrevented = true;
    }
    bool isDefaultPrevented() const noexcept { return mDefaultPrevented; }

    // A copy carrying the same type and flags; subclasses return their own kind.
    virtual Ref<Event> clone() const;

private:
    friend class EventDispatcher;

    std::string mType;
    bool mBubbles;
    bool mCancelable;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    bool mDefaultPrevented = false;
    EventDispatcher* mTarget = nullptr;
    EventDispatcher* mCurrentTarget = nullptr;
};

} // namespace platform
