#include "scene/TouchMarker.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/Rectangle.h"
#include "scene/KeyboardEvent.h"
#include "scene/MissingContextError.h"
#include "scene/Stage.h"
#include "scene/TouchPhase.h"
#include "scene/TouchProcessor.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Image;
using engine::TouchMarker;
using engine::TouchPhase;
using platform::make;
using platform::Rectangle;
using platform::Ref;

// An engine with a context on a 320 × 480 stage at content scale 1.
class TouchMarkerTest : public testing_support::EngineFixture {
protected:
    TouchMarkerTest() : engineObject(makeEngine()) {}

    engine::Stage& stage() { return *engineObject.stage(); }

    std::size_t textureReleases() const {
        return engineObject.context()->recordedCalls("TextureBase.dispose").size();
    }

    engine::Engine& engineObject;
};

// One colour channel of a pixel.
int red(std::uint32_t argb) {
    return static_cast<int>((argb >> 16) & 0xFF);
}
int alpha(std::uint32_t argb) {
    return static_cast<int>(argb >> 24);
}

TEST_F(TouchMarkerTest, TheMockMarkerIsMirroredThroughTheCentre) {
    Ref<TouchMarker> marker = make<TouchMarker>();
    marker->moveCenter(100, 100);
    marker->moveMarker(120, 90);
    EXPECT_EQ(marker->realX(), 120);
    EXPECT_EQ(marker->realY(), 90);
    EXPECT_EQ(marker->mockX(), 80);
    EXPECT_EQ(marker->mockY(), 110);

    // With the centre moving along, both markers keep their distance.
    marker->moveMarker(130, 95, true);
    EXPECT_EQ(marker->center(), platform::Point(110, 105));
    EXPECT_EQ(marker->mockX(), 90);
    EXPECT_EQ(marker->mockY(), 115);

    // A centre moved onto the real marker puts the mock marker on top of it.
    marker->moveCenter(130, 95);
    EXPECT_EQ(marker->mockX(), 130);
    EXPECT_EQ(marker->mockY(), 95);
    marker->dispose();
}

TEST_F(TouchMarkerTest, TwoUntouchableImagesOfOneCircleCentredOnTheirPositions) {
    Ref<TouchMarker> marker = make<TouchMarker>();
    ASSERT_EQ(marker->numChildren(), 2);
    EXPECT_EQ(marker->getChildAt(0), marker->realMarker());
    EXPECT_EQ(marker->getChildAt(1), marker->mockMarker());
    for (Image* image : {marker->realMarker(), marker->mockMarker()}) {
        EXPECT_EQ(image->texture(), marker->texture());
        EXPECT_FALSE(image->touchable());
    }
    EXPECT_EQ(marker->texture()->width(), 32);
    EXPECT_EQ(marker->texture()->height(), 32);
    EXPECT_EQ(marker->texture()->scale(), 1);

    stage().addChild(marker);
    marker->moveCenter(160, 240);
    marker->moveMarker(100, 200);
    EXPECT_EQ(marker->realMarker()->getBounds(&stage()), Rectangle(84, 184, 32, 32));
    EXPECT_EQ(marker->mockMarker()->getBounds(&stage()), Rectangle(204, 264, 32, 32));

    // The markers lie on top but never catch a touch.
    EXPECT_EQ(stage().hitTest(platform::Point(100, 200), true), &stage());
    marker->removeFromParent(true);
}

TEST_F(TouchMarkerTest, TheCirclesAreDrawnAtTheirPlacesOnTheStage) {
    stage().setColor(0x808080);
    Ref<TouchMarker> marker = make<TouchMarker>();
    stage().addChild(marker);
    marker->moveCenter(160, 240);
    marker->moveMarker(100, 200);

    Ref<platform::BitmapData> picture = stage().drawToBitmapData(nullptr, false);
    // At each centre the translucent white disc lightens the grey; 12 points out lies the
    // opaque white rim (1.5 points wide, so no pixel lies wholly on it), a point further the
    // faint dark ring, and beyond it the stage.
    for (auto [x, y] : {std::pair{100, 200}, std::pair{220, 280}}) {
        SCOPED_TRACE(::testing::Message() << "marker at " << x << ", " << y);
        EXPECT_NEAR(red(picture->getPixel32(x, y)), 0xB3, 3);
        EXPECT_GT(std::max(red(picture->getPixel32(x + 11, y)), red(picture->getPixel32(x + 12, y))), 0xE0);
        EXPECT_NEAR(red(picture->getPixel32(x + 13, y)), 0x5A, 3);
        EXPECT_NEAR(red(picture->getPixel32(x - 14, y)), 0x5A, 3);
        EXPECT_NEAR(red(picture->getPixel32(x, y + 13)), 0x5A, 3);
        EXPECT_EQ(red(picture->getPixel32(x + 16, y)), 0x80);
        EXPECT_EQ(red(picture->getPixel32(x, y - 17)), 0x80);
    }
    EXPECT_EQ(red(picture->getPixel32(160, 240)), 0x80);
    marker->removeFromParent(true);
}

TEST_F(TouchMarkerTest, AtContentScaleTwoTheCircleHasTwiceThePixels) {
    stage().setStageWidth(160);
    stage().setStageHeight(240);
    ASSERT_EQ(engineObject.contentScaleFactor(), 2);
    Ref<TouchMarker> marker = make<TouchMarker>();
    EXPECT_EQ(marker->texture()->width(), 32);
    EXPECT_EQ(marker->texture()->nativeWidth(), 64);
    EXPECT_EQ(marker->texture()->scale(), 2);
    EXPECT_EQ(marker->realMarker()->pivotX(), 16);
    EXPECT_EQ(marker->realMarker()->pivotY(), 16);

    // Drawn on a stage of half the back buffer's size, one point is two pixels: the marker at
    // (40, 100) is centred on pixel (80, 200), its rim 24 pixels out and its ring 27, each 3 wide.
    stage().setColor(0x808080);
    stage().addChild(marker);
    marker->moveMarker(40, 100);
    Ref<platform::BitmapData> picture = stage().drawToBitmapData(nullptr, false);
    EXPECT_NEAR(red(picture->getPixel32(80, 200)), 0xB3, 3);
    EXPECT_NEAR(red(picture->getPixel32(80 + 23, 200)), 0xFF, 3);
    EXPECT_NEAR(red(picture->getPixel32(80 + 26, 200)), 0x5A, 3);
    EXPECT_NEAR(red(picture->getPixel32(80 - 27, 200)), 0x5A, 3);
    EXPECT_EQ(red(picture->getPixel32(80 + 31, 200)), 0x80);
    EXPECT_EQ(alpha(picture->getPixel32(80, 200)), 0xFF);
    marker->removeFromParent(true);
}

TEST_F(TouchMarkerTest, UnusableContentScalesStillGiveACircleOf32Points) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double contentScale;
        double used;
    };
    for (const Case& c :
         {Case{1, 1}, Case{2, 2}, Case{0.5, 0.5}, Case{1.3, 1.3}, Case{0, 1.0 / 32}, Case{0.01, 1.0 / 32},
          Case{-2, 1.0 / 32}, Case{1000, 128}, Case{inf, 128}, Case{nan, 1}}) {
        SCOPED_TRACE(c.contentScale);
        EXPECT_EQ(TouchMarker::usableScale(c.contentScale), c.used);
    }

    // A view port of no width: the circle shrinks to one pixel instead of failing.
    engineObject.setViewPort(Rectangle(0, 0, 0, 480));
    ASSERT_EQ(engineObject.contentScaleFactor(), 0);
    Ref<TouchMarker> marker = make<TouchMarker>();
    EXPECT_EQ(marker->texture()->nativeWidth(), 1);
    EXPECT_EQ(marker->texture()->width(), 32);
    EXPECT_EQ(marker->realMarker()->pivotX(), 16);
    marker->dispose();
}

TEST_F(TouchMarkerTest, TheTextureIsReleasedOnceAndADisposedMarkerShowsNothing) {
    Ref<TouchMarker> marker = make<TouchMarker>();
    stage().addChild(marker);
    context().setRecording(true);
    context().clearRecordedCalls();

    // The stage's tree disposes the marker first, then its processor does once more.
    stage().dispose();
    marker->dispose();
    context().setRecording(false);
    EXPECT_EQ(textureReleases(), 1u);
    // Still a child of the stage, it must not draw its released texture.
    EXPECT_FALSE(marker->visible());
}

TEST_F(TouchMarkerTest, WithoutAContextNoMarkerCanBeMade) {
    engineObject.dispose();
    engines.clear();
    EXPECT_THROW(make<TouchMarker>(), engine::MissingContextError);
}

TEST_F(TouchMarkerTest, TheProcessorsSimulatedTouchShowsAndMovesTheMarker) {
    engineObject.setSimulateMultitouch(true);
    engine::TouchProcessor& processor = *engineObject.touchProcessor();
    TouchMarker* marker = processor.touchMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(stage().getChildAt(stage().numChildren() - 1), marker);
    EXPECT_FALSE(marker->visible());

    auto key = [this](const std::string& type, std::uint32_t code) {
        Ref<engine::KeyboardEvent> event = make<engine::KeyboardEvent>(type, 0, code);
        stage().dispatchEvent(event.get());
    };
    processor.enqueue(0, TouchPhase::HOVER, 100, 200);
    processor.advanceTime(0.1);
    key(engine::KeyboardEvent::KEY_DOWN, 17);
    EXPECT_TRUE(marker->visible());
    EXPECT_EQ(marker->center(), platform::Point(160, 240));
    EXPECT_EQ(marker->realMarker()->getBounds(&stage()), Rectangle(84, 184, 32, 32));
    EXPECT_EQ(marker->mockMarker()->getBounds(&stage()), Rectangle(204, 264, 32, 32));

    processor.enqueue(0, TouchPhase::BEGAN, 110, 200);
    key(engine::KeyboardEvent::KEY_DOWN, 16);
    processor.enqueue(0, TouchPhase::MOVED, 120, 210);
    processor.advanceTime(0.1);
    EXPECT_EQ(marker->center(), platform::Point(170, 250));
    EXPECT_EQ(marker->mockX(), 220);
    EXPECT_EQ(marker->mockY(), 290);
    EXPECT_EQ(processor.getCurrentTouch(1)->globalX(), 220);
    EXPECT_EQ(processor.getCurrentTouch(1)->globalY(), 290);

    key(engine::KeyboardEvent::KEY_UP, 17);
    EXPECT_FALSE(marker->visible());

    // Switching simulation off takes the marker away and releases its texture.
    context().setRecording(true);
    context().clearRecordedCalls();
    engineObject.setSimulateMultitouch(false);
    context().setRecording(false);
    EXPECT_EQ(processor.touchMarker(), nullptr);
    EXPECT_EQ(textureReleases(), 1u);
}

} // namespace
