#pragma once

#include "platform/Event.h"

#include <cstdint>

namespace platform {

// A key pressed or released: the character it types (0 for none), the key's code and location
// and the modifier keys held. The stage dispatches key events cancelable, so that a listener
// can prevent the runtime's default reaction.
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false,
                           uint32_t charCode = 0, uint32_t keyCode = 0, uint32_t keyLocation = 0,
                           bool ctrlKey = false, bool altKey = false, bool shiftKey = false)
        : Event(std::move(type), bubbles, cancelable), mCharCode(charCode), mKeyCode(keyCode),
          mKeyLocation(keyLocation), mCtrlKey(ctrlKey), mAltKey(altKey), mShiftKey(shiftKey) {}

    uint32_t charCode() const noexcept { return mCharCode; }
    uint32_t keyCode() const noexcept { return mKeyCode; }
    // 0 standard, 1 left, 2 right, 3 numeric keypad.
    uint32_t keyLocation() const noexcept { return mKeyLocation; }
    bool ctrlKey() const noexcept { return mCtrlKey; }
    bool altKey() const noexcept { return mAltKey; }
    bool shiftKey() const noexcept { return mShiftKey; }

    Ref<Event> clone() const override {
        return make<KeyboardEvent>(type(), bubbles(), cancelable(), mCharCode, mKeyCode, mKeyLocation,
                                   mCtrlKey, mAltKey, mShiftKey);
    }

private:
    uint32_t mCharCode;
    uint32_t mKeyCode;
    uint32_t mKeyLocation;
    bool mCtrlKey;
    bool mAltKey;
    bool mShiftKey;
};

} // namespace platform
