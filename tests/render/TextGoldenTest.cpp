#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/PngCodec.h"
#include "render/TextField.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"

namespace {

using platform::make;
using platform::Ref;

const std::filesystem::path kGolden = std::filesystem::path(__FILE__).parent_path() / "golden" / "text.png";

class TextGoldenTest : public testing_support::EngineFixture {};

// Within `tolerance` levels on every channel (anti-aliased outlines may differ by a level).
bool closeTo(const platform::BitmapData& actual, const platform::BitmapData& expected, int tolerance = 3) {
    if (actual.width() != expected.width() || actual.height() != expected.height()) return false;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const std::uint32_t a = actual.getPixel32(x, y);
            const std::uint32_t e = expected.getPixel32(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((e >> shift) & 0xff);
                if (std::abs(d) > tolerance) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << a << ", expected "
                                  << e;
                    return false;
                }
            }
        }
    }
    return true;
}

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

    Ref<platform::BitmapData> picture = e.stage()->drawToBitmapData(nullptr, false);
    if (std::getenv("ZOLVANE_UPDATE_GOLDEN")) platform::PngCodec::encodeFile(*picture, kGolden.string());
    Ref<platform::BitmapData> golden = platform::PngCodec::decodeFile(kGolden.string());
    EXPECT_TRUE(closeTo(*picture, *golden));
    // The border's corner in the text colour, the background between the two texts.
    EXPECT_EQ(picture->getPixel32(0, 0), 0xffffff00u);
    EXPECT_EQ(picture->getPixel32(95, 15), 0xffffff00u);
    EXPECT_EQ(picture->getPixel32(1, 17), 0xff202020u);
}

} // namespace
