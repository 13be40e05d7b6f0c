#include "scene/DelayedCall.h"

#include <algorithm>
#include <span>

#include "scene/Internal.h"

namespace engine {

namespace {

constexpr double kMinimumDelay = 0.0001;

void callDelayedWith(const platform::Callable& call, const Value::List& args) {
    if (!call) return;
    if (args)
        call.call(std::span<const Value>(*args));
    else
        call.call({});
}

} // namespace

std::vector<Ref<DelayedCall>> DelayedCall::sPool;

DelayedCall::DelayedCall(platform::Callable call, double delay, Value::List args) {
    reset(std::move(call), delay, std::move(args));
}

DelayedCall::~DelayedCall() = default;

DelayedCall* DelayedCall::reset(platform::Callable call, double delay, Value::List args) {
    mCurrentTime = 0;
    mTotalTime = std::max(delay, kMinimumDelay);
    mCall = std::move(call);
    mArgs = std::move(args);
    mRepeatCount = 1;
    return this;
}

void DelayedCall::advanceTime(double time) {
    // The last call may hand this object back to its pool and let the juggler drop it.
    Ref<DelayedCall> self(this);
    // A call whose owner is gone would never do anything again, however often it repeats.
    if (mCall.expired()) {
        dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
        return;
    }
    // Each turn of the loop is one interval that this step completes.
    for (;;) {
        double previousTime = mCurrentTime;
        mCurrentTime = std::min(mTotalTime, mCurrentTime + time);
        if (!(previousTime < mTotalTime && mCurrentTime >= mTotalTime)) return;

        if (mRepeatCount == 0 || mRepeatCount > 1) {
            callDelayedWith(mCall, mArgs);
            if (mRepeatCount > 0) --mRepeatCount;
            mCurrentTime = 0;
            time = (previousTime + time) - mTotalTime;
            continue;
        }
        // Going back to the pool clears the call, so it is read before the announcement.
        platform::Callable call = mCall;
        Value::List args = mArgs;
        dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
        callDelayedWith(call, args);
        return;
    }
}

bool DelayedCall::isComplete() const noexcept {
    return mRepeatCount == 1 && mCurrentTime >= mTotalTime;
}

Ref<DelayedCall> DelayedCall::fromPool(platform::Callable call, double delay, Value::List args, Internal) {
    if (sPool.empty()) return platform::make<DelayedCall>(std::move(call), delay, std::move(args));
    Ref<DelayedCall> delayedCall = std::move(sPool.back());
    sPool.pop_back();
    delayedCall->reset(std::move(call), delay, std::move(args));
    return delayedCall;
}

void DelayedCall::toPool(Ref<DelayedCall> delayedCall, Internal) {
    delayedCall->mCall = platform::Callable();
    delayedCall->mArgs = nullptr;
    delayedCall->removeEventListeners();
    sPool.push_back(std::move(delayedCall));
}

std::size_t DelayedCall::poolSize(Internal) {
    return sPool.size();
}

} // namespace engine
