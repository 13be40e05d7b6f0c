#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PropertyTable.h"
#include "platform/Value.h"
#include "scene/EventDispatcher.h"
#include "scene/IAnimatable.h"
#include "scene/Transitions.h"

namespace engine {

// Moves numeric properties of one target, found by name in its class's property table, from
// their values at the first step to the given end values, shaped by a transition. A tween can
// wait before it starts, run several times with a pause in between, run every second time
// backwards, round what it writes, and call back on start, update, repeat and completion.
//
// On completion it announces "removeFromJuggler" and only then calls onComplete: by then a
// tween that came from a juggler is back in the pool, and the callback may be handed the same
// object by the next `Juggler::tween`.
class Tween : public EventDispatcher, public IAnimatable {
public:
    Tween(Ref<platform::Object> target, double time, std::string_view transition = Transitions::LINEAR);
    Tween(Ref<platform::Object> target, double time, Transition transition);
    ~Tween() override;

    // Starts over with a new target, time and transition; the follow-up tween stays. An unknown
    // transition name or an empty function raises an ArgumentError after the times and
    // callbacks were reset.
    Tween* reset(Ref<platform::Object> target, double time,
                 std::string_view transition = Transitions::LINEAR);
    Tween* reset(Ref<platform::Object> target, double time, Transition transition);

    // Animates the target's property towards `endValue`, from the value it has at the first step
    // after the delay. Nothing happens without a target; a name the target's class does not
    // offer raises an ArgumentError.
    void animate(std::string_view property, double endValue);
    void scaleTo(double factor);
    void moveTo(double x, double y);
    void fadeTo(double alpha);

    void advanceTime(double time) override;

    // The end value of the first animation of `property`.
    double getEndValue(std::string_view property) const;

    bool isComplete() const noexcept;
    platform::Object* target() const noexcept { return mTarget.get(); }
    double totalTime() const noexcept { return mTotalTime; }
    // Negative while the start delay or a pause between runs lasts.
    double currentTime() const noexcept { return mCurrentTime; }
    double progress() const noexcept { return mProgress; }

    const std::string& transition() const noexcept { return mTransitionName; }
    // An unknown name raises an ArgumentError and keeps the transition there was.
    void setTransition(std::string_view name);
    const Transition& transitionFunc() const noexcept { return mTransitionFunc; }
    // The tween's transition is then called "custom". An empty function is refused.
    void setTransitionFunc(Transition function);

    double delay() const noexcept { return mDelay; }
    void setDelay(double value) noexcept;
    // Runs still to come including the current one: 0 runs for ever.
    int repeatCount() const noexcept { return mRepeatCount; }
    void setRepeatCount(int value) noexcept { mRepeatCount = value; }
    double repeatDelay() const noexcept { return mRepeatDelay; }
    void setRepeatDelay(double value) noexcept { mRepeatDelay = value; }
    bool reverse() const noexcept { return mReverse; }
    void setReverse(bool value) noexcept { mReverse = value; }
    bool roundToInt() const noexcept { return mRoundToInt; }
    void setRoundToInt(bool value) noexcept { mRoundToInt = value; }

    // Each callback is called with the values of its argument list.
    const platform::Callable& onStart() const noexcept { return mOnStart; }
    void setOnStart(platform::Callable callback) { mOnStart = std::move(callback); }
    const platform::Callable& onUpdate() const noexcept { return mOnUpdate; }
    void setOnUpdate(platform::Callable callback) { mOnUpdate = std::move(callback); }
    const platform::Callable& onRepeat() const noexcept { return mOnRepeat; }
    void setOnRepeat(platform::Callable callback) { mOnRepeat = std::move(callback); }
    const platform::Callable& onComplete() const noexcept { return mOnComplete; }
    void setOnComplete(platform::Callable callback) { mOnComplete = std::move(callback); }
    const Value::List& onStartArgs() const noexcept { return mOnStartArgs; }
    void setOnStartArgs(Value::List args) { mOnStartArgs = std::move(args); }
    const Value::List& onUpdateArgs() const noexcept { return mOnUpdateArgs; }
    void setOnUpdateArgs(Value::List args) { mOnUpdateArgs = std::move(args); }
    const Value::List& onRepeatArgs() const noexcept { return mOnRepeatArgs; }
    void setOnRepeatArgs(Value::List args) { mOnRepeatArgs = std::move(args); }
    const Value::List& onCompleteArgs() const noexcept { return mOnCompleteArgs; }
    void setOnCompleteArgs(Value::List args) { mOnCompleteArgs = std::move(args); }

    // The tween a juggler adds when this one completes in it.
    Tween* nextTween() const noexcept { return mNextTween.get(); }
    void setNextTween(Ref<Tween> tween) { mNextTween = std::move(tween); }

    // Framework-internal: assigns one of the writable settings above by its name, as a juggler
    // does for the keys of a tween's description. False when `name` is not one of them; a value
    // of the wrong kind raises an error.
    bool assign(std::string_view name, const Value& value, Internal);

    // Framework-internal: the class-wide pool of spare tweens, last returned first out.
    static Ref<Tween> fromPool(Ref<platform::Object> target, double time, std::string_view transition,
                               Internal);
    static void toPool(Ref<Tween> tween, Internal);
    static std::size_t poolSize(Internal);

private:
    // One animated property: how to reach it, where it started (NaN until the first step) and
    // where it ends. The same property may appear twice; the later entry wins.
    struct Animation {
        const platform::Property* property = nullptr;
        double startValue = 0;
        double endValue = 0;
    };

    void resetTimes(Ref<platform::Object> target, double time);
    // One run's worth of a step; returns the time left over past the end of the run.
    double step(double time);

    Ref<platform::Object> mTarget;
    Transition mTransitionFunc;
    std::string mTransitionName;
    std::vector<Animation> mAnimations;

    platform::Callable mOnStart;
    platform::Callable mOnUpdate;
    platform::Callable mOnRepeat;
    platform::Callable mOnComplete;
    Value::List mOnStartArgs;
    Value::List mOnUpdateArgs;
    Value::List mOnRepeatArgs;
    Value::List mOnCompleteArgs;

    double mTotalTime = 0;
    double mCurrentTime = 0;
    double mProgress = 0;
    double mDelay = 0;
    bool mRoundToInt = false;
    Ref<Tween> mNextTween;
    int mRepeatCount = 1;
    double mRepeatDelay = 0;
    bool mReverse = false;
    int mCurrentCycle = -1;

    static std::vector<Ref<Tween>> sTweenPool;
};

} // namespace engine
