/*
 * Tests for the stage as it runs under the shared main loop on a virtual clock. They cover the
 * timing of enter-frame events, the reuse of the frame event, resize notices, and the overlay
 * bitmap drawn from the native display list. They also check the named settings of the stage,
 * mouse and multitouch. Each test builds its own stage, drives time through advance or runFrames,
 * and reads the results through listeners, the log or getters. The fixture resets the singleton
 * loop afterwards, so clock and frame state do not carry into the next test.
 */
#include "platform/Stage.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/Mouse.h"
#include "platform/Multitouch.h"
#include "platform/Shape.h"
#include "platform/System.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::EventListener;
using platform::MainLoop;
using platform::make;
using testing::ElementsAre;

class StageTest : public testing::Test {
protected:
    // The virtual clock makes now() and frame times depend only on advance and runFrames, never on
    // wall time.
    void SetUp() override { loop.useVirtualClock(); }
    void TearDown() override { loop.reset(); }
    MainLoop& loop = MainLoop::instance();
};

TEST_F(StageTest, EnterFrameFollowsTheFrameRateOfTheVirtualClock) {
    auto stage = make<platform::Stage>(320, 480);
    std::vector<int> times;
    stage->addEventListener(platform::Event::ENTER_FRAME, EventListener::keyed(&times, [&] {
                                times.push_back(static_cast<int>(loop.now()));
                            }));
    stage->setFrameRate(50);
    // At 50 frames per second a frame falls every 20 ms, so 100 ms give frames at 20, 40, 60, 80
    // and 100.
    loop.advance(100);
    // At 25 per second the gap is 40 ms, counted from the last frame at 100, so the next 100 ms
    // give 140 and 180; 220 lies past 200.
    stage->setFrameRate(25);
    loop.advance(100);
    EXPECT_THAT(times, ElementsAre(20, 40, 60, 80, 100, 140, 180));
}

// Frames reuse their event, but never one that a listener still holds.
TEST_F(StageTest, AnEnterFrameEventKeptByAListenerIsNotDeliveredAgain) {
    auto stage = make<platform::Stage>(320, 480);
    std::vector<platform::Ref<platform::Event>> delivered;
    stage->addEventListener(platform::Event::ENTER_FRAME,
                            EventListener::keyed(&delivered, [&](platform::Event& event) {
                                // Only the first two events are held; after three frames exactly
                                // two are kept, and the checks below need them to be distinct
                                // objects.
                                if (delivered.size() < 2) delivered.emplace_back(&event);
                            }));
    loop.runFrames(3);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_NE(delivered[0], delivered[1]);
    EXPECT_EQ(delivered[0]->type(), "enterFrame");
}

TEST_F(StageTest, ResizeIsAnnouncedOnlyWhenTheSizeChanges) {
    auto stage = make<platform::Stage>(320, 480);
    std::vector<std::string> sizes;
    stage->addEventListener(platform::Event::RESIZE,
                            EventListener::keyed(&sizes, [&](platform::Event& event) {
                                auto* target = static_cast<platform::Stage*>(event.target());
                                sizes.push_back(std::to_string(target->stageWidth()) + "x" +
                                                std::to_string(target->stageHeight()));
                            }));
    // Setting the size the stage already has announces nothing.
    stage->setSize(320, 480);
    stage->setSize(640, 960);
    EXPECT_THAT(sizes, ElementsAre("640x960"));
    EXPECT_EQ(stage->stage3Ds().size(), 4u);
}

// The overlay pass runs after every frame: a picture it cannot make is one line, not an
// error each frame.
TEST_F(StageTest, AStageLargerThanABitmapShowsNoNativeListAndNeverThrows) {
    platform::LogCapture log;
    // Quiet keeps the captured lines out of the test output.
    log.setQuiet(true);
    // One pixel wider than kMaxSize, so the overlay bitmap cannot be made; the logged message
    // reports that width.
    auto stage = make<platform::Stage>(platform::BitmapData::kMaxSize + 1, 2);
    auto box = make<platform::Shape>();
    box->graphics().beginFill(0x00ff00);
    box->graphics().drawRect(0, 0, 10, 2);
    box->graphics().endFill();
    stage->addChild(box);
    // Three frames yield one log line: the message is written once, not per frame.
    EXPECT_NO_THROW(loop.runFrames(3));
    EXPECT_EQ(stage->overlayBitmap(), nullptr);
    EXPECT_THAT(log.lines(), ElementsAre("Stage: the native display list is not shown: the stage, 8192 x 2 "
                                         "pixels, is larger than a bitmap can be"));

    // Once it fits, the list is drawn again.
    stage->setSize(20, 2);
    loop.runFrames(1);
    ASSERT_NE(stage->overlayBitmap(), nullptr);
    // Pixel (5, 1) lies inside the 10 x 2 rectangle, drawn in opaque green.
    EXPECT_EQ(stage->overlayBitmap()->getPixel32(5, 1), 0xff00ff00u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(StageTest, NamedSettingsRefuseUnknownValues) {
    auto stage = make<platform::Stage>();
    stage->setScaleMode("noScale");
    stage->setAlign("TL");
    EXPECT_EQ(stage->scaleMode(), "noScale");
    EXPECT_EQ(stage->align(), "TL");
    EXPECT_THROW(stage->setScaleMode("stretch"), platform::ArgumentError);
    EXPECT_THROW(stage->setAlign("top"), platform::ArgumentError);
    // A refused value leaves the previous one in place.
    EXPECT_EQ(stage->align(), "TL");

    EXPECT_TRUE(platform::Mouse::supportsCursor());
    EXPECT_THROW(platform::Mouse::setCursor("pointer"), platform::ArgumentError);
    platform::Mouse::setCursor("button");
    EXPECT_EQ(platform::Mouse::cursor(), "button");
    // Cursor and input mode outlive the stage, so both are set back for later tests.
    platform::Mouse::setCursor("auto");

    std::string mode = platform::Multitouch::inputMode();
    platform::Multitouch::setInputMode("touchPoint");
    EXPECT_EQ(platform::Multitouch::inputMode(), "touchPoint");
    EXPECT_THROW(platform::Multitouch::setInputMode("touch"), platform::ArgumentError);
    platform::Multitouch::setInputMode(mode);
    EXPECT_EQ(platform::Multitouch::maxTouchPoints(), 0);
    EXPECT_GT(platform::System::totalMemory(), 1024u * 1024u);
}

} // namespace
