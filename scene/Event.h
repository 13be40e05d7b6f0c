/*
 * Declares the event object that dispatchers hand to listeners, with the standard type names as
 * shared constants. Anyone may read it and set its stop flags, but changing the targets or
 * payload, resetting it, and moving it in or out of the pool need an `Internal` pass key, so only
 * the framework can do them.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Value.h"

namespace engine {

using platform::Ref;
using platform::Value;

class EventDispatcher;
// The pass key for the framework-internal members below.
struct Internal;

// An event: a type text, a bubbles flag, a free payload and the objects it is dispatched on.
// Events of `dispatchEventWith` come from a class-wide pool; a listener must not keep one after
// its call returns.
class Event : public platform::Object {
public:
    static inline const std::string ADDED = "added";
    static inline const std::string ADDED_TO_STAGE = "addedToStage";
    // The same text as `EnterFrameEvent::ENTER_FRAME`.
    static inline const std::string ENTER_FRAME = "enterFrame";
    static inline const std::string REMOVED = "removed";
    static inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
    static inline const std::string TRIGGERED = "triggered";
    static inline const std::string FLATTEN = "flatten";
    static inline const std::string RESIZE = "resize";
    static inline const std::string COMPLETE = "complete";
    static inline const std::string CONTEXT3D_CREATE = "context3DCreate";
    static inline const std::string ROOT_CREATED = "rootCreated";
    static inline const std::string REMOVE_FROM_JUGGLER = "removeFromJuggler";
    static inline const std::string TEXTURES_RESTORED = "texturesRestored";
    static inline const std::string IO_ERROR = "ioError";
    static inline const std::string SECURITY_ERROR = "securityError";
    static inline const std::string PARSE_ERROR = "parseError";
    static inline const std::string FATAL_ERROR = "fatalError";
    static inline const std::string CHANGE = "change";
    static inline const std::string CANCEL = "cancel";
    static inline const std::string SCROLL = "scroll";
    static inline const std::string OPEN = "open";
    static inline const std::string CLOSE = "close";
    static inline const std::string SELECT = "select";

    explicit Event(std::string type, bool bubbles = false, Value data = Value());
    ~Event() override;

    // The current object's remaining listeners still run, but the event goes to no further object
    // along the bubble chain.
    virtual void stopPropagation() { mStopsPropagation = true; }
    // Sets both flags: the dispatch returns after the listener that called this, skipping the rest
    // of this object's listeners too.
    virtual void stopImmediatePropagation() { mStopsPropagation = mStopsImmediatePropagation = true; }
    std::string toString() const override;

    bool bubbles() const noexcept { return mBubbles; }
    // A plain pointer to an object the event keeps alive through a `Ref` until it is retargeted or
    // pooled.
    EventDispatcher* target() const noexcept { return mTarget.get(); }
    EventDispatcher* currentTarget() const noexcept { return mCurrentTarget.get(); }
    const std::string& type() const noexcept { return mType; }
    const Value& data() const noexcept { return mData; }
    bool stopsPropagation() const noexcept { return mStopsPropagation; }
    bool stopsImmediatePropagation() const noexcept { return mStopsImmediatePropagation; }

    // Framework-internal.
    void setTarget(EventDispatcher* target, Internal);
    void setCurrentTarget(EventDispatcher* target, Internal);
    void setData(Value data, Internal);
    Event* reset(const std::string& type, bool bubbles, Value data, Internal);
    static Ref<Event> fromPool(const std::string& type, bool bubbles, Value data, Internal);
    static void toPool(Ref<Event> event, Internal);
    static std::size_t poolSize(Internal);

private:
    // The object `dispatchEvent` was called on; `mCurrentTarget` is the one whose listeners are
    // running as the event bubbles.
    Ref<EventDispatcher> mTarget;
    Ref<EventDispatcher> mCurrentTarget;
    std::string mType;
    bool mBubbles = false;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    Value mData;

    // A last-in, first-out stack of spare events.
    static std::vector<Ref<Event>> sEventPool;
};

} // namespace engine
