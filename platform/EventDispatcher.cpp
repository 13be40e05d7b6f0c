#include "platform/EventDispatcher.h"

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/UncaughtErrorEvents.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

namespace {

// How many weak listeners hold each object, and which dispatchers have weak listeners. Both
// live until the process ends, so that dispatchers destroyed during static destruction still
// find them.
struct WeakRegistry {
    std::unordered_map<const Object*, int> holds;
    std::unordered_set<EventDispatcher*> dispatchers;
};

WeakRegistry& weakRegistry() {
    static auto* registry = new WeakRegistry;
    return *registry;
}

// True when only weak listeners still hold the object.
bool onlyWeaklyHeld(const Object* object) {
    auto& holds = weakRegistry().holds;
    auto it = holds.find(object);
    return it != holds.end() && object->refCount() <= it->second;
}

} // namespace

void logUncaughtError(const std::exception& error) {
    // The application may take the error over and keep it out of the log.
    if (UncaughtErrorEvents::notify(error)) return;
    if (auto* platformError = dynamic_cast<const Error*>(&error);
        platformError && platformError->errorID() != 0) {
        trace("Error #" + std::to_string(platformError->errorID()) + ": " + platformError->message());
    } else {
        trace(std::string("Error: ") + error.what());
    }
}

EventDispatcher::~EventDispatcher() {
    for (auto& [type, entries] : mListeners) {
        for (auto& entry : *entries)
            releaseEntry(*entry);
    }
    if (mWeakCount > 0) weakRegistry().dispatchers.erase(this);
}

void EventDispatcher::releaseEntry(Entry& entry) {
    entry.removed = true;
    if (entry.weak && entry.hold) {
        auto& holds = weakRegistry().holds;
        auto it = holds.find(entry.hold.get());
        if (it != holds.end() && --it->second == 0) holds.erase(it);
        if (--mWeakCount == 0) weakRegistry().dispatchers.erase(this);
    }
    // Releasing may destroy the listener's object; the entry is already marked.
    Ref<Object> hold = std::move(entry.hold);
}

EventDispatcher::EntryList& EventDispatcher::writable(SharedList& list) {
    if (!list) {
        list = std::make_shared<EntryList>();
    } else if (list.use_count() > 1) {
        list = std::make_shared<EntryList>(*list);
    }
    return *list;
}

void EventDispatcher::addEventListener(const std::string& type, EventListener listener, int priority,
                                       bool useWeakReference) {
    if (!listener) throw ArgumentError("Parameter listener must be non-null.");
    SharedList& list = mListeners[type];
    if (list) {
        for (const auto& entry : *list) {
            if (entry->listener.matches(listener)) return;
        }
    }
    EntryList& entries = writable(list);
    auto entry = std::make_shared<Entry>();
    entry->priority = priority;
    entry->weak = useWeakReference && listener.object() != nullptr;
    entry->hold = Ref<Object>(listener.object());
    entry->listener = std::move(listener);
    if (entry->weak) {
        ++weakRegistry().holds[entry->hold.get()];
        if (mWeakCount++ == 0) weakRegistry().dispatchers.insert(this);
    }
    // After every entry of the same or a higher priority: equal priorities keep their order.
    auto at = std::find_if(entries.begin(), entries.end(),
                           [priority](const auto& e) { return e->priority < priority; });
    entries.insert(at, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener) {
    auto list = mListeners.find(type);
    if (list == mListeners.end()) return;
    const EntryList& current = *list->second;
    auto found = std::find_if(current.begin(), current.end(),
                              [&](const auto& e) { return e->listener.matches(listener); });
    if (found == current.end()) return;
    auto index = found - current.begin();
    EntryList& entries = writable(list->second);
    std::shared_ptr<Entry> entry = entries[static_cast<std::size_t>(index)];
    entries.erase(entries.begin() + index);
    if (entries.empty()) mListeners.erase(list);
    releaseEntry(*entry);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    auto list = mListeners.find(type);
    return list != mListeners.end() && !list->second->empty();
}

bool EventDispatcher::dispatchEvent(const Ref<Event>& event) {
    return dispatch(event, false);
}

bool EventDispatcher::deliverEvent(const Ref<Event>& event) {
    return dispatch(event, true);
}

bool EventDispatcher::dispatch(const Ref<Event>& event, bool catchErrors) {
    if (!event) throw ArgumentError("Parameter event must be non-null.");
    // A listener may release the last reference to this dispatcher.
    Ref<EventDispatcher> self(this);
    Ref<Event> keep = event;
    event->mTarget = this;
    event->mCurrentTarget = this;
    event->mStopsPropagation = false;
    event->mStopsImmediatePropagation = false;

    auto list = mListeners.find(event->type());
    if (list == mListeners.end()) return !event->isDefaultPrevented();
    // Listeners added during the delivery wait for the next event; removed ones are skipped.
    const SharedList held = list->second;
    for (const auto& entry : *held) {
        if (entry->removed) continue;
        if (entry->weak && onlyWeaklyHeld(entry->hold.get())) {
            removeEventListener(event->type(), entry->listener);
            continue;
        }
        // The listener's object stays alive while it runs, even if it removes itself.
        Ref<Object> running = entry->hold;
        if (catchErrors) {
            try {
                entry->listener(*event);
            } catch (const std::exception& error) {
                logUncaughtError(error);
            }
        } else {
            entry->listener(*event);
        }
        if (event->stopsImmediatePropagation()) break;
    }
    return !event->isDefaultPrevented();
}

bool EventDispatcher::collectOwn(std::vector<Ref<Object>>& doomed) {
    bool any = false;
    auto collectable = [](const std::shared_ptr<Entry>& entry) {
        return entry->weak && onlyWeaklyHeld(entry->hold.get());
    };
    for (auto list = mListeners.begin(); list != mListeners.end();) {
        if (std::none_of(list->second->begin(), list->second->end(), collectable)) {
            ++list;
            continue;
        }
        EntryList& entries = writable(list->second);
        for (auto it = entries.begin(); it != entries.end();) {
            Entry& entry = **it;
            if (collectable(*it)) {
                doomed.push_back(entry.hold);
                releaseEntry(entry);
                it = entries.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        list = entries.empty() ? mListeners.erase(list) : std::next(list);
    }
    return any;
}

void EventDispatcher::collectWeakListeners() {
    // Releasing an object may destroy dispatchers or free further objects: collect in rounds,
    // keeping what is released alive until the registry has been walked. The walk takes no
    // references itself, which would make the objects it inspects look held.
    // The copy of the registry the walk needs is kept for the next turn (never destroyed, like
    // the registry); a collection started meanwhile begins with an empty one.
    static auto* scratch = new std::vector<EventDispatcher*>;
    std::vector<EventDispatcher*> dispatchers = std::move(*scratch);
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<Ref<Object>> doomed;
        dispatchers.assign(weakRegistry().dispatchers.begin(), weakRegistry().dispatchers.end());
        for (EventDispatcher* dispatcher : dispatchers)
            changed = dispatcher->collectOwn(doomed) || changed;
    }
    dispatchers.clear();
    *scratch = std::move(dispatchers);
}

} // namespace platform
