/*
 * Implements events and their shared pool. `fromPool` takes the most recently returned event and
 * resets its type, bubbles flag, payload, targets and stop flags, or makes a new event when the
 * pool is empty; `toPool` drops the event's targets and payload and stacks it for the next
 * `fromPool`.
 */
#include "scene/Event.h"

#include "scene/EventDispatcher.h"
#include "scene/Internal.h"
#include "scene/Utils.h"

namespace engine {

std::vector<Ref<Event>> Event::sEventPool;

Event::Event(std::string type, bool bubbles, Value data)
    : mType(std::move(type)), mBubbles(bubbles), mData(std::move(data)) {}

Event::~Event() = default;

std::string Event::toString() const {
    return formatString("[{0} type=\"{1}\" bubbles={2}]", platform::className(*this), mType, mBubbles);
}

void Event::setTarget(EventDispatcher* target, Internal) {
    mTarget = target;
}

void Event::setCurrentTarget(EventDispatcher* target, Internal) {
    mCurrentTarget = target;
}

void Event::setData(Value data, Internal) {
    mData = std::move(data);
}

Event* Event::reset(const std::string& type, bool bubbles, Value data, Internal) {
    // Assigning keeps the text's storage, so a pooled event allocates nothing once warm.
    mType = type;
    mBubbles = bubbles;
    mData = std::move(data);
    mTarget = nullptr;
    mCurrentTarget = nullptr;
    // Cleared here rather than in `toPool`, so a reused event that was stopped earlier propagates
    // again.
    mStopsPropagation = mStopsImmediatePropagation = false;
    return this;
}

Ref<Event> Event::fromPool(const std::string& type, bool bubbles, Value data, Internal key) {
    if (sEventPool.empty()) return platform::make<Event>(type, bubbles, std::move(data));
    Ref<Event> event = std::move(sEventPool.back());
    sEventPool.pop_back();
    event->reset(type, bubbles, std::move(data), key);
    return event;
}

void Event::toPool(Ref<Event> event, Internal) {
    // Clearing the references keeps a pooled event from holding dispatchers or a payload alive;
    // its stop flags stay set until `reset`.
    event->mTarget = nullptr;
    event->mCurrentTarget = nullptr;
    event->mData = Value();
    sEventPool.push_back(std::move(event));
}

std::size_t Event::poolSize(Internal) {
    return sEventPool.size();
}

} // namespace engine
