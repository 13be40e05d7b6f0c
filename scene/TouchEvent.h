#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Event.h"
#include "scene/Touch.h"

namespace engine {

class DisplayObject;

using TouchList = std::vector<Ref<Touch>>;

// The "touch" event: one per processing pass, carrying every current touch. Each touch that
// changed in the pass delivers the same event along its own bubble chain; the event remembers
// whom it reached, so an object hears it at most once per pass however many touches pass
// through it. Listeners ask it which touches concern them.
//
// The event shares the touch list it was made with (the processor's list of current touches),
// so it reads the touches as they are now, not as they were when it was made. Its data holds the
// same touches as a list of values, as they were when the pass began, for listeners that take
// the event's data.
class TouchEvent : public Event {
public:
    static inline const std::string TOUCH = "touch";

    TouchEvent(std::string type, std::shared_ptr<const TouchList> touches, bool shiftKey = false,
               bool ctrlKey = false, bool bubbles = true);
    TouchEvent(std::string type, TouchList touches, bool shiftKey = false, bool ctrlKey = false,
               bool bubbles = true);
    ~TouchEvent() override;

    // The carried touches whose target is `target` or lies inside it, in phase `phase` (empty:
    // any phase). The overload with a result appends to what the list already holds.
    TouchList getTouches(const DisplayObject* target, std::string_view phase = {}) const;
    TouchList& getTouches(const DisplayObject* target, std::string_view phase, TouchList& result) const;
    // The first such touch (with id `id` unless it is negative), or none.
    Touch* getTouch(const DisplayObject* target, std::string_view phase = {}, std::int32_t id = -1) const;
    // Whether a touch over `target` is in any phase but "ended".
    bool interactsWith(const DisplayObject* target) const;

    // Delivers the event along one chain (all of it when the event bubbles, else only its first
    // element), skipping objects it has already reached. The event's target is the chain's first
    // element meanwhile.
    void dispatch(const std::vector<Ref<EventDispatcher>>& chain);

    // The latest timestamp among the touches at construction, -1 when none is later than -1.
    double timestamp() const noexcept { return mTimestamp; }
    // A copy of the carried list; the touches themselves are shared.
    TouchList touches() const { return *mTouches; }
    bool shiftKey() const noexcept { return mShiftKey; }
    bool ctrlKey() const noexcept { return mCtrlKey; }

    // Framework-internal: makes the event as new for another pass over the same touch list, so
    // that a processor whose last event nobody kept can use it again.
    void reset(bool shiftKey, bool ctrlKey, Internal);

private:
    void takeTimestamp();
    void fillData(Internal);

    std::shared_ptr<const TouchList> mTouches;
    bool mShiftKey;
    bool mCtrlKey;
    double mTimestamp = -1.0;
    std::vector<Ref<EventDispatcher>> mVisitedObjects;
};

} // namespace engine
