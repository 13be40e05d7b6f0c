#include "scene/Juggler.h"

#include "platform/Error.h"
#include "scene/DelayedCall.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "scene/Internal.h"
#include "scene/Transitions.h"
#include "scene/Tween.h"

namespace engine {

namespace {

// Marks which slot is being advanced for as long as the object's advanceTime runs, also when it
// throws.
class AdvancingSlot {
public:
    AdvancingSlot(std::size_t& marker, std::size_t slot) : mMarker(marker), mOuter(marker) { marker = slot; }
    ~AdvancingSlot() { mMarker = mOuter; }
    AdvancingSlot(const AdvancingSlot&) = delete;
    AdvancingSlot& operator=(const AdvancingSlot&) = delete;

private:
    std::size_t& mMarker;
    std::size_t mOuter;
};

} // namespace

Juggler::Juggler() = default;

Juggler::~Juggler() {
    // What this juggler held may live on elsewhere; none of it may call back into it.
    for (const Slot& slot : mObjects)
        if (slot.object) releaseListeners(slot.object);
}

void Juggler::add(IAnimatable* object) {
    if (!object || contains(object)) return;
    mObjects.push_back({object, Ref<platform::Object>(dynamic_cast<platform::Object*>(object))});
    if (auto* dispatcher = dynamic_cast<EventDispatcher*>(object))
        dispatcher->addEventListener(Event::REMOVE_FROM_JUGGLER, Listener::bind<&Juggler::onRemove>(this));
}

bool Juggler::contains(const IAnimatable* object) const noexcept {
    return object && indexOf(object) != npos;
}

void Juggler::remove(IAnimatable* object) {
    if (!object) return;
    releaseListeners(object);
    std::size_t index = indexOf(object);
    if (index == npos) return;
    mObjects[index].object = nullptr;
    // Released last: the object may go away with it.
    Ref<platform::Object> released = std::move(mObjects[index].hold);
}

void Juggler::removeTweens(const platform::Object* target) {
    if (!target) return;
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        auto* tween = dynamic_cast<Tween*>(mObjects[i].object);
        if (!tween || tween->target() != target) continue;
        releaseListeners(tween);
        mObjects[i].object = nullptr;
        Ref<platform::Object> released = std::move(mObjects[i].hold);
    }
}

bool Juggler::containsTweens(const platform::Object* target) const {
    if (!target) return false;
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        auto* tween = dynamic_cast<Tween*>(mObjects[i].object);
        if (tween && tween->target() == target) return true;
    }
    return false;
}

void Juggler::purge() {
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        if (!mObjects[i].object) continue;
        releaseListeners(mObjects[i].object);
        mObjects[i].object = nullptr;
        Ref<platform::Object> released = std::move(mObjects[i].hold);
    }
}

DelayedCall* Juggler::addDelayedCall(const platform::Callable& call, double delay, int repeatCount,
                                     Value::List args) {
    if (!call) return nullptr;
    Internal key;
    Ref<DelayedCall> delayedCall = DelayedCall::fromPool(call, delay, std::move(args), key);
    delayedCall->setRepeatCount(repeatCount);
    delayedCall->addEventListener(Event::REMOVE_FROM_JUGGLER,
                                  Listener::bind<&Juggler::onPooledDelayedCallComplete>(this));
    add(delayedCall.get());
    return delayedCall.get();
}

Tween* Juggler::tween(Ref<platform::Object> target, double time,
                      std::initializer_list<TweenProperty> properties) {
    return tween(std::move(target), time,
                 std::span<const TweenProperty>(properties.begin(), properties.size()));
}

Tween* Juggler::tween(Ref<platform::Object> target, double time, std::span<const TweenProperty> properties) {
    Internal key;
    Ref<Tween> tween = Tween::fromPool(target, time, Transitions::LINEAR, key);
    try {
        for (const auto& [name, value] : properties) {
            if (tween->assign(name, value, key)) continue;
            // Without a target no other key can mean anything.
            if (!target || !target->properties().find(name))
                throw platform::ArgumentError("Invalid property: " + std::string(name));
            tween->animate(name, value.number(0));
        }
    } catch (...) {
        Tween::toPool(std::move(tween), key);
        throw;
    }
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER,
                            Listener::bind<&Juggler::onPooledTweenComplete>(this));
    add(tween.get());
    return tween.get();
}

void Juggler::advanceTime(double time) {
    // A callback may drop the last reference to this juggler; it lives until the pass ends.
    Ref<Juggler> self(this);
    std::size_t count = mObjects.size();
    mElapsedTime += time;
    if (count == 0) return;

    // Objects move down over empty slots as the pass goes, so the list is compacted in place.
    std::size_t free = 0;
    std::size_t i = 0;
    for (; i < count; ++i) {
        if (!mObjects[i].object) continue;
        if (free != i) {
            mObjects[free] = std::move(mObjects[i]);
            mObjects[i] = Slot();
        }
        IAnimatable* object = mObjects[free].object;
        // The object may be removed while it runs; it lives until it returns.
        Ref<platform::Object> keep = mObjects[free].hold;
        {
            AdvancingSlot advancing(mAdvancing, free);
            object->advanceTime(time);
        }
        ++free;
    }

    if (free != i) {
        // Objects appended during the pass move down behind the ones that were advanced.
        count = mObjects.size();
        for (; i < count; ++i, ++free)
            mObjects[free] = std::move(mObjects[i]);
        mObjects.resize(free);
    }
}

std::size_t Juggler::indexOf(const IAnimatable* object) const noexcept {
    // An object that removes itself while it runs is found at once.
    if (mAdvancing < mObjects.size() && mObjects[mAdvancing].object == object) return mAdvancing;
    for (std::size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i].object == object) return i;
    return npos;
}

void Juggler::releaseListeners(IAnimatable* object) {
    auto* dispatcher = dynamic_cast<EventDispatcher*>(object);
    if (!dispatcher) return;
    dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER, Listener::bind<&Juggler::onRemove>(this));
    // A pooled object taken away unfinished stays out of the pool, and never calls back into
    // a juggler that may be gone by the time it finishes somewhere else.
    dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER,
                                    Listener::bind<&Juggler::onPooledTweenComplete>(this));
    dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER,
                                    Listener::bind<&Juggler::onPooledDelayedCallComplete>(this));
}

void Juggler::onPooledDelayedCallComplete(Event* event) {
    if (auto* delayedCall = dynamic_cast<DelayedCall*>(event->target()))
        DelayedCall::toPool(delayedCall, Internal{});
}

void Juggler::onPooledTweenComplete(Event* event) {
    if (auto* tween = dynamic_cast<Tween*>(event->target())) Tween::toPool(tween, Internal{});
}

void Juggler::onRemove(Event* event) {
    EventDispatcher* target = event->target();
    auto* object = dynamic_cast<IAnimatable*>(target);
    if (!object) return;
    remove(object);
    // The follow-up is read after a pooled tween went back: the pool leaves it in place.
    if (auto* tween = dynamic_cast<Tween*>(target); tween && tween->isComplete()) add(tween->nextTween());
}

} // namespace engine
