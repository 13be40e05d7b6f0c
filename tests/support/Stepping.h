#pragma once

namespace testing_support {

// While one lives, native frames advance the engines without drawing them
// (engine::Engine::setDrawsFrames); the setting before it is put back after.
class WithoutDrawing {
public:
    WithoutDrawing();
    ~WithoutDrawing();
    WithoutDrawing(const WithoutDrawing&) = delete;
    WithoutDrawing& operator=(const WithoutDrawing&) = delete;

private:
    bool mDrew;
};

// Runs `count` frames of the main loop's virtual clock, drawing only the last: the game passes
// through the same frames, timers and touches as when every frame is drawn, and the state it
// stops in is drawn, as the next picture would show it.
void stepFrames(int count);

// Runs the virtual clock `milliseconds` on, as MainLoop::advance does, drawing only the frames due
// in the last `frameInterval` milliseconds of the span.
void stepFor(double milliseconds, double frameInterval);

} // namespace testing_support
