#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Object.h"
#include "platform/Value.h"
#include "scene/IAnimatable.h"

namespace engine {

using platform::Ref;
using platform::Value;

class DelayedCall;
class Event;
class Tween;

// One key of a tween's description for `Juggler::tween`: a writable setting of the tween
// ("transition", "delay", "onComplete", ...) or a numeric property of the target ("x").
using TweenProperty = std::pair<std::string_view, Value>;

// Holds animatable objects and advances them all whenever it is advanced itself. Objects are
// advanced in the order they were added. An object added during a pass waits for the next pass;
// one removed during a pass is not advanced any more in it. Removal only empties the object's
// slot; the pass that runs anyway squeezes empty slots out.
//
// Tweens and delayed calls made here come from class-wide pools and go back by themselves when
// they finish (on "removeFromJuggler"); do not keep one after it finished.
class Juggler : public platform::Object, public IAnimatable {
public:
    Juggler();
    ~Juggler() override;

    // Nothing happens for null or for an object already held.
    void add(IAnimatable* object);
    bool contains(const IAnimatable* object) const noexcept;
    void remove(IAnimatable* object);
    // Removes every tween of `target`; a pooled tween removed so never goes back to the pool.
    void removeTweens(const platform::Object* target);
    bool containsTweens(const platform::Object* target) const;
    // Empties every slot; the list keeps its length until the next pass.
    void purge();

    // Calls `call` with `args` once after `delay` seconds; null (and nothing added) for an
    // empty callable.
    template <class... Args>
    DelayedCall* delayCall(const platform::Callable& call, double delay, Args&&... args) {
        return addDelayedCall(call, delay, 1, listOf(std::forward<Args>(args)...));
    }
    // Calls `call` with `args` every `interval` seconds, `repeatCount` times (0: without end).
    template <class... Args>
    DelayedCall* repeatCall(const platform::Callable& call, double interval, int repeatCount = 0,
                            Args&&... args) {
        return addDelayedCall(call, interval, repeatCount, listOf(std::forward<Args>(args)...));
    }

    // A pooled tween of `target` over `time` seconds, already added, built from `properties` in
    // their order: a key that names a writable setting of the tween is assigned to it, one that
    // names a numeric property of the target is animated towards the value (0 when the value is
    // not a number). Any other key raises an ArgumentError and nothing is added.
    Tween* tween(Ref<platform::Object> target, double time, std::initializer_list<TweenProperty> properties);
    Tween* tween(Ref<platform::Object> target, double time, std::span<const TweenProperty> properties);

    void advanceTime(double time) override;

    // The sum of every time this juggler was advanced by.
    double elapsedTime() const noexcept { return mElapsedTime; }

protected:
    // A slot holds the object and, when it is a counted object, a reference that keeps it alive.
    struct Slot {
        IAnimatable* object = nullptr;
        Ref<platform::Object> hold;
    };

    // The list itself, empty slots included.
    std::vector<Slot>& objects() noexcept { return mObjects; }

private:
    template <class... Args> static Value::List listOf(Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            return nullptr;
        else
            return std::make_shared<platform::ValueList>(
                platform::ValueList{Value(std::forward<Args>(args))...});
    }

    DelayedCall* addDelayedCall(const platform::Callable& call, double delay, int repeatCount,
                                Value::List args);
    std::size_t indexOf(const IAnimatable* object) const noexcept;
    void releaseListeners(IAnimatable* object);
    void onPooledDelayedCallComplete(Event* event);
    void onPooledTweenComplete(Event* event);
    void onRemove(Event* event);

    std::vector<Slot> mObjects;
    double mElapsedTime = 0;
    // The slot of the object being advanced, where it most likely removes itself from.
    std::size_t mAdvancing = npos;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

} // namespace engine
