#include <gtest/gtest.h>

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

} // namespace
