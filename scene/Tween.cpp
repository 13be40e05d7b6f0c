/*
 * Runs a tween in steps: advanceTime feeds time to step, which moves the current time, fires
 * onStart once, turns the time ratio into progress through the transition, writes each animated
 * property, and at the end of a run either starts the next run or announces completion. A start
 * delay and the pause between runs are kept as a negative current time that step must first climb
 * back over. Both reset overloads share resetTimes and differ only in how they set the transition.
 * A class-wide pool recycles tweens: fromPool takes the last one returned, and toPool drops its
 * references before storing it.
 */
#include "scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "platform/Error.h"
#include "platform/Number.h"
#include "scene/Internal.h"
#include "scene/TransitionFunction.h"

namespace engine {

namespace {

// Floor for the total time, so the ratio current / total never divides by zero; a zero or negative
// time becomes 0.0001.
constexpr double kMinimumTime = 0.0001;
constexpr const char* kBadTransition = "Transition must be either a string or a function";

// An empty callable is skipped, and a null argument list means a call with no arguments.
void callWith(const platform::Callable& call, const Value::List& args) {
    if (!call) return;
    if (args)
        call.call(std::span<const Value>(*args));
    else
        call.call({});
}

// Every coercion failure raises the same kind of platform::Error, naming the value and the kind it
// was expected to be.
[[noreturn]] void coercionFailed(const Value& value, const char* kind) {
    throw platform::Error("Type Coercion failed: cannot convert " + value.toString() + " to " + kind, 1034);
}

// None gives an empty callable, which clears the callback; any other value that is not callable
// raises an error.
platform::Callable callableOf(const Value& value) {
    if (value.isNone()) return {};
    if (!value.isCallable()) coercionFailed(value, "Function");
    return value.callable();
}

// None gives a null list, which callWith treats as no arguments.
Value::List listOf(const Value& value) {
    if (value.isNone()) return nullptr;
    if (!value.isList()) coercionFailed(value, "Array");
    return value.list();
}

} // namespace

// One pool shared by every tween in the process.
std::vector<Ref<Tween>> Tween::sTweenPool;

Tween::Tween(Ref<platform::Object> target, double time, std::string_view transition) {
    reset(std::move(target), time, transition);
}

Tween::Tween(Ref<platform::Object> target, double time, Transition transition) {
    reset(std::move(target), time, std::move(transition));
}

Tween::~Tween() = default;

void Tween::resetTimes(Ref<platform::Object> target, double time) {
    mTarget = std::move(target);
    mCurrentTime = 0;
    mTotalTime = std::max(kMinimumTime, time);
    // The delay is zeroed directly rather than through setDelay, since the current time was
    // already set to 0 above.
    mProgress = mDelay = mRepeatDelay = 0;
    mOnStart = mOnUpdate = mOnRepeat = mOnComplete = platform::Callable();
    mOnStartArgs = mOnUpdateArgs = mOnRepeatArgs = mOnCompleteArgs = nullptr;
    mReverse = false;
    mRoundToInt = false;
    mRepeatCount = 1;
    // -1 means not started; the first step that brings the current time above zero raises it to 0
    // and fires onStart.
    mCurrentCycle = -1;
    // The animations belong to the old target's class, so they go even when the transition
    // below is refused. Clearing keeps the storage for the next use.
    mAnimations.clear();
}

// If the transition name is refused, the times, callbacks and animations have already been reset
// when the error leaves.
Tween* Tween::reset(Ref<platform::Object> target, double time, std::string_view transition) {
    resetTimes(std::move(target), time);
    setTransition(transition);
    return this;
}

Tween* Tween::reset(Ref<platform::Object> target, double time, Transition transition) {
    resetTimes(std::move(target), time);
    setTransitionFunc(std::move(transition));
    return this;
}

void Tween::animate(std::string_view property, double endValue) {
    if (!mTarget) return;
    const platform::Property* access = mTarget->properties().find(property);
    if (!access) throw platform::ArgumentError("Invalid property: " + std::string(property));
    // The start value is NaN, meaning "not read yet", so the target is only read at the first step
    // after the delay.
    mAnimations.push_back({access, std::numeric_limits<double>::quiet_NaN(), endValue});
}

void Tween::scaleTo(double factor) {
    animate("scaleX", factor);
    animate("scaleY", factor);
}

void Tween::moveTo(double x, double y) {
    animate("x", x);
    animate("y", y);
}

void Tween::fadeTo(double alpha) {
    animate("alpha", alpha);
}

void Tween::advanceTime(double time) {
    // Completion may hand this tween back to its pool and let the juggler drop it.
    Ref<Tween> self(this);
    // Time left over at the end of a run goes into the next one, or into this tween as reset by
    // its onComplete. A loop rather than recursion: a long step over a short repeating tween
    // makes many runs.
    while (time != 0 && !std::isnan(time)) {
        // A single-run tween already at its end ignores further time; a repeating tween never
        // rests at its end, because reaching it sets the current time to minus the repeat delay.
        if (mRepeatCount == 1 && mCurrentTime == mTotalTime) return;
        // step returns the carry-over, so the loop ends once a step uses up all the time or the
        // time is NaN.
        time = step(time);
    }
}

double Tween::step(double time) {
    double previousTime = mCurrentTime;
    double restTime = mTotalTime - mCurrentTime;
    // Measured before clamping: with total 1, current 0.8 and a step of 0.5, the rest is 0.2 and
    // the carry-over 0.3.
    double carryOverTime = restTime < time ? time - restTime : 0;

    mCurrentTime += time;
    // Still inside the delay or a pause: the whole step is used up. With a delay of 0.5 the
    // current time is -0.5, and a step of 0.3 leaves it at -0.2.
    if (mCurrentTime <= 0) return 0;
    if (mCurrentTime > mTotalTime) mCurrentTime = mTotalTime;

    // onStart fires once per tween, on the step that leaves the initial delay; repeats skip it
    // because the cycle is then already 0 or more.
    if (mCurrentCycle < 0 && previousTime <= 0 && mCurrentTime > 0) {
        ++mCurrentCycle;
        callWith(mOnStart, mOnStartArgs);
    }

    double ratio = mCurrentTime / mTotalTime;
    // With reverse on, cycle 0 runs forwards, cycle 1 backwards, cycle 2 forwards again, and so
    // on.
    bool reversed = mReverse && mCurrentCycle % 2 == 1;
    std::size_t count = mAnimations.size();
    mProgress = reversed ? mTransitionFunc(1.0 - ratio) : mTransitionFunc(ratio);

    // The bounds and the target are re-checked on each pass, so animations added during this step
    // wait for the next one, and a cleared list or a dropped target ends the loop.
    for (std::size_t i = 0; i < count && i < mAnimations.size() && mTarget; ++i) {
        Animation& animation = mAnimations[i];
        // Start values are read once, so every run goes between the same two values.
        if (std::isnan(animation.startValue)) animation.startValue = animation.property->get(*mTarget);
        // Linear blend by progress: start 10, end 20 and progress 0.25 write 12.5. Back and
        // elastic transitions can push progress outside 0..1.
        double value = animation.startValue + mProgress * (animation.endValue - animation.startValue);
        if (mRoundToInt) value = platform::roundHalfUp(value);
        animation.property->set(*mTarget, value);
    }

    callWith(mOnUpdate, mOnUpdateArgs);

    // True only on the step that reaches the end, because the previous time must still have been
    // short of it.
    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
        if (mRepeatCount == 0 || mRepeatCount > 1) {
            // The pause between runs is handled like the start delay; a repeat count of 0 is never
            // decremented, so it repeats for ever.
            mCurrentTime = -mRepeatDelay;
            ++mCurrentCycle;
            if (mRepeatCount > 1) --mRepeatCount;
            callWith(mOnRepeat, mOnRepeatArgs);
        } else {
            // Going back to the pool clears the callback, so it is read before the announcement.
            platform::Callable onComplete = mOnComplete;
            Value::List onCompleteArgs = mOnCompleteArgs;
            dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
            // The copies are used because the fields may already be cleared by toPool.
            callWith(onComplete, onCompleteArgs);
        }
    }
    // After the last run, advanceTime's next pass stops at the end guard unless onComplete reset
    // this tween.
    return carryOverTime;
}

double Tween::getEndValue(std::string_view property) const {
    for (const Animation& animation : mAnimations)
        if (animation.property->name == property) return animation.endValue;
    throw platform::ArgumentError("The property '" + std::string(property) + "' is not animated");
}

bool Tween::isComplete() const noexcept {
    // A tween with repeat count 0 never counts as complete.
    return mCurrentTime >= mTotalTime && mRepeatCount == 1;
}

void Tween::setTransition(std::string_view name) {
    // Looked up first: a running tween must never be left without a function.
    Transition function = Transitions::getTransition(name);
    if (!function) throw platform::ArgumentError("Invalid transiton: " + std::string(name));
    mTransitionName = name;
    mTransitionFunc = std::move(function);
}

void Tween::setTransitionFunc(Transition function) {
    if (!function) throw platform::ArgumentError(kBadTransition);
    mTransitionName = "custom";
    mTransitionFunc = std::move(function);
}

void Tween::setDelay(double value) noexcept {
    // Shifts the current time by the change: from delay 0 at time 0, setting 0.5 gives time -0.5,
    // and then setting 0.2 gives -0.2.
    mCurrentTime = mCurrentTime + mDelay - value;
    mDelay = value;
}

bool Tween::assign(std::string_view name, const Value& value, Internal) {
    if (name == "transition") {
        // A value that is not text is looked up by its text form.
        setTransition(value.isText() ? value.text() : value.toString());
    } else if (name == "transitionFunc") {
        // Only a TransitionFunction object is taken here; a bare callable is refused with the same
        // error as an empty function.
        auto function = value.objectAs<TransitionFunction>();
        if (!function) throw platform::ArgumentError(kBadTransition);
        setTransitionFunc(function->function());
    } else if (name == "delay") {
        setDelay(value.toNumber());
    } else if (name == "repeatCount") {
        setRepeatCount(platform::toInt32(value.toNumber()));
    } else if (name == "repeatDelay") {
        setRepeatDelay(value.toNumber());
    } else if (name == "reverse") {
        setReverse(value.toBoolean());
    } else if (name == "roundToInt") {
        setRoundToInt(value.toBoolean());
    } else if (name == "onStart") {
        setOnStart(callableOf(value));
    } else if (name == "onUpdate") {
        setOnUpdate(callableOf(value));
    } else if (name == "onRepeat") {
        setOnRepeat(callableOf(value));
    } else if (name == "onComplete") {
        setOnComplete(callableOf(value));
    } else if (name == "onStartArgs") {
        setOnStartArgs(listOf(value));
    } else if (name == "onUpdateArgs") {
        setOnUpdateArgs(listOf(value));
    } else if (name == "onRepeatArgs") {
        setOnRepeatArgs(listOf(value));
    } else if (name == "onCompleteArgs") {
        setOnCompleteArgs(listOf(value));
    } else if (name == "nextTween") {
        // None passes through to setNextTween; any other value that is not a Tween raises a
        // coercion error.
        if (!value.isNone() && !value.objectAs<Tween>()) coercionFailed(value, "Tween");
        setNextTween(value.objectAs<Tween>());
    } else {
        return false;
    }
    return true;
}

Ref<Tween> Tween::fromPool(Ref<platform::Object> target, double time, std::string_view transition,
                           Internal key) {
    // An empty pool makes a fresh tween instead.
    if (sTweenPool.empty()) return platform::make<Tween>(std::move(target), time, transition);
    Ref<Tween> tween = std::move(sTweenPool.back());
    sTweenPool.pop_back();
    // If reset throws, the tween goes back to the pool before the error is rethrown, so it is not
    // lost.
    try {
        tween->reset(std::move(target), time, transition);
    } catch (...) {
        toPool(std::move(tween), key);
        throw;
    }
    return tween;
}

void Tween::toPool(Ref<Tween> tween, Internal) {
    tween->mOnStart = tween->mOnUpdate = tween->mOnRepeat = tween->mOnComplete = platform::Callable();
    tween->mOnStartArgs = tween->mOnUpdateArgs = tween->mOnRepeatArgs = tween->mOnCompleteArgs = nullptr;
    tween->mTarget = nullptr;
    // Cleared here; the reset in fromPool sets a new transition.
    tween->mTransitionFunc = nullptr;
    // The animations point into the old target's class; the storage stays for the next use.
    tween->mAnimations.clear();
    // Removed so that listeners added by the previous user never hear the next user's events.
    tween->removeEventListeners();
    // The juggler reads the follow-up after the tween came back here, so it stays.
    sTweenPool.push_back(std::move(tween));
}

std::size_t Tween::poolSize(Internal) {
    return sTweenPool.size();
}

} // namespace engine
