/*
 * Holds one key event's character code, key code, key location and modifier keys, fixed at
 * construction. The only state that changes afterwards is a default-prevented flag that any
 * listener can set.
 */
#pragma once

#include <cstdint>

#include "scene/Event.h"

namespace engine {

// A key press or release, broadcast over the display tree. It never bubbles; its data is the
// key code.
class KeyboardEvent : public Event {
public:
    static inline const std::string KEY_UP = "keyUp";
    static inline const std::string KEY_DOWN = "keyDown";

    // Parameters take ctrl before alt, unlike the field order. The key code goes into the field
    // and also into the event's data, so a listener that declares the data receives it.
    explicit KeyboardEvent(std::string type, std::uint32_t charCode = 0, std::uint32_t keyCode = 0,
                           std::uint32_t keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                           bool shiftKey = false)
        : Event(std::move(type), false, keyCode), mCharCode(charCode), mKeyCode(keyCode),
          mKeyLocation(keyLocation), mAltKey(altKey), mCtrlKey(ctrlKey), mShiftKey(shiftKey) {}

    // Only records the request. The flag is never cleared on this object and is read back through
    // isDefaultPrevented.
    void preventDefault() noexcept { mIsDefaultPrevented = true; }
    bool isDefaultPrevented() const noexcept { return mIsDefaultPrevented; }
    std::uint32_t charCode() const noexcept { return mCharCode; }
    std::uint32_t keyCode() const noexcept { return mKeyCode; }
    std::uint32_t keyLocation() const noexcept { return mKeyLocation; }
    bool altKey() const noexcept { return mAltKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }
    bool shiftKey() const noexcept { return mShiftKey; }

private:
    std::uint32_t mCharCode;
    std::uint32_t mKeyCode;
    std::uint32_t mKeyLocation;
    bool mAltKey;
    bool mCtrlKey;
    bool mShiftKey;
    bool mIsDefaultPrevented = false;
};

} // namespace engine
