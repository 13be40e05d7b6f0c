#include "tests/support/Stepping.h"

#include "platform/MainLoop.h"
#include "render/Engine.h"

namespace testing_support {

WithoutDrawing::WithoutDrawing() : mDrew(engine::Engine::drawsFrames()) {
    engine::Engine::setDrawsFrames(false);
}

WithoutDrawing::~WithoutDrawing() {
    engine::Engine::setDrawsFrames(mDrew);
}

void stepFrames(int count) {
    platform::MainLoop& loop = platform::MainLoop::instance();
    if (count > 1) {
        WithoutDrawing stepping;
        loop.runFrames(count - 1);
    }
    if (count > 0) loop.runFrames(1);
}

void stepFor(double milliseconds, double frameInterval) {
    platform::MainLoop& loop = platform::MainLoop::instance();
    // The span ends where one advance over all of it would end: `end - now` below is exact (and
    // so `now + (end - now)` is `end`) while now is at least half of end. Shorter spans, and
    // times that advance refuses, run in one piece, drawn.
    const double end = loop.now() + milliseconds;
    const double drawnFrom = end - frameInterval;
    if (!(milliseconds > frameInterval && drawnFrom > loop.now() && drawnFrom >= end * 0.75)) {
        loop.advance(milliseconds);
        return;
    }
    {
        WithoutDrawing stepping;
        loop.advance(drawnFrom - loop.now());
    }
    loop.advance(end - loop.now());
}

} // namespace testing_support
