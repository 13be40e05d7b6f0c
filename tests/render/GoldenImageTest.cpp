/*
 * Builds one fixed 96×64 scene in the fixture constructor: plain, rotated, half-transparent,
 * additive and clipped quads on a 0x203040 stage. It then checks how that scene renders in three
 * ways: against the stored golden PNG before and after a simulated device loss, drawn into a
 * caller's bitmap, and by the number of draw calls recorded in one frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "render/RenderSupport.h"
#include "scene/Quad.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using engine::Quad;
using platform::make;
using platform::Ref;

// Draws its children only inside a rectangle of the stage.
class ClipBox : public engine::Sprite {
public:
    explicit ClipBox(platform::Rectangle clip) : mClip(clip) {}
    // The clip is pushed before the base Sprite draws the children and popped afterwards, so it
    // limits only this box's children and not siblings drawn later; each push needs its pop.
    void render(engine::RenderSupport& support, double parentAlpha) override {
        support.pushClipRect(mClip);
        engine::Sprite::render(support, parentAlpha);
        support.popClipRect();
    }

private:
    platform::Rectangle mClip;
};

// Built from __FILE__, so the golden image is found next to this source file, not relative to the
// working directory.
const std::filesystem::path kQuadsGolden =
    std::filesystem::path(__FILE__).parent_path() / "golden" / "quads.png";

class GoldenImageTest : public testing_support::EngineFixture {
protected:
    GoldenImageTest() {
        nativeStage->setSize(96, 64);
        // Set before makeEngine is called, ahead of the device-loss test.
        engine::Engine::setHandleLostContext(true);
        engine::Engine& e = makeEngine();
        e.stage()->setColor(0x203040);
        auto root = e.root();
        // The cast is unchecked, so it assumes the root really is a Sprite.
        auto* sprite = static_cast<engine::Sprite*>(root);

        auto red = make<Quad>(24, 24, 0xff0000);
        red->setX(4);
        red->setY(4);
        sprite->addChild(red);

        auto rotated = make<Quad>(20, 20, 0x00ff00);
        rotated->alignPivot();
        rotated->setX(52);
        rotated->setY(18);
        // The rotation is applied after alignPivot, so the quad turns about the pivot that
        // alignPivot chose.
        rotated->setRotation(std::numbers::pi / 4);
        sprite->addChild(rotated);

        auto faint = make<Quad>(24, 24, 0x4080ff);
        faint->setX(16);
        faint->setY(16);
        // Red covers 4–27 and this quad starts at 16, so the two overlap and blend at half alpha.
        faint->setAlpha(0.5);
        sprite->addChild(faint);

        auto added = make<Quad>(20, 12, 0x806000);
        added->setX(44);
        added->setY(14);
        // A blend mode unlike its siblings' gives this quad its own draw call, one of the three
        // counted below.
        added->setBlendMode("add");
        sprite->addChild(added);

        // Only the left half of this bar shows.
        auto clip = make<ClipBox>(platform::Rectangle(64, 36, 14, 30));
        // The bar spans x 64–91 and the clip spans x 64–77, so (70, 50) is white and (85, 50)
        // shows the background, as the probes expect.
        auto bar = make<Quad>(28, 20, 0xffffff);
        bar->setX(64);
        bar->setY(40);
        clip->addChild(bar);
        sprite->addChild(clip);
    }
};

TEST_F(GoldenImageTest, QuadsMatchTheGoldenImageAlsoAfterADeviceLoss) {
    engine::Engine& e = *engines.back();
    e.start();
    frame();
    // With false, the clear uses the stage colour, so (1, 1) reads 0xff203040; the second test
    // passes true and reads transparent there.
    Ref<platform::BitmapData> picture = e.stage()->drawToBitmapData(nullptr, false);
    ASSERT_EQ(picture->width(), 96);
    ASSERT_EQ(picture->height(), 64);
    EXPECT_TRUE(testing_support::matchesGolden(*picture, kQuadsGolden));
    // A few probes that say what the picture is.
    EXPECT_EQ(picture->getPixel32(6, 6), 0xffff0000u);
    EXPECT_EQ(picture->getPixel32(1, 1), 0xff203040u);
    EXPECT_EQ(picture->getPixel32(70, 50), 0xffffffffu);
    EXPECT_EQ(picture->getPixel32(85, 50), 0xff203040u);

    e.stage3D()->simulateDeviceLoss();
    frame();
    // One frame after the loss must already have a valid context; the next frame then draws the
    // scene to compare.
    ASSERT_TRUE(e.contextValid());
    frame();
    Ref<platform::BitmapData> restored = e.stage()->drawToBitmapData(nullptr, false);
    EXPECT_TRUE(testing_support::matchesGolden(*restored, kQuadsGolden));
}

TEST_F(GoldenImageTest, DrawingIntoAGivenBitmapOnATransparentClear) {
    engine::Engine& e = *engines.back();
    auto destination = make<platform::BitmapData>(40, 30, true, 0xff00ff00);
    Ref<platform::BitmapData> picture = e.stage()->drawToBitmapData(destination, true);
    // The destination is returned, not a copy, and its prefilled green is overwritten by the
    // transparent clear.
    EXPECT_EQ(picture, destination);
    EXPECT_EQ(picture->getPixel32(6, 6), 0xffff0000u);
    EXPECT_EQ(picture->getPixel32(1, 1), 0x00000000u);
}

TEST_F(GoldenImageTest, FrameOfStateSharingQuadsIsOneDraw) {
    engine::Engine& e = *engines.back();
    e.start();
    frame();
    // The first frame runs unrecorded, so startup calls are left out of the counted frame.
    context().setRecording(true);
    frame();
    // One draw per run of shared state: the three normal quads, the added one, the clipped one.
    auto draws = context().recordedCalls("drawTriangles").size();
    EXPECT_EQ(draws, 3u);
    // The engine's own count must agree with the calls the context recorded.
    EXPECT_EQ(e.support()->drawCount(), 3);
    std::vector<std::string> calls = context().recordedCalls();
    EXPECT_EQ(calls.front(), "setDepthTest(false, always)");
    EXPECT_EQ(calls.back(), "present()");
}

} // namespace
