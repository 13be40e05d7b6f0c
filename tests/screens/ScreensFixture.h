#pragma once

#include <string>
#include <vector>

#include "game/Random.h"
#include "platform/MouseEvent.h"
#include "platform/Navigation.h"
#include "platform/Rectangle.h"
#include "scene/DisplayObject.h"
#include "tests/game/GameFixture.h"

namespace testing_support {

// The game on its stage behind a recording shell, with seeded random numbers, touched through the
// native stage: every touch goes through the engine's touch processor, one input event per frame.
class ScreensFixture : public GameFixture {
protected:
    ScreensFixture() {
        platform::Navigation::clear();
        zolvane::Random::seed(0);
    }
    ~ScreensFixture() override { platform::Navigation::clear(); }

    void press(double x, double y) { input(platform::MouseEvent::MOUSE_DOWN, x, y, true); }
    void moveTo(double x, double y) { input(platform::MouseEvent::MOUSE_MOVE, x, y, true); }
    void release(double x, double y) { input(platform::MouseEvent::MOUSE_UP, x, y, false); }
    // Pressed at `from`, dragged to `to` and released there.
    void drag(platform::Point from, platform::Point to) {
        press(from.x, from.y);
        moveTo(to.x, to.y);
        release(to.x, to.y);
    }
    void tapAt(platform::Point at) { tap(at.x, at.y); }

    // Frames for that much of the virtual clock, drawn only at the end (stepFor).
    void runFor(double seconds) {
        stepFor(seconds * 1000, nativeStage ? nativeStage->frameInterval() : 1000.0 / 60);
    }

    // The centre of the object's bounds on the stage.
    platform::Point centreOf(engine::DisplayObject& object) {
        const platform::Rectangle bounds = object.getBounds(engineObject->stage());
        return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    }

    // The game under its menu, from the first start; the calls so far forgotten.
    zolvane::Game& startAtMenu() {
        zolvane::Game& g = start();
        shell.calls.clear();
        return g;
    }

    static const std::vector<std::string>& links() { return platform::Navigation::requested(); }

private:
    void input(const std::string& type, double x, double y, bool down) {
        nativeStage->deliverEvent(platform::make<platform::MouseEvent>(type, x, y, down));
        platform::MainLoop::instance().advanceFrame();
    }
};

} // namespace testing_support
