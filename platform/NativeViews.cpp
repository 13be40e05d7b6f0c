/*
 * Keeps one process-wide record of the stage that services draw on and its pixels per point. The
 * stage is held weakly, so a destroyed stage reads as none.
 */
#include "platform/NativeViews.h"

#include <cmath>

#include "platform/Stage.h"

namespace platform {

namespace {

struct NativeViewsState {
    Weak<Stage> stage;
    double pixelsPerPoint = 1;
};

NativeViewsState& nativeViewsState() {
    static NativeViewsState sState;
    return sState;
}

} // namespace

void NativeViews::attach(Stage* stage, double pixelsPerPoint) {
    nativeViewsState().stage = stage;
    // A zero, negative or non-finite scale falls back to 1, so later divisions by it stay finite.
    nativeViewsState().pixelsPerPoint =
        std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
}

void NativeViews::detach(Stage* stage) {
    // Resetting the whole record also puts the scale back to 1.
    if (NativeViews::stage() == stage) nativeViewsState() = NativeViewsState();
}

Stage* NativeViews::stage() {
    return nativeViewsState().stage.lock().get();
}

double NativeViews::pixelsPerPoint() {
    return nativeViewsState().pixelsPerPoint;
}

double NativeViews::width() {
    Stage* s = stage();
    // For example, 1080 pixels at 3 pixels per point gives 360 points.
    return s ? s->stageWidth() / pixelsPerPoint() : 0.0;
}

double NativeViews::height() {
    Stage* s = stage();
    return s ? s->stageHeight() / pixelsPerPoint() : 0.0;
}

} // namespace platform
