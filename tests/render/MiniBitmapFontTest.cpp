/*
 * Checks the built-in mini font's XML description and its 128×64 glyph bitmap against fixed rows
 * and against each other. It then checks the texture built from them and a BitmapFont constructed
 * with no arguments. Row and rows read each char element into eight ints in document order, so
 * rows compare with ==. The texture tests use TextureFixture and its device loss, while the plain
 * TESTs need no engine.
 */
#include "render/MiniBitmapFont.h"

#include <algorithm>
#include <pugixml.hpp>
#include <set>
#include <vector>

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

// Field order matches the order rowOf reads the attributes; the defaulted == compares all eight
// fields.
struct Row {
    int id, x, y, width, height, xoffset, yoffset, xadvance;
    bool operator==(const Row&) const = default;
};

Row rowOf(const pugi::xml_node& c) {
    // pugixml's as_int gives 0 for a missing attribute, so a missing attribute reads the same as a
    // real zero.
    auto at = [&](const char* name) { return c.attribute(name).as_int(); };
    return {at("id"),     at("x"),       at("y"),       at("width"),
            at("height"), at("xoffset"), at("yoffset"), at("xadvance")};
}

// If font or chars is missing, pugixml's null nodes give no children and the result is empty,
// which the first test catches.
std::vector<Row> rows() {
    std::vector<Row> result;
    for (const pugi::xml_node& c : MiniBitmapFont::xml().child("font").child("chars").children("char"))
        result.push_back(rowOf(c));
    return result;
}

TEST(MiniBitmapFont, FixedRowsAreKeptInPlace) {
    const std::vector<Row> all = rows();
    ASSERT_FALSE(all.empty());
    // The description opens with the A with tilde and closes with the space.
    EXPECT_EQ(all.front(), (Row{195, 1, 1, 5, 9, 0, -2, 6}));
    // The space has zero width and height, which is why the glyph test skips zero-size rows.
    EXPECT_EQ(all.back(), (Row{32, 6, 56, 0, 0, 0, 127, 3}));
    const Row fixed[] = {
        {65, 72, 27, 5, 5, 0, 2, 6},  {106, 13, 19, 2, 7, 0, 2, 3}, {87, 20, 27, 7, 5, 0, 2, 8},
        {198, 1, 27, 9, 5, 0, 2, 10}, {46, 97, 51, 1, 1, 0, 6, 2},  {8364, 65, 27, 6, 5, 0, 2, 7},
    };
    for (const Row& row : fixed) {
        // Only the first row with a given id is checked here.
        auto found = std::find_if(all.begin(), all.end(), [&](const Row& r) { return r.id == row.id; });
        ASSERT_NE(found, all.end()) << row.id;
        EXPECT_EQ(*found, row) << row.id;
    }
}

// Each row's rectangle is the tight box of one glyph drawn in opaque white: ink touches all four
// of its sides, no two rectangles share a pixel, and no ink lies outside every rectangle.
TEST(MiniBitmapFont, EveryRowFitsTheGlyphItDraws) {
    Ref<platform::BitmapData> bitmap = MiniBitmapFont::getBitmapData();
    ASSERT_EQ(bitmap->width(), 128);
    ASSERT_EQ(bitmap->height(), 64);
    auto ink = [&](int x, int y) { return bitmap->getPixel32(x, y) != 0; };
    // Holds, for each pixel, the id of the row whose rectangle claimed it, with 0 meaning
    // unclaimed; it is indexed as y * 128 + x.
    std::vector<int> owner(128 * 64, 0);
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.id);
        if (r.width == 0 && r.height == 0) continue;
        // The rectangle is bounds-checked before any owner index is built from it, so the vector
        // is never read out of range.
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 128 && r.y + r.height <= 64);
        bool top = false, bottom = false, left = false, right = false;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                EXPECT_EQ(owner[y * 128 + x], 0)
                    << "shares (" << x << ", " << y << ") with " << owner[y * 128 + x];
                owner[y * 128 + x] = r.id;
                if (!ink(x, y)) continue;
                // Any ink must be exactly opaque white; a partly transparent or coloured pixel
                // fails.
                EXPECT_EQ(bitmap->getPixel32(x, y), 0xFFFFFFFFu);
                // For the 1×1 row of id 46 at (97, 51), the single pixel is top, bottom, left and
                // right at once, so it must be ink.
                top = top || y == r.y;
                bottom = bottom || y == r.y + r.height - 1;
                left = left || x == r.x;
                right = right || x == r.x + r.width - 1;
            }
        }
        EXPECT_TRUE(top && bottom && left && right) << "the rectangle is not the glyph's box";
    }
    // Runs after every row has claimed its pixels, so any ink still unclaimed lies outside all
    // rectangles.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            EXPECT_FALSE(owner[y * 128 + x] == 0 && ink(x, y)) << "stray ink at (" << x << ", " << y << ")";
    bitmap->dispose();
}

TEST(MiniBitmapFont, DescriptionHoldsTheCharacterSet) {
    const pugi::xml_document& xml = MiniBitmapFont::xml();
    // Comparing addresses shows that xml() hands back the same document on each call.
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
    // Counts distinct ids, so a duplicate id would make this fall short of the count attribute
    // checked next.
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
    // Each call builds its own texture, so both must be disposed.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->width(), 128);
    EXPECT_EQ(first->height(), 64);
    EXPECT_TRUE(first->root()->onRestore());
    loseDevice();
    // Still uploaded after the device loss, which shows the restore callback uploaded the data
    // again.
    EXPECT_TRUE(first->root()->dataUploaded());
    first->dispose();
    second->dispose();
}

TEST_F(MiniBitmapFontTexture, BuiltInFontReadsAsMini) {
    platform::LogCapture log;
    log.setQuiet(true);
    // With no arguments, the font takes the mini description's values checked below.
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
    // Only A and B get a place; the missing character is logged, not drawn.
    EXPECT_EQ(placed.size(), 2u);
    engine::CharLocation::rechargePool();
    // The captured log holds exactly one line, naming the missing code point 160.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Engine] Missing character: 160"});
    font->dispose();
}

} // namespace
