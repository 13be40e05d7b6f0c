#include <gtest/gtest.h>

#include <numbers>

#include "platform/BitmapData.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Stage.h"
#include "tests/render/TextureFixture.h"
#include "tests/support/TestAtlas.h"

namespace {

using engine::Image;
using engine::Texture;
using platform::make;
using platform::Ref;

class ImageBatchTest : public TextureFixture {};

TEST_F(ImageBatchTest, ImagesOfOneAtlasShareADrawUntilTextureOrSmoothingChanges) {
    const testing_support::TestAtlas art = testing_support::TestAtlas::make();
    auto atlas = make<engine::TextureAtlas>(Texture::fromBitmapData(art.bitmap, true), art.xml);
    Ref<Texture> other = Texture::fromColor(8, 8, 0xFF00FF00u);
    std::vector<Ref<Image>> images;
    for (const char* name : {"plain", "rotated", "trimmed", "tile"}) {
        images.push_back(make<Image>(atlas->getTexture(name)));
        engineObject->stage()->addChild(images.back());
    }

    auto drawsOfOneFrame = [this] {
        context().setRecording(true);
        context().clearRecordedCalls();
        engineObject->render();
        context().setRecording(false);
        return context().recordedCalls("drawTriangles").size();
    };
    EXPECT_EQ(drawsOfOneFrame(), 1u);

    // Another smoothing, another texture: each breaks the batch once more.
    images[1]->setSmoothing("none");
    EXPECT_EQ(drawsOfOneFrame(), 3u);
    images[1]->setSmoothing("bilinear");
    images[2]->setTexture(other);
    EXPECT_EQ(drawsOfOneFrame(), 3u);

    // A plain quad between images of one texture breaks the batch as well.
    images[2]->setTexture(atlas->getTexture("trimmed"));
    engineObject->stage()->addChildAt(make<engine::Quad>(4, 4, 0xff0000), 2);
    EXPECT_EQ(drawsOfOneFrame(), 3u);

    atlas->dispose();
    other->dispose();
}

// The frame's own batches convert each opaque quad straight from the image into what the GPU
// takes; a flattened sprite's batch goes the long way through vertex lists. Both must show the
// same pixels, for regions with trimmed frames and rotated texture coordinates, under a turned
// and scaled parent, opaque or translucent.
TEST_F(ImageBatchTest, ImagesDrawTheSamePixelsAsTheirFlattenedSprite) {
    const testing_support::TestAtlas art = testing_support::TestAtlas::make();
    auto atlas = make<engine::TextureAtlas>(Texture::fromBitmapData(art.bitmap, false), art.xml);
    auto sprite = make<engine::Sprite>();
    sprite->setX(30);
    sprite->setY(6);
    sprite->setRotation(std::numbers::pi / 7);
    sprite->setScaleX(1.5);
    engineObject->stage()->addChild(sprite);
    double place = 0;
    for (const char* name : {"plain", "rotated", "trimmed", "tile"}) {
        auto image = make<Image>(atlas->getTexture(name));
        image->setX(place);
        image->setY(place / 2);
        image->setAlpha(place < 20 ? 1.0 : 0.5);
        sprite->addChild(image);
        place += 12;
    }

    auto picture = [this] {
        engineObject->render();
        return engineObject->stage()->drawToBitmapData(nullptr, false);
    };
    Ref<platform::BitmapData> direct = picture();
    sprite->flatten();
    Ref<platform::BitmapData> flattened = picture();
    ASSERT_EQ(direct->width(), flattened->width());
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < direct->height(); ++y) {
        for (int x = 0; x < direct->width(); ++x) {
            if (direct->getPixel32(x, y) != flattened->getPixel32(x, y)) ++differing;
            if (direct->getPixel32(x, y) != direct->getPixel32(0, 0)) ++drawn;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 200);
    atlas->dispose();
}

} // namespace
