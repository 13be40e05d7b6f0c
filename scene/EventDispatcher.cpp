#include "scene/EventDispatcher.h"

#include <algorithm>

#include "scene/Internal.h"

namespace engine {

std::vector<std::vector<Ref<EventDispatcher>>> EventDispatcher::sBubbleChains;
std::vector<Ref<platform::Object>> EventDispatcher::sPinnedOwners;

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener) {
    if (!mEventListeners) mEventListeners = std::make_unique<ListenerMap>();
    auto found = mEventListeners->find(type);
    if (found == mEventListeners->end()) {
        mEventListeners->emplace(type, std::make_shared<ListenerList>(1, listener));
        return;
    }
    ListenerList& list = *found->second;
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener) {
    if (!mEventListeners) return;
    auto found = mEventListeners->find(type);
    if (found == mEventListeners->end() || found->second->empty()) return;
    // A dispatch in progress keeps walking the old list.
    auto remaining = std::make_shared<ListenerList>();
    remaining->reserve(found->second->size());
    for (const Listener& each : *found->second)
        if (!(each == listener)) remaining->push_back(each);
    found->second = std::move(remaining);
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    if (!type.empty() && mEventListeners) {
        auto found = mEventListeners->find(type);
        if (found != mEventListeners->end()) mEventListeners->erase(found);
    } else {
        mEventListeners.reset();
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    if (!mEventListeners) return false;
    auto found = mEventListeners->find(type);
    return found != mEventListeners->end() && !found->second->empty();
}

void EventDispatcher::dispatchEvent(Event* event) {
    bool bubbles = event->bubbles();
    if (!bubbles && (!mEventListeners || mEventListeners->find(event->type()) == mEventListeners->end()))
        return;

    Internal key;
    // Re-dispatching from inside a listener must leave the outer dispatch's target in place.
    Ref<EventDispatcher> previous(event->target());
    event->setTarget(this, key);
    if (bubbles && isDisplayObject())
        bubbleEvent(event, key);
    else
        invokeEvent(event, key);
    if (previous) event->setTarget(previous.get(), key);
}

bool EventDispatcher::invokeEvent(Event* event, Internal key) {
    std::shared_ptr<ListenerList> list;
    if (mEventListeners) {
        auto found = mEventListeners->find(event->type());
        if (found != mEventListeners->end()) list = found->second;
    }
    std::size_t count = list ? list->size() : 0;
    if (count == 0) return false;

    event->setCurrentTarget(this, key);
    // A listener may remove a later one and drop that listener's object; the later one is still
    // called, so every object the walk will call stays alive until the walk ends.
    PinnedOwners pinned(*list, count);
    // The list object and the count are fixed here: listeners appended during the walk wait for
    // the next dispatch, and a removal replaces the list rather than changing this one.
    for (std::size_t i = 0; i < count; ++i) {
        // A copy: a listener appended during the call may move the list's storage.
        Listener listener = (*list)[i];
        listener(event);
        if (event->stopsImmediatePropagation()) return true;
    }
    return event->stopsPropagation();
}

EventDispatcher::PinnedOwners::PinnedOwners(const ListenerList& listeners, std::size_t count)
    : mFirst(sPinnedOwners.size()) {
    for (std::size_t i = 0; i < count; ++i)
        if (Ref<platform::Object> owner = listeners[i].owner()) sPinnedOwners.push_back(std::move(owner));
}

EventDispatcher::PinnedOwners::~PinnedOwners() {
    // Releasing may destroy an object whose teardown dispatches again, which pins and unpins
    // above this walk's entries; each is taken off the stack before it is released.
    while (sPinnedOwners.size() > mFirst) {
        Ref<platform::Object> owner = std::move(sPinnedOwners.back());
        sPinnedOwners.pop_back();
    }
}

void EventDispatcher::bubbleEvent(Event* event, Internal key) {
    std::vector<Ref<EventDispatcher>> chain;
    if (!sBubbleChains.empty()) {
        chain = std::move(sBubbleChains.back());
        sBubbleChains.pop_back();
    }
    // The whole chain is built before any listener runs, so listeners that change the tree do
    // not change who hears the event.
    for (EventDispatcher* element = this; element; element = element->eventParent())
        chain.emplace_back(element);

    for (const Ref<EventDispatcher>& element : chain)
        if (element->invokeEvent(event, key)) break;

    chain.clear();
    sBubbleChains.push_back(std::move(chain));
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, Value data) {
    if (!bubbles && !hasEventListener(type)) return;
    Internal key;
    Ref<Event> event = Event::fromPool(type, bubbles, std::move(data), key);
    dispatchEvent(event.get());
    Event::toPool(std::move(event), key);
}

std::size_t EventDispatcher::bubbleChainPoolSize(Internal) {
    return sBubbleChains.size();
}

} // namespace engine
