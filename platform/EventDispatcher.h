#pragma once

#include "platform/Event.h"
#include "platform/EventListener.h"
#include "platform/Object.h"

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The base of every native object that announces events: the stage, the GPU layer, timers, the
// application. Listeners run in order of priority (higher first), then of registration.
//
// A listener added normally keeps the object whose method it is alive, as a closure would. A
// weak listener does not: once nothing but weak listeners holds that object, the listeners are
// dropped (before the next delivery to them, or when the main loop collects them after each
// turn) and the object is released. So an object may listen weakly to a dispatcher it owns, or
// that outlives it, without keeping itself alive.
class EventDispatcher : public Object {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    // Adding a listener that is already registered for the type changes nothing.
    void addEventListener(const std::string& type, EventListener listener, int priority = 0,
                          bool useWeakReference = false);
    void removeEventListener(const std::string& type, const EventListener& listener);
    bool hasEventListener(const std::string& type) const;

    // Dispatches synchronously: an error thrown by a listener stops the dispatch and reaches the
    // caller. Returns false when a listener prevented the default action.
    bool dispatchEvent(const Ref<Event>& event);

    // Delivers an event the way the runtime does: an error thrown by a listener is caught and
    // logged, and the other listeners still run. Used by the platform's own event sources.
    bool deliverEvent(const Ref<Event>& event);

    // Drops every weak listener whose object nothing else holds (see above).
    static void collectWeakListeners();

private:
    struct Entry {
        EventListener listener;
        int priority = 0;
        bool weak = false;
        bool removed = false;
        Ref<Object> hold;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;
    // A delivery walks the list it found and holds it meanwhile: a change made while one is
    // held replaces the list instead of changing it, so a delivery neither copies the list nor
    // sees what changed during it.
    using SharedList = std::shared_ptr<EntryList>;

    bool dispatch(const Ref<Event>& event, bool catchErrors);
    void releaseEntry(Entry& entry);
    bool collectOwn(std::vector<Ref<Object>>& doomed);
    // The list itself, or a copy put in its place while a delivery holds it.
    static EntryList& writable(SharedList& list);

    std::unordered_map<std::string, SharedList> mListeners;
    int mWeakCount = 0;
};

// Logs an error that escaped an event listener, a timer or a queued task, in the runtime's way.
void logUncaughtError(const std::exception& error);

} // namespace platform
