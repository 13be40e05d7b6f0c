/*
 * Builds native events from a type and two flags, and clones them with fresh delivery state.
 */
#include "platform/Event.h"

namespace platform {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : mType(std::move(type)), mBubbles(bubbles), mCancelable(cancelable) {}

Ref<Event> Event::clone() const {
    return make<Event>(mType, mBubbles, mCancelable);
}

} // namespace platform
