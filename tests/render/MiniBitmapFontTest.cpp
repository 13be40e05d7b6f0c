#include "render/MiniBitmapFont.h"

#include <pugixml.hpp>
#include <set>

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/Log.h"
#include "render/BitmapFont.h"
#include "render/ConcreteTexture.h"
#include "tests/render/TextureFixture.h"

namespace {

using engine::BitmapFont;
using engine::MiniBitmapFont;
using platform::make;
using platform::Ref;

TEST(MiniBitmapFont, ImageDecodesToWhiteGlyphsOnTransparentBlack) {
    Ref<platform::BitmapData> bitmap = MiniBitmapFont::getBitmapData();
    ASSERT_EQ(bitmap->width(), 128);
    ASSERT_EQ(bitmap->height(), 64);
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0u);

    // Every pixel is one of the two colours, and the glyph of 'A' has ink where its row says.
    int white = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const std::uint32_t pixel = bitmap->getPixel32(x, y);
            ASSERT_TRUE(pixel == 0u || pixel == 0xFFFFFFFFu) << x << ", " << y;
            white += pixel != 0;
        }
    }
    EXPECT_GT(white, 500);
    const pugi::xml_node a =
        MiniBitmapFont::xml().child("font").child("chars").find_child_by_attribute("id", "65");
    const int ax = a.attribute("x").as_int();
    const int ay = a.attribute("y").as_int();
    int ink = 0;
    for (int y = 0; y < a.attribute("height").as_int(); ++y)
        for (int x = 0; x < a.attribute("width").as_int(); ++x)
            ink += bitmap->getPixel32(ax + x, ay + y) != 0;
    EXPECT_GT(ink, 5);
    bitmap->dispose();
}

TEST(MiniBitmapFont, DescriptionHoldsTheCharacterSet) {
    const pugi::xml_document& xml = MiniBitmapFont::xml();
    EXPECT_EQ(&xml, &MiniBitmapFont::xml());
    const pugi::xml_node font = xml.child("font");
    EXPECT_STREQ(font.child("info").attribute("face").value(), "mini");
    EXPECT_STREQ(font.child("common").attribute("lineHeight").value(), "8");
    EXPECT_TRUE(font.child("kernings").empty());

    std::set<int> ids;
    for (const pugi::xml_node& c : font.child("chars").children("char")) {
        ids.insert(c.attribute("id").as_int());
        // Every glyph lies inside the image.
        EXPECT_LE(c.attribute("x").as_int() + c.attribute("width").as_int(), 128);
        EXPECT_LE(c.attribute("y").as_int() + c.attribute("height").as_int(), 64);
    }
    EXPECT_EQ(ids.size(), 191u);
    EXPECT_EQ(font.child("chars").attribute("count").as_int(), 191);
    EXPECT_TRUE(ids.contains(32) && ids.contains(126) && ids.contains(161) && ids.contains(255) &&
                ids.contains(8364));
    EXPECT_FALSE(ids.contains(160));
    EXPECT_FALSE(ids.contains(127));
}

class MiniBitmapFontTexture : public TextureFixture {};

TEST_F(MiniBitmapFontTexture, EveryCallMakesANewTextureThatRestoresItself) {
    Ref<engine::Texture> first = MiniBitmapFont::texture();
    Ref<engine::Texture> second = MiniBitmapFont::texture();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->width(), 128);
    EXPECT_EQ(first->height(), 64);
    EXPECT_TRUE(first->root()->onRestore());
    loseDevice();
    EXPECT_TRUE(first->root()->dataUploaded());
    first->dispose();
    second->dispose();
}

TEST_F(MiniBitmapFontTexture, BuiltInFontReadsAsMini) {
    platform::LogCapture log;
    log.setQuiet(true);
    auto font = make<BitmapFont>();
    EXPECT_EQ(font->name(), "mini");
    EXPECT_EQ(font->size(), 8);
    EXPECT_EQ(font->lineHeight(), 8);
    EXPECT_EQ(font->baseline(), 7);
    EXPECT_EQ(font->smoothing(), "none");
    EXPECT_EQ(font->getChar(32)->width(), 0);

    // No-break space is not in the set.
    engine::CharLocation::List& placed = font->arrangeChars(200, 20,
                                                            "A\xC2\xA0"
                                                            "B",
                                                            -1, "left", "top");
    EXPECT_EQ(placed.size(), 2u);
    engine::CharLocation::rechargePool();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Engine] Missing character: 160"});
    font->dispose();
}

} // namespace
