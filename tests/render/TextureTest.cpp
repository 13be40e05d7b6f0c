/*
 * Tests the Texture factories and their ConcreteTexture roots on a started engine from
 * TextureFixture. It covers which native texture kind and size each request gets, mip level
 * uploads, clearing to a colour, compressed data uploads, restoration after a simulated device
 * loss, padding to powers of two, and opacity judged from uploaded pixels. The context records its
 * calls, so tests read the arguments that reached it. A fixture on the constrained profile with
 * lost-context handling off, and a test with no engine at all, cover the limits of the factories.
 */
#include "render/Texture.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/CompressedTextureData.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/Number.h"
#include "platform/RectangleTexture.h"
#include "platform/Texture.h"
#include "render/ConcreteTexture.h"
#include "render/RenderSupport.h"
#include "render/SubTexture.h"
#include "render/TextureOptions.h"
#include "scene/Image.h"
#include "scene/MissingContextError.h"
#include "scene/Stage.h"
#include "tests/render/TextureFixture.h"

namespace {

using engine::ConcreteTexture;
using engine::SubTexture;
using engine::Texture;
using platform::BitmapData;
using platform::ByteArray;
using platform::CompressedTextureData;
using platform::make;
using platform::Ref;

// A power-of-two texture has a platform::Texture base; a rectangle texture has some other kind of
// base.
bool isPowerOfTwoTexture(const Texture& texture) {
    return dynamic_cast<platform::Texture*>(texture.base()) != nullptr;
}

// Each level halves both sides but never goes below 1, so 8 by 4 with 4 levels gives 8x4, 4x2, 2x1
// and 1x1, all encoded as BGRA.
std::shared_ptr<ByteArray> compressed(int width, int height, int levels) {
    std::vector<Ref<BitmapData>> bitmaps;
    for (int i = 0; i < levels; ++i)
        bitmaps.push_back(
            make<BitmapData>(std::max(1, width >> i), std::max(1, height >> i), true, 0xFF336699u));
    return std::make_shared<ByteArray>(
        CompressedTextureData::encode(bitmaps, CompressedTextureData::Format::Bgra));
}

class TextureTest : public TextureFixture {};

TEST_F(TextureTest, EmptyPicksTheNativeKindAndSize) {
    struct Case {
        const char* name;
        double width, height, scale;
        bool mipMapping, repeat;
        const char* format;
        bool powerOfTwo;
        int nativeWidth, nativeHeight;
    };
    // Non-power-of-two sizes become a rectangle texture, rounded up to whole pixels: 10.5 by 3.2
    // gives 11 by 4. A size only 1e-10 above 100 still gives 100.
    const Case cases[] = {
        {"mip maps need powers of two", 100, 50, 1, true, false, "bgra", true, 128, 64},
        {"already powers of two", 128, 64, 1, true, false, "bgra", true, 128, 64},
        {"no mip maps: exact rectangle", 100, 50, 1, false, false, "bgra", false, 100, 50},
        {"a hair above a whole size", 100.0000000001, 50, 1, false, false, "bgra", false, 100, 50},
        {"fractions round up", 10.5, 3.2, 1, false, false, "bgra", false, 11, 4},
        {"repeat needs powers of two", 100, 50, 1, false, true, "bgra", true, 128, 64},
        {"compressed needs powers of two", 100, 50, 1, false, false, "compressed", true, 128, 64},
        {"scale in pixels per point", 50, 25, 2, false, false, "bgra", false, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Texture> texture =
            Texture::empty(c.width, c.height, true, c.mipMapping, false, c.scale, c.format, c.repeat);
        ConcreteTexture* root = texture->root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(isPowerOfTwoTexture(*texture), c.powerOfTwo);
        EXPECT_EQ(root->nativeWidth(), c.nativeWidth);
        EXPECT_EQ(root->nativeHeight(), c.nativeHeight);
        EXPECT_EQ(root->base()->width(), c.nativeWidth);
        EXPECT_EQ(texture->scale(), c.scale);
        // The texture is padded once the native size exceeds the size in pixels by 0.001 or more;
        // for example, 128 minus 100 is 28. At scale 2, 50 points make exactly 100 pixels, so that
        // case is not padded.
        const bool padded =
            c.nativeWidth - c.width * c.scale >= 0.001 || c.nativeHeight - c.height * c.scale >= 0.001;
        // A padded texture is a SubTexture that owns its root and shows only the requested region,
        // in points.
        if (padded) {
            auto* sub = dynamic_cast<SubTexture*>(texture.get());
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->ownsParent());
            EXPECT_EQ(sub->region(), platform::Rectangle(0, 0, c.width, c.height));
        } else {
            // An unpadded texture is the root itself, and its width is the native width divided by
            // the scale.
            EXPECT_EQ(texture.get(), root);
            EXPECT_EQ(texture->width(), c.nativeWidth / c.scale);
        }
        texture->dispose();
    }
}

// Checks that a scale of 0 or below falls back to the engine's content scale factor, and which
// arguments are refused.
TEST_F(TextureTest, ScaleOfZeroOrBelowMeansTheContentScaleFactor) {
    for (double scale : {-1.0, 0.0}) {
        Ref<Texture> texture = Texture::empty(16, 16, true, true, false, scale);
        EXPECT_EQ(texture->scale(), engineObject->contentScaleFactor());
        texture->dispose();
    }
    EXPECT_THROW(Texture::empty(0, 16), platform::ArgumentError);
    // Unlike empty, fromBitmapData throws on a scale of 0 instead of using the content scale
    // factor.
    EXPECT_THROW(Texture::fromBitmapData(make<BitmapData>(4, 4), true, false, 0), platform::ArgumentError);
}

// Reads the mip levels uploaded for bitmaps of two shapes from the recorded calls.
TEST_F(TextureTest, MipLevelsHalveUntilBothSidesAreGone) {
    context().setRecording(true);
    struct Case {
        int width, height;
        std::vector<std::string> levels;
    };
    const Case cases[] = {
        {256, 64, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {1, 64, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        context().clearRecordedCalls();
        Ref<Texture> texture =
            Texture::fromBitmapData(make<BitmapData>(c.width, c.height, true, 0xFFFF0000u));
        std::vector<std::string> levels;
        for (const std::string& line : context().recordedCalls("Texture.uploadFromBitmapData")) {
            // The level is the last argument.
            const auto comma = line.rfind(", ");
            // The recorded call ends in ", level)", so the text after the last ", " is taken
            // without the closing parenthesis.
            levels.push_back(line.substr(comma + 2, line.size() - comma - 3));
        }
        EXPECT_EQ(levels, c.levels);
        texture->dispose();
    }
}

// Checks the clear colour used by fromColor and the flags it sets.
TEST_F(TextureTest, FromColorClearsWithPremultipliedColour) {
    context().setRecording(true);
    Ref<Texture> translucent = Texture::fromColor(4, 4, 0x80FF0000u);
    Ref<Texture> opaque = Texture::fromColor(4, 4, 0xFF00FF00u);
    const std::vector<std::string> clears = context().recordedCalls("clear");
    ASSERT_EQ(clears.size(), 2u);
    // Red int(255 × 128/255) = 128, premultiplied; alpha 128/255.
    EXPECT_EQ(clears[0].rfind("clear(" + platform::numberToString(128 / 255.0) + ", 0, 0, " +
                                  platform::numberToString(128 / 255.0),
                              0),
              0u)
        << clears[0];
    // Opaque green needs no scaling, so it clears to 0, 1, 0, 1.
    EXPECT_EQ(clears[1].rfind("clear(0, 1, 0, 1", 0), 0u) << clears[1];
    // Colour textures have no mip maps and use premultiplied alpha.
    EXPECT_FALSE(translucent->mipMapping());
    EXPECT_TRUE(translucent->premultipliedAlpha());
    translucent->dispose();
    opaque->dispose();
}

// Checks the order in which restore functions run after a device loss, and the event that follows
// them.
TEST_F(TextureTest, RestoredAfterDeviceLossInTheOrderRestoreFunctionsWereSet) {
    std::vector<std::string> order;
    Ref<Texture> a = Texture::empty(8, 8);
    Ref<Texture> b = Texture::fromColor(8, 8, 0xFF0000FFu);
    Ref<Texture> c = Texture::fromBitmapData(make<BitmapData>(8, 8, true, 0xFF00FF00u));
    // Each restore function records its name, and all but "a" upload an 8 by 8 bitmap.
    auto trace = [&order](const char* name, ConcreteTexture* root) {
        return [&order, name, root] {
            order.push_back(name);
            if (name != std::string("a")) root->uploadBitmapData(BitmapData(8, 8));
        };
    };
    a->root()->setOnRestore(trace("a", a->root()));
    b->root()->setOnRestore(trace("b", b->root()));
    c->root()->setOnRestore(trace("c", c->root()));
    // Assigning again moves a texture to the end.
    a->root()->setOnRestore(trace("a", a->root()));
    // The base is kept so the test can show that a new one was created for the lost context.
    platform::TextureBase* oldBase = a->base();
    // The texturesRestored event follows all restores, so "done" comes last.
    engineObject->addEventListener("texturesRestored",
                                   engine::Listener(&order, [&order] { order.push_back("done"); }));

    loseDevice();
    // Setting a restore function on "a" again moved it behind "c".
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a", "done"}));
    EXPECT_NE(a->base(), oldBase);
    EXPECT_TRUE(isPowerOfTwoTexture(*a));
    // "a" uploaded nothing and is cleared to transparent black instead.
    EXPECT_TRUE(a->root()->dataUploaded());

    // Without a restore function a texture is no longer restored.
    c->root()->setOnRestore(nullptr);
    EXPECT_FALSE(c->root()->onRestore());
    order.clear();
    loseDevice();
    // "c" no longer has a restore function, so only "b" and "a" run.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "done"}));
    for (auto& t : {a, b, c})
        t->dispose();
}

// Checks that a texture made from a bitmap restores itself with no restore function set by the
// test.
TEST_F(TextureTest, BitmapTexturesUploadTheirBitmapAgainAfterDeviceLoss) {
    Ref<Texture> texture = Texture::fromBitmapData(make<BitmapData>(16, 8, true, 0xFF00FF00u));
    loseDevice();
    EXPECT_TRUE(texture->root()->dataUploaded());
    EXPECT_TRUE(texture->base()->hasData());
    texture->dispose();
}

// Covers compressed data uploads, cut-short data, failed restores and rectangle textures that
// refuse compressed data.
TEST_F(TextureTest, CompressedDataUploadsAndFailuresAreReported) {
    auto data = compressed(8, 4, 4);
    Ref<Texture> texture = Texture::fromAtfData(data);
    EXPECT_TRUE(isPowerOfTwoTexture(*texture));
    // The data's 8 by 4 size is already a power of two, and its 4 levels turn mip mapping on.
    EXPECT_EQ(texture->nativeWidth(), 8);
    EXPECT_TRUE(texture->mipMapping());
    EXPECT_FALSE(texture->premultipliedAlpha());
    EXPECT_TRUE(texture->root()->dataUploaded());

    // Data whose header is fine but whose levels are cut short: the upload fails and says so.
    auto cut = std::make_shared<ByteArray>(*data);
    // Dropping the last 3 bytes leaves the header intact but cuts the last level short.
    cut->setLength(cut->length() - 3);
    EXPECT_THROW(Texture::fromAtfData(cut), platform::ArgumentError);
    ConcreteTexture* root = texture->root();
    auto fresh =
        make<ConcreteTexture>(context().createTexture(8, 4, "bgra", false, 0), "bgra", 8, 4, false, false);
    EXPECT_THROW(fresh->uploadAtfData(*cut), platform::ArgumentError);
    EXPECT_FALSE(fresh->dataUploaded());
    fresh->dispose();

    // A restore whose upload fails is logged, and the texture is cleared instead.
    root->setOnRestore([root, cut] { root->uploadAtfData(*cut); });
    platform::LogCapture log;
    log.setQuiet(true);
    loseDevice();
    // Exactly one failure line is logged for the single failing restore.
    const auto failures = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.starts_with(
            "[Engine] Texture restoration failed: Texture.uploadCompressedTextureFromByteArray");
    });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(root->dataUploaded());

    // A rectangle texture throws a plain platform::Error with a fixed message when given
    // compressed data.
    auto rectangle = make<ConcreteTexture>(context().createRectangleTexture(8, 4, "bgra", false), "bgra", 8,
                                           4, false, false);
    try {
        rectangle->uploadAtfData(*data);
        FAIL() << "a rectangle texture took compressed data";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "This texture type does not support ATF data");
    }
    rectangle->dispose();
    texture->dispose();
}

// Checks that an asynchronous compressed upload reports its texture once, on a later main-loop
// turn.
TEST_F(TextureTest, AsynchronousCompressedUploadCallsBackOnce) {
    auto data = compressed(4, 4, 1);
    std::vector<platform::Value> calls;
    platform::Callable onReady = [&calls](platform::Value texture) { calls.push_back(texture); };
    Ref<Texture> texture = Texture::fromAtfData(data, 1, true, onReady);
    // The callback is not called during the factory call, only when pending work runs.
    EXPECT_TRUE(calls.empty());
    // The data has a single level, so there are no mip maps.
    EXPECT_FALSE(texture->mipMapping());
    platform::MainLoop::instance().runPending();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].object().get(), texture.get());
    // The texture-ready listener is removed once it has fired.
    EXPECT_FALSE(texture->base()->hasEventListener(platform::Texture::TEXTURE_READY));

    // Plain true uploads asynchronously with nobody to tell.
    texture->root()->uploadAtfData(*data, 0, true);
    EXPECT_FALSE(texture->base()->hasEventListener(platform::Texture::TEXTURE_READY));
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(calls.size(), 1u);
    texture->dispose();
}

// Checks that fromData picks a factory by the kind of data it gets, and how TextureOptions handles
// scale.
TEST_F(TextureTest, FromDataForwardsByKindWithItsOptions) {
    engine::TextureOptions options(2.0, true);
    EXPECT_EQ(options.clone().scale(), 2.0);
    Ref<Texture> fromBitmap = Texture::fromData(make<platform::Bitmap>(make<BitmapData>(8, 8)), &options);
    // 8 pixels at scale 2 give a width of 4 points.
    EXPECT_EQ(fromBitmap->width(), 4.0);
    EXPECT_TRUE(fromBitmap->mipMapping());
    // Without options, compressed bytes use scale 1, so 4 pixels make 4 points.
    Ref<Texture> fromBytes = Texture::fromData(compressed(4, 4, 1));
    EXPECT_EQ(fromBytes->width(), 4.0);
    try {
        Texture::fromData(make<engine::Sprite>());
        FAIL() << "a sprite was taken for texture data";
    } catch (const platform::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Unsupported 'data' type: Sprite");
    }
    // The constructor stores a scale as given; the setter replaces one that is not positive.
    EXPECT_EQ(engine::TextureOptions(0).scale(), 0.0);
    options.setScale(0);
    EXPECT_EQ(options.scale(), engineObject->contentScaleFactor());
    fromBitmap->dispose();
    fromBytes->dispose();
}

// Checks that asset factories run once at creation and again on every restore.
TEST_F(TextureTest, EmbeddedAssetsAreMadeAgainForARestore) {
    int made = 0;
    Ref<Texture> texture = Texture::fromEmbeddedAsset([&made]() -> Ref<platform::Object> {
        ++made;
        return make<platform::Bitmap>(make<BitmapData>(16, 16, true, 0xFF0000FFu));
    });
    int madeData = 0;
    Ref<Texture> compressedTexture = Texture::fromEmbeddedAsset([&madeData] {
        ++madeData;
        return compressed(8, 8, 4);
    });
    EXPECT_EQ(made, 1);
    // The compressed asset's 4 levels give mip maps.
    EXPECT_TRUE(compressedTexture->mipMapping());
    loseDevice();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(madeData, 2);
    EXPECT_TRUE(texture->base()->hasData());
    EXPECT_TRUE(compressedTexture->base()->hasData());
    try {
        // An object that is neither a bitmap nor byte data is refused with its type name in the
        // message.
        Texture::fromEmbeddedAsset([]() -> Ref<platform::Object> { return make<engine::Sprite>(); });
        FAIL() << "a sprite was taken for an asset";
    } catch (const platform::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid asset type: Sprite");
    }
    texture->dispose();
    compressedTexture->dispose();
}

// Checks that padding to a power of two is transparent when the whole root texture is drawn.
TEST_F(TextureTest, BitmapsOfOtherSizesArePaddedWithTransparentPixels) {
    // 40 × 20 becomes a 64 × 32 texture; drawn whole, only the bitmap's part shows.
    Ref<Texture> texture = Texture::fromBitmapData(make<BitmapData>(40, 20, true, 0xFFFF0000u), true);
    // The image uses the root, so it spans all 64 by 32 native pixels rather than the 40 by 20
    // region.
    auto whole = make<engine::Image>(Texture::fromTexture(texture->root()));
    // With no smoothing, texels are not blended, so the red shows exactly up to pixel 39 across
    // and 19 down.
    whole->setSmoothing("none");
    EXPECT_EQ(whole->width(), 64.0);
    engineObject->stage()->addChild(whole);
    engineObject->render();
    auto shot = make<BitmapData>(64, 64, true, 0u);
    context().drawToBitmapData(*shot);
    // Row 40 is below the 32-row texture, so its colour is the stage background that the padding
    // must match.
    const std::uint32_t background = shot->getPixel32(10, 40);
    EXPECT_EQ(shot->getPixel32(10, 10), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(39, 19), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(40, 10), background);
    EXPECT_EQ(shot->getPixel32(10, 20), background);
    EXPECT_EQ(shot->getPixel32(63, 31), background);
    texture->dispose();
}

// Judged from the pixels uploaded, for a texture's region and the texels around it that
// filtering reads, and judged again whenever the root's pixels change.
TEST_F(TextureTest, OpacityComesFromThePixelsUploadedAndFollowsThem) {
    // Transparent but for an opaque block from (2, 2) to (14, 14).
    auto bitmap = make<BitmapData>(16, 16, true, 0u);
    // The block covers 2 to 14 on both axes; everything else is transparent.
    bitmap->fillRect(platform::Rectangle(2, 2, 12, 12), 0xFF808080u);
    Ref<Texture> texture = Texture::fromBitmapData(bitmap, true);
    Ref<Texture> block = Texture::fromTexture(texture, platform::Rectangle(2, 2, 12, 12));
    Ref<Texture> inner = Texture::fromTexture(texture, platform::Rectangle(3, 3, 10, 10));
    // The part is in inner's coordinates: x 5 to 10 and y 0 to 5 map to texture pixels 8 to 13 and
    // 3 to 8, still inside the block.
    Ref<Texture> innerPart = Texture::fromTexture(inner, platform::Rectangle(5, 0, 5, 5), std::nullopt, true);
    // The bitmap is opaque, but the padding added around it to reach 64 by 32 is transparent.
    Ref<Texture> padded = Texture::fromBitmapData(make<BitmapData>(40, 20, true, 0xFFFF0000u), true);
    Ref<Texture> opaqueColour = Texture::fromColor(8, 8, 0xFF336699u);
    Ref<Texture> translucentColour = Texture::fromColor(8, 8, 0xFE336699u);
    Ref<Texture> compressedTexture = Texture::fromAtfData(compressed(8, 8, 4));
    struct Case {
        const char* name;
        const Texture* texture;
        bool opaque;
    };
    const Case cases[] = {
        {"the whole texture", texture.get(), false},
        {"the block, whose edges filter in the ring around it", block.get(), false},
        {"inside the block", inner.get(), true},
        {"a rotated part of that", innerPart.get(), true},
        {"an opaque bitmap padded to a power of two", padded.get(), false},
        {"cleared to an opaque colour", opaqueColour.get(), true},
        {"cleared to a translucent one", translucentColour.get(), false},
        {"compressed data, whose texels are not looked at", compressedTexture.get(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.texture->opaque(), c.opaque) << c.name;

    // A translucent pixel under the inner region, uploaded: only regions around it change.
    bitmap->setPixel32(8, 8, 0x80404040u);
    texture->root()->uploadBitmapData(*bitmap);
    EXPECT_FALSE(inner->opaque());
    // The region from 3 to 7 stops before pixel (8, 8), so it stays opaque.
    EXPECT_TRUE(Texture::fromTexture(texture, platform::Rectangle(3, 3, 4, 4))->opaque());

    // Restored after a device loss, from the kept bitmap.
    loseDevice();
    EXPECT_FALSE(inner->opaque());
    EXPECT_TRUE(Texture::fromTexture(texture, platform::Rectangle(3, 3, 4, 4))->opaque());
    // Putting the opaque pixel back and uploading makes the inner region opaque again.
    bitmap->setPixel32(8, 8, 0xFF808080u);
    texture->root()->uploadBitmapData(*bitmap);
    EXPECT_TRUE(inner->opaque());

    // Drawn into, its pixels are no longer the ones uploaded.
    auto support = make<engine::RenderSupport>();
    // Setting the texture as a render target is enough to make its opacity unknown.
    support->setRenderTarget(texture.get());
    support->setRenderTarget(nullptr);
    support->dispose();
    EXPECT_FALSE(inner->opaque());

    for (const Ref<Texture>& t : {texture, padded, opaqueColour, translucentColour, compressedTexture})
        t->dispose();
}

// Uses a profile that only allows power-of-two textures, with lost-context handling off.
class ConstrainedProfileTest : public TextureFixture {
protected:
    ConstrainedProfileTest() : TextureFixture("baselineConstrained", 64, 64, false) {}
};

TEST_F(ConstrainedProfileTest, PowerOfTwoOnlyAndNoRestoreWithoutLostContextHandling) {
    // Without mip maps a rectangle would normally do, but this profile pads 100 by 50 to 128 by 64
    // while the width in points stays 100.
    Ref<Texture> texture = Texture::empty(100, 50, true, false);
    EXPECT_TRUE(isPowerOfTwoTexture(*texture));
    EXPECT_EQ(texture->root()->nativeWidth(), 128);
    EXPECT_EQ(texture->width(), 100.0);
    // The factory set a restore function, but it was not armed.
    EXPECT_FALSE(texture->root()->onRestore());
    texture->dispose();
}

// Runs without the fixture, so no engine has made a context.
TEST(TextureWithoutContext, FactoriesNeedAContext) {
    ASSERT_EQ(engine::Engine::currentContext(), nullptr);
    try {
        Texture::empty(4, 4);
        FAIL() << "made a texture without a context";
    } catch (const engine::MissingContextError& e) {
        EXPECT_STREQ(e.what(), "Engine context is missing");
    }
    EXPECT_THROW(Texture::fromColor(4, 4), engine::MissingContextError);
    EXPECT_THROW(Texture::fromAtfData(compressed(4, 4, 1)), engine::MissingContextError);
}

} // namespace
