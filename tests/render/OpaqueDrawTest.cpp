#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "render/BlendMode.h"
#include "render/SubTexture.h"
#include "render/Texture.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "tests/render/TextureFixture.h"

namespace {

using engine::Image;
using engine::Sprite;
using engine::Texture;
using platform::BitmapData;
using platform::make;
using platform::Rectangle;
using platform::Ref;

constexpr int kStage = 64;
const std::string kFullClear = "4294967295";
const std::string kDepthAndStencilOnly = "4294967294";

// A 64 × 32 picture, opaque throughout: two 32 × 32 skies side by side (a left one in reds, a
// right one in blues), each a gradient under a fine checker, so that filtering, mip levels and
// the mix of two show in every pixel.
Ref<BitmapData> skies() {
    auto bitmap = make<BitmapData>(64, 32, true, 0u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // A fine checker over the gradients: every mip level looks different.
            const std::uint32_t a = static_cast<std::uint32_t>((x % 32) * 6 + ((x ^ y) & 1) * 60);
            const std::uint32_t b = static_cast<std::uint32_t>(y * 6 + (y % 4 == 0 ? 40 : 0));
            const std::uint32_t rgb = x < 32 ? (0xc0u << 16) | (a << 8) | b : (a << 16) | (b << 8) | 0xd0u;
            bitmap->setPixel32(x, y, 0xff000000u | rgb);
        }
    }
    return bitmap;
}

class OpaqueDrawTest : public TextureFixture {
protected:
    OpaqueDrawTest() : TextureFixture("baseline", kStage, kStage) {}

    void SetUp() override {
        TextureFixture::SetUp();
        engineObject->stage()->setColor(0x204060);
        root = make<Sprite>();
        engineObject->stage()->addChild(root);
        atlas = Texture::fromBitmapData(skies(), true);
        left = Texture::fromTexture(atlas, Rectangle(0, 0, 32, 32));
        right = Texture::fromTexture(atlas, Rectangle(32, 0, 32, 32));
        // An opaque block in a transparent picture, shown exactly: its filtered edges take in
        // the transparent ring around it.
        auto ring = make<BitmapData>(32, 32, true, 0u);
        ring->copyPixels(*skies(), Rectangle(4, 4, 16, 16), platform::Point(8, 8), nullptr, {}, false);
        ringed = Texture::fromBitmapData(ring, true);
        block = Texture::fromTexture(ringed, Rectangle(8, 8, 16, 16));
    }

    void TearDown() override {
        atlas->dispose();
        ringed->dispose();
        TextureFixture::TearDown();
    }

    // An image of `texture` scaled to `scale` at (x, y), added to the root.
    Ref<Image> add(const Ref<Texture>& texture, double scale, double x = 0, double y = 0) {
        auto image = make<Image>(texture);
        image->setScaleX(scale);
        image->setScaleY(scale);
        image->setX(x);
        image->setY(y);
        root->addChild(image);
        return image;
    }

    // One frame as the engine renders it, with its GPU calls.
    Ref<BitmapData> frame() {
        context().setRecording(true);
        context().clearRecordedCalls();
        engineObject->render();
        calls = context().recordedCalls();
        context().setRecording(false);
        auto picture = make<BitmapData>(kStage, kStage, true, 0u);
        context().drawToBitmapData(*picture);
        return picture;
    }

    // The same frame drawn the ordinary way, blending and selecting mip levels: each image's
    // alpha a hair below what it is keeps it from counting as opaque, while the GPU, in 32
    // bits, still takes exactly the same alpha.
    Ref<BitmapData> blendedFrame() {
        std::vector<double> alphas;
        for (int i = 0; i < root->numChildren(); ++i) {
            engine::DisplayObject* child = root->getChildAt(i);
            alphas.push_back(child->alpha());
            if (dynamic_cast<Image*>(child)) child->setAlpha(child->alpha() * (1 - 1e-12));
        }
        engineObject->render();
        auto picture = make<BitmapData>(kStage, kStage, true, 0u);
        context().drawToBitmapData(*picture);
        for (int i = 0; i < root->numChildren(); ++i)
            root->getChildAt(i)->setAlpha(alphas[static_cast<std::size_t>(i)]);
        return picture;
    }

    std::vector<std::string> callsNamed(const std::string& name) const {
        std::vector<std::string> lines;
        for (const std::string& call : calls) {
            if (call.rfind(name + "(", 0) == 0) lines.push_back(call);
        }
        return lines;
    }

    // The mask of the frame's one clear.
    std::string clearMask() const {
        std::vector<std::string> clears = callsNamed("clear");
        if (clears.size() != 1) return "clears: " + std::to_string(clears.size());
        const std::string& line = clears.front();
        const std::size_t comma = line.rfind(", ");
        return line.substr(comma + 2, line.size() - comma - 3);
    }

    Ref<Sprite> root;
    Ref<Texture> atlas;
    Ref<Texture> left;
    Ref<Texture> right;
    Ref<Texture> ringed;
    Ref<Texture> block;
    std::vector<std::string> calls;
};

// The largest difference of one channel between two pictures.
int largestDifference(const BitmapData& a, const BitmapData& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.getPixel32(x, y);
            const std::uint32_t q = b.getPixel32(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xff) -
                                                     static_cast<int>((q >> shift) & 0xff)));
            }
        }
    }
    return largest;
}

// Drawn without blending and without mip-level selection where the result cannot differ, with
// blending and mip levels where it could: in every case the very pixels of the blended draw.
TEST_F(OpaqueDrawTest, OpaqueImagesShowTheSamePixelsAsBlendedOnes) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool solid;
    };
    const Case cases[] = {
        {"magnified over the stage", [&] { add(left, 2); }, true},
        {"magnified, turned and off centre",
         [&] {
             Ref<Image> image = add(right, 3, 30, -10);
             image->setRotation(std::numbers::pi / 7);
         },
         true},
        {"tinted at full alpha", [&] { add(left, 2)->setColor(0xff8040); }, true},
        {"at its own size", [&] { add(right, 1, 8, 8); }, true},
        {"shrunk, so a smaller mip level shows", [&] { add(left, 0.3, 3.3, 5.7); }, false},
        {"shrunk along one side only",
         [&] {
             Ref<Image> image = add(left, 2);
             image->setScaleY(0.4);
         },
         false},
        {"a region whose edges filter in transparent texels", [&] { add(block, 3, 2, 2); }, false},
        {"trilinear at its own size", [&] { add(right, 1, 8, 8)->setSmoothing("trilinear"); }, false},
        {"translucent", [&] { add(left, 2)->setAlpha(0.5); }, false},
        {"added", [&] { add(left, 2)->setBlendMode("add"); }, false},
        {"the whole texture, whose filtering reaches past its edge", [&] { add(atlas, 1.5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        c.build();
        // A translucent quad above: whatever comes after the opaque one still blends.
        auto veil = make<engine::Quad>(20, 20, 0x00ff00);
        veil->setAlpha(0.5);
        root->addChild(veil);

        Ref<BitmapData> drawn = frame();
        std::vector<std::string> blends = callsNamed("setBlendFactors");
        ASSERT_EQ(blends.size(), 2u);
        EXPECT_EQ(blends.front() == "setBlendFactors(one, zero)", c.solid) << blends.front();
        EXPECT_EQ(blends.back(), "setBlendFactors(one, oneMinusSourceAlpha)");
        EXPECT_EQ(largestDifference(*drawn, *blendedFrame()), 0);
    }
}

// The clear's colour is left out only when nothing of it could survive: the frame's first quad
// is opaque, drawn without blending, and covers every pixel of the target.
TEST_F(OpaqueDrawTest, TheClearKeepsDepthAndStencilOnlyUnderAFirstQuadThatCoversEverything) {
    struct Case {
        const char* name;
        std::function<void()> build;
        const std::string& mask;
    };
    const Case cases[] = {
        {"an opaque image over the whole stage", [&] { add(left, 2); }, kDepthAndStencilOnly},
        {"and another image above it",
         [&] {
             add(left, 2);
             add(right, 1, 10, 10);
         },
         kDepthAndStencilOnly},
        {"reaching past the stage", [&] { add(left, 3, -10, -20); }, kDepthAndStencilOnly},
        {"one pixel short of the right edge", [&] { add(left, 2, -1); }, kFullClear},
        {"one pixel short of the bottom", [&] { add(left, 1.96875); }, kFullClear},
        {"translucent", [&] { add(left, 2)->setAlpha(0.99); }, kFullClear},
        {"turned", [&] { add(left, 4, -32, -32)->setRotation(0.01); }, kFullClear},
        {"a plain quad over the whole stage", [&] { root->addChild(make<engine::Quad>(kStage, kStage)); },
         kFullClear},
        {"after a small quad",
         [&] {
             root->addChild(make<engine::Quad>(4, 4));
             add(left, 2);
         },
         kFullClear},
        {"inside a clip rectangle",
         [&] {
             add(left, 2);
             root->setClipRect(Rectangle(0, 0, kStage, kStage));
         },
         kFullClear},
        {"nothing drawn", [] {}, kFullClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeChildren();
        root->setClipRect(std::nullopt);
        c.build();
        Ref<BitmapData> drawn = frame();
        EXPECT_EQ(clearMask(), c.mask);
        // The clear comes before the first draw, whatever its mask.
        const auto clearAt = std::find_if(
            calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("clear(", 0) == 0; });
        const auto drawAt = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("drawTriangles(", 0) == 0;
        });
        EXPECT_LT(clearAt - calls.begin(), drawAt - calls.begin());
        EXPECT_EQ(largestDifference(*drawn, *blendedFrame()), 0);
    }
}

// A background fading out over the next one, both covering the stage: one pass mixes the two,
// within a level of the two blended passes (which round the lower picture once more), where that
// is the picture the two passes give: in the normal mode. Under any other mode the two are drawn
// the ordinary way, with the very pixels of the blended draw ("none" leaves the upper one alone,
// darkened). Modes of one's own count by their factors.
TEST_F(OpaqueDrawTest, AFadeOverASolidImageInTheSamePlaceIsMixedInOnePassOnlyWhereThatIsItsPicture) {
    engine::BlendMode::registerMode("normalAlike", "one", "oneMinusSourceAlpha");
    engine::BlendMode::registerMode("alphaTwice", "sourceAlpha", "oneMinusSourceAlpha");
    const struct {
        const char* mode;
        bool mixed;
    } cases[] = {
        {"normal", true},  {"auto", true},   {"none", false},  {"add", false},        {"multiply", false},
        {"screen", false}, {"erase", false}, {"below", false}, {"normalAlike", true}, {"alphaTwice", false},
    };
    add(left, 2);
    Ref<Image> fading = add(right, 2);
    for (const auto& c : cases) {
        root->setBlendMode(c.mode);
        for (double alpha : {0.9, 0.5, 0.125}) {
            SCOPED_TRACE(std::string(c.mode) + " at " + std::to_string(alpha));
            fading->setAlpha(alpha);
            Ref<BitmapData> drawn = frame();
            const bool mixed =
                callsNamed("drawTriangles").size() == 1u &&
                callsNamed("setBlendFactors") == std::vector<std::string>{"setBlendFactors(one, zero)"};
            EXPECT_EQ(mixed, c.mixed);
            if (c.mixed) {
                EXPECT_EQ(clearMask(), kDepthAndStencilOnly);
            }
            EXPECT_LE(largestDifference(*drawn, *blendedFrame()), c.mixed ? 1 : 0);
        }
    }

    // Anywhere else it is blended over the lower one as before.
    root->setBlendMode("normal");
    fading->setX(1);
    fading->setAlpha(0.5);
    Ref<BitmapData> shifted = frame();
    EXPECT_EQ(callsNamed("drawTriangles").size(), 2u);
    EXPECT_EQ(largestDifference(*shifted, *blendedFrame()), 0);
}

} // namespace
