#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "render/TextField.h"
#include "screens/Toolbar.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;

// Whether two pictures differ anywhere in the rectangle (stage pixels, scale 1 here).
bool differ(const platform::BitmapData& a, const platform::BitmapData& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) return true;
    return false;
}

// From the moment a tap enters the engine's queue of native input, frames are counted until one
// is presented that shows the landing: the new score drawn and the pair moved on.
TEST_F(GameFixture, ALandingIsPresentedInTheFirstFrameAfterTheTap) {
    zolvane::Random::seed(51);
    zolvane::Game& g = startRun();
    platform::Context3D& context = *engineObject->context();
    const platform::Ref<platform::BitmapData> before =
        engineObject->stage()->drawToBitmapData(nullptr, false);
    const zolvane::Tile* stand = g.world->duet->lastStand.get();
    ASSERT_TRUE(overNextTile());

    context.setRecording(true);
    nativeStage->deliverEvent(
        platform::make<platform::MouseEvent>(platform::MouseEvent::MOUSE_DOWN, 160, 240, true));
    int frames = 0;
    bool shown = false;
    while (!shown && frames < 5) {
        context.clearRecordedCalls();
        platform::MainLoop::instance().advanceFrame();
        ++frames;
        const bool presented = !context.recordedCalls("present").empty();
        shown = presented && g.world->duet->lastStand.get() != stand && g.toolbar->scores->text() == "1";
    }
    context.setRecording(false);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frames, 1);

    // The picture of that frame has the new score at the top.
    const platform::Ref<platform::BitmapData> after = engineObject->stage()->drawToBitmapData(nullptr, false);
    EXPECT_TRUE(differ(*before, *after, 110, 0, 210, 75));
}

} // namespace
