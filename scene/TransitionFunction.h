#pragma once

#include <utility>

#include "platform/Object.h"
#include "scene/Transitions.h"

namespace engine {

// An easing function held as an object, so that it can travel in a `Value`: the juggler takes
// a tween's "transitionFunc" from its description in this form.
class TransitionFunction : public platform::Object {
public:
    explicit TransitionFunction(Transition function) : mFunction(std::move(function)) {}

    const Transition& function() const noexcept { return mFunction; }

private:
    Transition mFunction;
};

} // namespace engine
