#pragma once

#include <cstddef>
#include <vector>

#include "platform/Value.h"
#include "scene/EventDispatcher.h"
#include "scene/IAnimatable.h"

namespace engine {

// Calls a function once after a delay, or again and again at a fixed interval. When the last
// call is due it announces "removeFromJuggler", so that the juggler holding it lets it go, and
// only then makes the call: the function may start new delayed calls from the same pool.
class DelayedCall : public EventDispatcher, public IAnimatable {
public:
    DelayedCall(platform::Callable call, double delay, Value::List args = nullptr);
    ~DelayedCall() override;

    // A delay below 0.0001 s counts as 0.0001 s, so a delayed call never fires before time moves.
    DelayedCall* reset(platform::Callable call, double delay, Value::List args = nullptr);

    // A step that covers several intervals makes one call per interval, in order.
    void advanceTime(double time) override;

    bool isComplete() const noexcept;
    double totalTime() const noexcept { return mTotalTime; }
    double currentTime() const noexcept { return mCurrentTime; }
    // Calls still to come: 1 is the last one, 0 means without end.
    int repeatCount() const noexcept { return mRepeatCount; }
    void setRepeatCount(int value) noexcept { mRepeatCount = value; }

    // Framework-internal: the class-wide pool of spare delayed calls, last returned first out.
    static Ref<DelayedCall> fromPool(platform::Callable call, double delay, Value::List args, Internal);
    static void toPool(Ref<DelayedCall> delayedCall, Internal);
    static std::size_t poolSize(Internal);

private:
    double mCurrentTime = 0;
    double mTotalTime = 0;
    platform::Callable mCall;
    Value::List mArgs;
    int mRepeatCount = 1;

    static std::vector<Ref<DelayedCall>> sPool;
};

} // namespace engine
