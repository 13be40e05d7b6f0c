/*
 * Renders a fixed scene of atlas regions into a 128 × 96 frame and compares it with a stored
 * golden image. The comparison runs once before and once after the fixture loses the device. add
 * places scaled images on the stage, renderFrame draws the stage and reads the frame back into a
 * new bitmap, and expectGolden compares that bitmap within kTolerance. Both checks use the same
 * golden, so textures after the loss must draw as they did before it. The golden file is found
 * beside this source file through __FILE__.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "render/ConcreteTexture.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Stage.h"
#include "tests/render/TextureFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestAtlas.h"

namespace {

using engine::Image;
using engine::Texture;
using engine::TextureAtlas;
using platform::BitmapData;
using platform::make;
using platform::Ref;

const std::filesystem::path kAtlasGolden =
    std::filesystem::path(__FILE__).parent_path() / "golden" / "atlas.png";
constexpr int kWidth = 128;
constexpr int kHeight = 96;
// Drivers may round a filtered texel differently by a step or two.
constexpr int kTolerance = 4;

class AtlasGoldenTest : public TextureFixture {
protected:
    AtlasGoldenTest() : TextureFixture("baseline", kWidth, kHeight) {}

    // One scale is applied to both axes, so each image keeps its region's aspect.
    Ref<Image> add(const Ref<Texture>& texture, double x, double y, double scale = 1.0) {
        auto image = make<Image>(texture);
        image->setX(x);
        image->setY(y);
        image->setScaleX(scale);
        image->setScaleY(scale);
        engineObject->stage()->addChild(image);
        return image;
    }

    Ref<BitmapData> renderFrame() {
        engineObject->render();
        // A fresh all-zero transparent bitmap for each frame, so no pixel from an earlier shot can
        // carry over.
        auto shot = make<BitmapData>(kWidth, kHeight, true, 0u);
        context().drawToBitmapData(*shot);
        return shot;
    }

    void expectGolden(const BitmapData& shot, const char* when) {
        EXPECT_TRUE(testing_support::matchesGolden(shot, kAtlasGolden, kTolerance)) << when;
    }
};

TEST_F(AtlasGoldenTest, RegionsAtSeveralScalesTintedAndRepeatedSurviveDeviceLoss) {
    const testing_support::TestAtlas art = testing_support::TestAtlas::make();
    Ref<Texture> atlasTexture = Texture::fromBitmapData(art.bitmap, true);
    auto atlas = make<TextureAtlas>(atlasTexture, art.xml);

    // Plain, shrunk twice and four times so the mip levels show.
    add(atlas->getTexture("plain"), 0, 0);
    add(atlas->getTexture("plain"), 36, 0, 0.5);
    add(atlas->getTexture("plain"), 36, 20, 0.25);
    add(atlas->getTexture("rotated"), 56, 0);
    add(atlas->getTexture("rotated"), 76, 0, 0.5);
    // Trimmed: the 24 × 24 frame at (88, 0) shows its 16 × 16 square inset by 4.
    add(atlas->getTexture("trimmed"), 88, 0);
    add(atlas->getTexture("trimmed"), 114, 0, 0.5);
    Ref<Image> tinted = add(atlas->getTexture("plain"), 0, 40, 1.5);
    tinted->setColor(0xFF8040);
    // A texture of its own repeats: texture coordinates up to 3 tile it three times.
    Ref<Texture> tile =
        Texture::fromBitmapData(testing_support::TestAtlas::makeTile(), true, false, 1, "bgra", true);
    Ref<Image> repeated = make<Image>(tile);
    repeated->setX(56);
    repeated->setY(40);
    repeated->setScaleX(4);
    repeated->setScaleY(3);
    // Bit 0 of the vertex index picks u = 0 or 3, and bit 1 picks v = 0 or 2. Under the 4 × 3
    // scale, the tile therefore repeats three times across and twice down.
    for (int v = 0; v < 4; ++v)
        repeated->setTexCoordsTo(v, (v & 1) ? 3.0 : 0.0, (v & 2) ? 2.0 : 0.0);
    engineObject->stage()->addChild(repeated);

    Ref<BitmapData> before = renderFrame();
    expectGolden(*before, "before the loss");

    loseDevice();
    // Asserted, because the second render needs a context again after the loss.
    ASSERT_NE(engine::Engine::currentContext(), nullptr);
    Ref<BitmapData> after = renderFrame();
    expectGolden(*after, "after the loss");

    atlas->dispose();
    tile->dispose();
}

} // namespace
