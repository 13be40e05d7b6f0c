/*
 * Builds the "touch" event around the processor's shared list of current touches, recording the
 * latest touch timestamp and copying the touches into the event's data. `reset` makes the same
 * object ready for another pass, so `takeTimestamp` and `fillData` run both from the constructor
 * and from `reset`. `dispatch` walks one bubble chain per call. It adds every object it reaches to
 * `mVisitedObjects`, which lasts for the whole pass and is emptied only by `reset`. The query
 * methods filter the shared list by target and phase each time they are called.
 */
#include "scene/TouchEvent.h"

#include <algorithm>

#include "scene/DisplayObject.h"
#include "scene/EventDispatcher.h"
#include "scene/Internal.h"

namespace engine {

// A null list becomes an empty one, so every later method may dereference `mTouches` without
// checking.
TouchEvent::TouchEvent(std::string type, std::shared_ptr<const TouchList> touches, bool shiftKey,
                       bool ctrlKey, bool bubbles)
    : Event(std::move(type), bubbles),
      mTouches(touches ? std::move(touches) : std::make_shared<const TouchList>()), mShiftKey(shiftKey),
      mCtrlKey(ctrlKey) {
    // Runs after `mTouches` is initialised, since it reads the list. Touches stamped 0.5 and 1.2
    // give 1.2; an empty list leaves -1.
    takeTimestamp();
    fillData(Internal());
}

TouchEvent::TouchEvent(std::string type, TouchList touches, bool shiftKey, bool ctrlKey, bool bubbles)
    : TouchEvent(std::move(type), std::make_shared<const TouchList>(std::move(touches)), shiftKey, ctrlKey,
                 bubbles) {}

TouchEvent::~TouchEvent() = default;

void TouchEvent::takeTimestamp() {
    // A NaN timestamp never compares greater, so it never wins.
    mTimestamp = -1.0;
    for (const Ref<Touch>& touch : *mTouches)
        if (touch->timestamp() > mTimestamp) mTimestamp = touch->timestamp();
}

void TouchEvent::fillData(Internal key) {
    // A list nobody else holds is refilled in place, so a reused event allocates nothing.
    Value::List list = data().list();
    // Apart from this local copy and the event's own data, any further holder means a listener
    // kept the old list, so a new one is made rather than changing what that listener sees.
    if (!list || list.use_count() > 2)
        list = std::make_shared<platform::ValueList>();
    else
        list->clear();
    list->reserve(mTouches->size());
    for (const Ref<Touch>& touch : *mTouches)
        list->emplace_back(touch);
    // Set even when the list was refilled in place, so the data is always a value wrapping the
    // current list.
    setData(Value(std::move(list)), key);
}

void TouchEvent::reset(bool shiftKey, bool ctrlKey, Internal key) {
    // The data is taken before `Event::reset` and handed back to it, so the old list survives the
    // reset and `fillData` can reuse it.
    Value data = this->data();
    Event::reset(TOUCH, true, std::move(data), key);
    mShiftKey = shiftKey;
    mCtrlKey = ctrlKey;
    // Emptied here, so the objects reached in the last pass can hear the event again in this one.
    mVisitedObjects.clear();
    takeTimestamp();
    fillData(key);
}

TouchList TouchEvent::getTouches(const DisplayObject* target, std::string_view phase) const {
    TouchList result;
    return getTouches(target, phase, result);
}

TouchList& TouchEvent::getTouches(const DisplayObject* target, std::string_view phase,
                                  TouchList& result) const {
    // An empty `phase` matches every phase; otherwise it must equal the touch's phase text
    // exactly.
    for (const Ref<Touch>& touch : *mTouches)
        if (touch->isTouching(target) && (phase.empty() || touch->phase() == phase)) result.push_back(touch);
    return result;
}

Touch* TouchEvent::getTouch(const DisplayObject* target, std::string_view phase, std::int32_t id) const {
    for (const Ref<Touch>& touch : *mTouches) {
        if (!touch->isTouching(target) || (!phase.empty() && touch->phase() != phase)) continue;
        // With `id` -1 the first touch over the target is returned; with `id` 3 the walk goes past
        // other matching touches until it finds touch 3.
        if (id < 0 || touch->id() == id) return touch.get();
    }
    return nullptr;
}

bool TouchEvent::interactsWith(const DisplayObject* target) const {
    return std::any_of(mTouches->begin(), mTouches->end(), [target](const Ref<Touch>& touch) {
        // A hovering touch counts as interacting, so hover feedback is reported too.
        return touch->isTouching(target) && touch->phase() != TouchPhase::ENDED;
    });
}

void TouchEvent::dispatch(const std::vector<Ref<EventDispatcher>>& chain) {
    if (chain.empty()) return;
    Internal key;
    std::size_t count = bubbles() ? chain.size() : 1;
    // The current target is restored once the walk ends, even though every element of the chain is
    // reached with the chain's first element as target.
    Ref<EventDispatcher> previousTarget(target());
    // Held here: a listener may change the chain's owner (a new target) during the walk.
    Ref<EventDispatcher> first = chain.front();
    setTarget(first.get(), key);
    for (std::size_t i = 0; i < count && i < chain.size(); ++i) {
        Ref<EventDispatcher> element = chain[i];
        // An object already reached through another touch's chain in this pass is skipped, but the
        // walk goes on to its parents.
        if (std::find(mVisitedObjects.begin(), mVisitedObjects.end(), element) != mVisitedObjects.end())
            continue;
        bool stopped = element->invokeEvent(this, key);
        // Recorded even when its listeners stop propagation, so it is not reached again through
        // another chain.
        mVisitedObjects.push_back(element);
        // Stopping ends only this chain; the other chains of the same pass are still dispatched.
        if (stopped) break;
    }
    setTarget(previousTarget.get(), key);
}

} // namespace engine
