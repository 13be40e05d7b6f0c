/*
 * Renders a 96 × 48 stage holding a bordered bitmap-font line above a native-font line, compares
 * the drawn bitmap with a stored golden image, then checks three pixels directly.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "render/TextField.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::make;
using platform::Ref;

// The golden image lives beside this source file, under golden/text.png.
const std::filesystem::path kTextGolden =
    std::filesystem::path(__FILE__).parent_path() / "golden" / "text.png";

class TextGoldenTest : public testing_support::EngineFixture {};

TEST_F(TextGoldenTest, BitmapFontAndNativeTextMatchTheGoldenImage) {
    nativeStage->setSize(96, 48);
    engine::Engine& e = makeEngine();
    e.stage()->setColor(0x202020);
    auto mini = make<engine::TextField>(96, 16, "Zolvane 42!", "mini", -1, 0xffff00);
    mini->setBorder(true);
    e.stage()->addChild(mini);
    auto native = make<engine::TextField>(96, 32, "Dance", "Verdana", 16, 0xffffff);
    native->setY(16);
    e.stage()->addChild(native);
    e.start();
    frame();

    // (0, 0) and (95, 15) are opposite corners of the 96 × 16 bordered field, so both show opaque
    // yellow. (1, 17) lies one pixel into the native field and shows the stage colour at full
    // alpha.
    Ref<platform::BitmapData> picture = e.stage()->drawToBitmapData(nullptr, false);
    EXPECT_TRUE(testing_support::matchesGolden(*picture, kTextGolden));
    // The border's corner in the text colour, the background between the two texts.
    EXPECT_EQ(picture->getPixel32(0, 0), 0xffffff00u);
    EXPECT_EQ(picture->getPixel32(95, 15), 0xffffff00u);
    EXPECT_EQ(picture->getPixel32(1, 17), 0xff202020u);
}

} // namespace
