#include "platform/NativeViews.h"

#include <cmath>

#include "platform/Stage.h"

namespace platform {

namespace {

struct State {
    Weak<Stage> stage;
    double pixelsPerPoint = 1;
};

State& state() {
    static State sState;
    return sState;
}

} // namespace

void NativeViews::attach(Stage* stage, double pixelsPerPoint) {
    state().stage = stage;
    state().pixelsPerPoint = std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
}

void NativeViews::detach(Stage* stage) {
    if (NativeViews::stage() == stage) state() = State();
}

Stage* NativeViews::stage() {
    return state().stage.lock().get();
}

double NativeViews::pixelsPerPoint() {
    return state().pixelsPerPoint;
}

double NativeViews::width() {
    Stage* s = stage();
    return s ? s->stageWidth() / pixelsPerPoint() : 0.0;
}

double NativeViews::height() {
    Stage* s = stage();
    return s ? s->stageHeight() / pixelsPerPoint() : 0.0;
}

} // namespace platform
