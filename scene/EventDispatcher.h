#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"
#include "scene/Event.h"
#include "scene/Listener.h"

namespace engine {

// The base of everything that dispatches events. Listeners are kept per event type in
// registration order. A type's list is appended to in place but replaced on removal, so a
// dispatch that walks a list sees neither listeners added during it nor the removal of later
// ones: a removed listener that comes later is still called, an added one waits for the next
// dispatch.
class EventDispatcher : public platform::Object {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    virtual void addEventListener(const std::string& type, const Listener& listener);
    virtual void removeEventListener(const std::string& type, const Listener& listener);
    // With no type (or an empty one) every listener of every type is dropped.
    virtual void removeEventListeners(std::string_view type = {});
    virtual void dispatchEvent(Event* event);
    virtual void dispatchEventWith(const std::string& type, bool bubbles = false, Value data = Value());
    virtual bool hasEventListener(const std::string& type) const;

    // Framework-internal: runs this object's listeners for the event and tells whether the
    // propagation is to stop; runs the listeners along the parent chain.
    virtual bool invokeEvent(Event* event, Internal);
    virtual void bubbleEvent(Event* event, Internal);

    // Framework-internal: the number of spare bubble chains.
    static std::size_t bubbleChainPoolSize(Internal);

protected:
    // Display objects bubble events through their parents.
    virtual bool isDisplayObject() const noexcept { return false; }
    virtual EventDispatcher* eventParent() const noexcept { return nullptr; }

private:
    using ListenerList = std::vector<Listener>;
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>()(text);
        }
    };
    using ListenerMap =
        std::unordered_map<std::string, std::shared_ptr<ListenerList>, TransparentHash, std::equal_to<>>;

    // Holds the objects of the listeners one walk will call, for the length of the walk. The
    // entries of all walks in progress share one stack that keeps its capacity, so a steady
    // dispatch allocates nothing.
    class PinnedOwners {
    public:
        PinnedOwners(const ListenerList& listeners, std::size_t count);
        ~PinnedOwners();
        PinnedOwners(const PinnedOwners&) = delete;
        PinnedOwners& operator=(const PinnedOwners&) = delete;

    private:
        std::size_t mFirst;
    };

    std::unique_ptr<ListenerMap> mEventListeners;

    static std::vector<std::vector<Ref<EventDispatcher>>> sBubbleChains;
    static std::vector<Ref<platform::Object>> sPinnedOwners;
};

} // namespace engine
