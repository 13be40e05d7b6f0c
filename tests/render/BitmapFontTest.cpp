/*
 * Tests engine::BitmapFont: reading a font description, laying text out into pooled CharLocation
 * positions, and filling a QuadBatch or Sprite from those positions. The layout cases run
 * arrangeChars over one small font, kFontXml, whose glyph sizes make positions easy to work out by
 * hand. Each case copies every location's x, y and scale, hands the locations back with
 * CharLocation::rechargePool, and only then compares. Further tests cover metrics scaled by the
 * texture's scale, logged size repairs, missing characters, the shrinking loop for huge or
 * non-finite sizes, pool reuse, and drawing.
 */
#include "render/BitmapFont.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Log.h"
#include "render/QuadBatch.h"
#include "render/SubTexture.h"
#include "scene/Image.h"
#include "scene/Sprite.h"
#include "tests/render/TextureFixture.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::BitmapFont;
using engine::CharLocation;
using platform::make;
using platform::Ref;
using testing_support::FakeTexture;

// Glyphs of simple sizes: 'a' 4 × 6 advancing 5, 'b' 4 × 8 drawn one point right advancing 6,
// 'W' 10 wide, a space without image advancing 3; "ab" is kerned by −2.
const char* kFontXml = R"(<font>
  <info face="test" size="10" smooth="1"/>
  <common lineHeight="10" base="8"/>
  <chars count="4">
    <char id="97" x="0" y="0" width="4" height="6" xoffset="0" yoffset="2" xadvance="5"/>
    <char id="98" x="4" y="0" width="4" height="8" xoffset="1" yoffset="0" xadvance="6"/>
    <char id="87" x="8" y="0" width="10" height="8" xoffset="0" yoffset="0" xadvance="11"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="3"/>
  </chars>
  <kernings>
    <kerning first="97" second="98" amount="-2"/>
    <kerning first="98" second="120" amount="7"/>
  </kernings>
</font>)";

// One laid-out glyph; the defaulted == lets whole vectors of them be compared.
struct Placed {
    double x, y, scale;
    bool operator==(const Placed&) const = default;
};

// Lets googletest print a mismatch as (x, y @scale).
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "(" << p.x << ", " << p.y << " @" << p.scale << ")";
}

// One arrangeChars call and its expected placements. A negative fontSize is a multiple of the
// native size: −1 keeps it, and −2 doubles it to scale 2.
struct LayoutCase {
    const char* name;
    double width, height;
    std::string text;
    double fontSize;
    const char* hAlign;
    const char* vAlign;
    bool autoScale;
    bool kerning;
    std::vector<Placed> expected;
};

class BitmapFontLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    // Quiet capture keeps the missing-character warnings that some cases produce out of the
    // output.
    BitmapFontLayout() { log.setQuiet(true); }
    platform::LogCapture log;
    Ref<BitmapFont> font = make<BitmapFont>(make<FakeTexture>(64, 64), kFontXml);
};

TEST_P(BitmapFontLayout, PlacesGlyphs) {
    const LayoutCase& c = GetParam();
    // arrangeChars returns a reference into the pool, so the values are copied out before
    // rechargePool lets the next layout reuse them.
    CharLocation::List& locations =
        font->arrangeChars(c.width, c.height, c.text, c.fontSize, c.hAlign, c.vAlign, c.autoScale, c.kerning);
    std::vector<Placed> actual;
    for (const CharLocation* location : locations)
        actual.push_back({location->x, location->y, location->scale});
    CharLocation::rechargePool();
    EXPECT_EQ(actual, c.expected);
}

// Worked with kFontXml: in "ab", b starts at a's advance 5, minus the kerning 2, plus its x offset
// 1, giving 4; without kerning it starts at 6. A line's width is its advances, 5 − 2 + 6 = 9, so
// right alignment puts a at 100 − 9 = 91. Centring gives 45.5, floored to 45, and the 10-high line
// puts a at 45 + 2. In "aa" within 9, the second a ends at 5 + 4 = 9 and stays on the line.
// Auto-scaled "aaaaa" ends at 24 at size 10 and 21.6 at 9, but 19.2 at 8, hence scale 0.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitmapFontLayout,
    ::testing::Values(
        LayoutCase{"Empty", 100, 100, "", -1, "left", "top", true, true, {}},
        LayoutCase{"Kerned", 100, 100, "ab", -1, "left", "top", true, true, {{0, 2, 1}, {4, 0, 1}}},
        LayoutCase{"KerningOff", 100, 100, "ab", -1, "left", "top", true, false, {{0, 2, 1}, {6, 0, 1}}},
        LayoutCase{"KerningOnlyForThePairsOrder",
                   100,
                   100,
                   "ba",
                   -1,
                   "left",
                   "top",
                   true,
                   true,
                   {{1, 0, 1}, {6, 2, 1}}},
        LayoutCase{"Centred", 100, 100, "ab", -1, "center", "center", true, true, {{45, 47, 1}, {49, 45, 1}}},
        LayoutCase{
            "RightBottom", 100, 100, "ab", -1, "right", "bottom", true, true, {{91, 92, 1}, {95, 90, 1}}},
        LayoutCase{"UnknownAlignmentIsLeftTop",
                   100,
                   100,
                   "ab",
                   -1,
                   "Center",
                   "middle",
                   true,
                   true,
                   {{0, 2, 1}, {4, 0, 1}}},
        LayoutCase{
            "TwiceTheNativeSize", 100, 100, "ab", -2, "left", "top", true, true, {{0, 4, 2}, {8, 0, 2}}},
        LayoutCase{"ExplicitSize", 100, 100, "ab", 5, "left", "top", true, true, {{0, 1, 0.5}, {2, 0, 0.5}}},
        LayoutCase{"SpaceAdvancesButIsNotReturned",
                   100,
                   100,
                   "a a",
                   -1,
                   "left",
                   "top",
                   true,
                   true,
                   {{0, 2, 1}, {8, 2, 1}}},
        LayoutCase{"WrapsAtTheSpace",
                   20,
                   100,
                   "aa aa",
                   -1,
                   "left",
                   "top",
                   false,
                   true,
                   {{0, 2, 1}, {5, 2, 1}, {0, 12, 1}, {5, 12, 1}}},
        // The space that ended the first line does not count for its right edge.
        LayoutCase{"WrappedLinesCentred",
                   20,
                   100,
                   "aa aa",
                   -1,
                   "center",
                   "center",
                   false,
                   true,
                   {{5, 42, 1}, {10, 42, 1}, {5, 52, 1}, {10, 52, 1}}},
        LayoutCase{
            "TrailingNewlineAddsNoLine", 20, 20, "a\n", -1, "center", "center", true, true, {{7, 7, 1}}},
        LayoutCase{"LongWordBreaksWithoutAutoScale",
                   12,
                   100,
                   "aaaaa",
                   -1,
                   "left",
                   "top",
                   false,
                   true,
                   {{0, 2, 1}, {5, 2, 1}, {0, 12, 1}, {5, 12, 1}, {0, 22, 1}}},
        LayoutCase{"LongWordShrinksWithAutoScale",
                   20,
                   100,
                   "aaaaa",
                   -1,
                   "left",
                   "top",
                   true,
                   true,
                   {{0, 1.6, 0.8}, {4, 1.6, 0.8}, {8, 1.6, 0.8}, {12, 1.6, 0.8}, {16, 1.6, 0.8}}},
        LayoutCase{"FirstGlyphWiderThanTheBox", 5, 100, "W", -1, "left", "top", false, true, {}},
        LayoutCase{"LinesThatDoNotFitAreDropped",
                   100,
                   25,
                   "a\na\na",
                   -1,
                   "left",
                   "bottom",
                   false,
                   true,
                   {{0, 7, 1}, {0, 17, 1}}},
        LayoutCase{"BoxLowerThanALine", 100, 9, "a", -1, "left", "top", false, true, {}},
        // (9 − 10) × 0.5 = −0.5 truncates to 0.
        LayoutCase{"CentringOffsetTruncatesTowardZero",
                   9,
                   10,
                   "aa",
                   -1,
                   "center",
                   "top",
                   false,
                   true,
                   {{0, 2, 1}, {5, 2, 1}}},
        LayoutCase{"CentringOffsetOfAHalfIsFloored",
                   31,
                   10,
                   "aa",
                   -1,
                   "center",
                   "top",
                   false,
                   true,
                   {{10, 2, 1}, {15, 2, 1}}},
        LayoutCase{"MissingCharacterTakesNoRoom",
                   100,
                   100,
                   "a\x01"
                   "a",
                   -1,
                   "left",
                   "top",
                   true,
                   true,
                   {{0, 2, 1}, {5, 2, 1}}},
        // A glyph-less character inside the wrapped word must not cut into the words before it.
        LayoutCase{"MissingCharacterInAWrappedWordKeepsTheLineBefore",
                   20,
                   100,
                   "aa \x01"
                   "aa",
                   -1,
                   "left",
                   "top",
                   false,
                   true,
                   {{0, 2, 1}, {5, 2, 1}, {0, 12, 1}, {5, 12, 1}}},
        // Sizes that make no sense end the layout instead of hanging it.
        LayoutCase{"ZeroSize", 100, 100, "a", 0, "left", "top", true, true, {{0, 0, 0}}},
        LayoutCase{"NaNSize", 100, 100, "a", std::nan(""), "left", "top", true, true, {}},
        LayoutCase{"Utf8CodePoints",
                   100,
                   100,
                   "a\xE2\x82\xAC"
                   "a",
                   -1,
                   "left",
                   "top",
                   true,
                   true,
                   {{0, 2, 1}, {5, 2, 1}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(BitmapFont, ReadsTheDescriptionInPoints) {
    platform::LogCapture log;
    log.setQuiet(true);
    // A texture scale of 2 halves every metric into points. Size 10 becomes 5 and base 8 becomes
    // 4. Glyph b's x offset 1 becomes 0.5, and its 4 × 8 image at x 4 becomes 2 × 4 at region x 2.
    auto texture = make<FakeTexture>(32, 32, 2.0);
    auto font = make<BitmapFont>(texture, kFontXml);
    EXPECT_EQ(font->name(), "test");
    EXPECT_EQ(font->size(), 5);
    EXPECT_EQ(font->lineHeight(), 5);
    EXPECT_EQ(font->baseline(), 4);
    EXPECT_EQ(font->smoothing(), "bilinear");

    engine::BitmapChar* b = font->getChar('b');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->xOffset(), 0.5);
    EXPECT_EQ(b->xAdvance(), 3);
    EXPECT_EQ(b->width(), 2);
    EXPECT_EQ(b->height(), 4);
    auto* region = dynamic_cast<engine::SubTexture*>(b->texture());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->region(), platform::Rectangle(2, 0, 2, 4));
    EXPECT_EQ(region->parent(), texture.get());

    // The pair is stored on its second character; one whose second glyph is missing is dropped.
    EXPECT_EQ(b->getKerning('a'), -1);
    EXPECT_EQ(b->getKerning('b'), 0);
    EXPECT_EQ(font->getChar('a')->getKerning('b'), 0);
    EXPECT_EQ(font->getChar('x'), nullptr);
    // All four chars of the description are kept, including the image-less space.
    EXPECT_EQ(font->getCharIDs().size(), 4u);
    EXPECT_TRUE(log.lines().empty());

    font->dispose();
    // Disposing the font disposes its texture exactly once.
    EXPECT_EQ(texture->disposeCount, 1);
}

TEST(BitmapFont, InvalidSizesAreLoggedAndCorrected) {
    struct Case {
        const char* size;
        double expected;
        bool logged;
    };
    // A size of 0 falls back to 16 and −12 is taken as 12; both log a warning naming the face,
    // while a valid 12 logs nothing. smooth="0" reads as "none".
    for (const Case& c : {Case{"0", 16, true}, Case{"-12", 12, true}, Case{"12", 12, false}}) {
        platform::LogCapture log;
        log.setQuiet(true);
        const std::string xml = std::string("<font><info face=\"odd\" size=\"") + c.size +
                                "\" smooth=\"0\"/><common lineHeight=\"12\" base=\"10\"/></font>";
        auto font = make<BitmapFont>(make<FakeTexture>(8, 8), xml);
        EXPECT_EQ(font->size(), c.expected) << c.size;
        EXPECT_EQ(font->smoothing(), "none");
        EXPECT_EQ(log.lines(),
                  c.logged ? std::vector<std::string>{"[Engine] Warning: invalid font size in 'odd' font."}
                           : std::vector<std::string>{})
            << c.size;
    }
}

TEST(BitmapFont, BadInputGivesClearErrors) {
    auto texture = make<FakeTexture>(8, 8);
    EXPECT_THROW(make<BitmapFont>(texture, "<font><info"), platform::ArgumentError);
    try {
        make<BitmapFont>(nullptr, kFontXml);
        FAIL();
    } catch (const platform::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Texture cannot be null");
    }
    // A texture without a description: the defaults and no glyphs.
    auto bare = make<BitmapFont>(texture);
    EXPECT_EQ(bare->name(), "unknown");
    EXPECT_EQ(bare->size(), 14);
    EXPECT_EQ(bare->lineHeight(), 14);
    EXPECT_TRUE(bare->getCharIDs().empty());
}

TEST(BitmapFont, HasCharsIgnoresWhiteSpace) {
    auto font = make<BitmapFont>(make<FakeTexture>(64, 64), kFontXml);
    // The empty string passes. Space, tab, carriage return and newline are not looked up, so only
    // c and the multibyte character make the checks fail.
    EXPECT_TRUE(font->hasChars(""));
    EXPECT_TRUE(font->hasChars("ab W\t\r\n"));
    EXPECT_FALSE(font->hasChars("abc"));
    EXPECT_FALSE(font->hasChars("\xE2\x82\xAC"));
}

TEST(BitmapFont, MissingCharactersAreLoggedOnEveryPass) {
    platform::LogCapture log;
    log.setQuiet(true);
    auto font = make<BitmapFont>(make<FakeTexture>(64, 64), kFontXml);
    // '?' has no glyph, so there is one warning, whose 63 is the code of '?'.
    font->arrangeChars(100, 100, "a?", -1, "left", "top", true, true);
    CharLocation::rechargePool();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Engine] Missing character: 63"});

    // Two passes: the first at size 10 does not fit, the second at 9 does.
    log.clear();
    // At size 10 the fifth a ends at 4 × 5 + 4 = 24, past 22.5; at size 9 it ends at 21.6, which
    // fits.
    font->arrangeChars(22.5, 100, "aaaa?a", -1, "left", "top", true, true);
    CharLocation::rechargePool();
    EXPECT_EQ(log.lines(), std::vector<std::string>(2, "[Engine] Missing character: 63"));
}

// Where every glyph of a layout lies; the scale of the first.
struct Outcome {
    std::vector<Placed> placed;
    double scale = 0;
};

// Lays text out top-left with the default kerning. It returns copies of the locations plus the
// first one's scale, which stays 0 when nothing was placed. It recharges the pool itself, so
// callers can lay out repeatedly.
Outcome layOut(BitmapFont& font, double width, double height, const std::string& text, double fontSize,
               bool autoScale = true) {
    Outcome outcome;
    for (const CharLocation* location :
         font.arrangeChars(width, height, text, fontSize, "left", "top", autoScale))
        outcome.placed.push_back({location->x, location->y, location->scale});
    if (!outcome.placed.empty()) outcome.scale = outcome.placed.front().scale;
    CharLocation::rechargePool();
    return outcome;
}

TEST(BitmapFont, ShrinkingEndsForAnySizeWhereSteppingWouldHaveEnded) {
    platform::LogCapture log;
    log.setQuiet(true);
    // "aaaaa" is 24 points wide at size 10: in 20 points it fits from size 8.33 down.
    auto font = make<BitmapFont>(make<FakeTexture>(64, 64), kFontXml);
    // Far more steps than are taken one by one: the same size as stepping, 8.
    EXPECT_EQ(layOut(*font, 20, 100, "aaaaa", 200).placed, layOut(*font, 20, 100, "aaaaa", 8, false).placed);
    // From 200.5 the steps land on 8.5, still above 8.33, then on 7.5, which is scale 0.75.
    EXPECT_EQ(layOut(*font, 20, 100, "aaaaa", 200.5).scale, 0.75);

    // Sizes where a step of one point is lost in rounding, or that never shrink at all.
    for (double size : {1e20, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()}) {
        const Outcome outcome = layOut(*font, 20, 100, "aaaaa", size);
        ASSERT_EQ(outcome.placed.size(), 5u) << size;
        // The last glyph starts at x and is 4 points wide at scale 1.
        EXPECT_LE(outcome.placed.back().x + 4 * outcome.scale, 20) << size;
        EXPECT_GT(outcome.scale, 0) << size;
    }
    // A description whose own size is huge: the native size shrinks the same way.
    auto huge = make<BitmapFont>(
        make<FakeTexture>(64, 64),
        std::string(kFontXml).replace(std::string(kFontXml).find("size=\"10\""), 9, "size=\"1e20\""));
    ASSERT_EQ(huge->size(), 1e20);
    const Outcome native = layOut(*huge, 20, 100, "aaaaa", -1);
    ASSERT_EQ(native.placed.size(), 5u);
    // With a huge native size, the scale comes out at the exact fit: 20 over the 24-point width.
    EXPECT_NEAR(native.scale, 20.0 / 24, 1e-6);
}

TEST(BitmapFont, AFontWithoutAUsableLineHeightLaysNothingOut) {
    platform::LogCapture log;
    log.setQuiet(true);
    // The line height reads as NaN when the description lacks it, or is infinite.
    for (const char* common : {"<common base=\"8\"/>", "<common lineHeight=\"Infinity\" base=\"8\"/>"}) {
        std::string xml = kFontXml;
        // Replaces the whole common element, from its start to just past the following "/>".
        xml.replace(xml.find("<common"), xml.find("/>", xml.find("<common")) + 2 - xml.find("<common"),
                    common);
        const std::size_t before = log.lines().size();
        auto font = make<BitmapFont>(make<FakeTexture>(64, 64), xml);
        ASSERT_EQ(log.lines().size(), before + 1) << common;
        EXPECT_NE(log.lines().back().find("no usable size or line height"), std::string::npos);
        for (bool autoScale : {true, false})
            EXPECT_TRUE(layOut(*font, 100, 100, "ab", 1e20, autoScale).placed.empty()) << common;
    }
}

TEST(BitmapFont, LayoutsReuseTheirPooledLocations) {
    auto font = make<BitmapFont>(make<FakeTexture>(64, 64), kFontXml);
    // The first layout fills the pool: "aa aa" has five characters, so at least five locations are
    // made.
    font->arrangeChars(20, 100, "aa aa", -1, "left", "top", false, true);
    CharLocation::rechargePool();
    const std::size_t instances = CharLocation::instancePoolSize();
    const std::size_t vectors = CharLocation::vectorPoolSize();
    EXPECT_GE(instances, 5u);
    for (int i = 0; i < 3; ++i) {
        CharLocation::List& result = font->arrangeChars(20, 100, "aa aa", -1, "left", "top", false, true);
        // Four glyphs: the space advances but is not returned.
        EXPECT_EQ(result.size(), 4u);
        CharLocation::rechargePool();
    }
    // Three more identical layouts, each followed by a recharge, leave both pool sizes unchanged,
    // so locations and vectors are reused rather than added.
    EXPECT_EQ(CharLocation::instancePoolSize(), instances);
    EXPECT_EQ(CharLocation::vectorPoolSize(), vectors);
}

class BitmapFontDrawing : public TextureFixture {};

TEST_F(BitmapFontDrawing, FillsABatchAndASpriteWithThePlacedGlyphs) {
    auto font = make<BitmapFont>(make<FakeTexture>(64, 64, 1.0, true), kFontXml);
    auto batch = make<engine::QuadBatch>();
    font->fillQuadBatch(*batch, 100, 100, "", -1, 0xff0000, "left", "top");
    EXPECT_EQ(batch->numQuads(), 0);

    font->fillQuadBatch(*batch, 100, 100, "a b", -2, 0xff0000, "left", "top");
    ASSERT_EQ(batch->numQuads(), 2);
    // At size −2 everything doubles. a's 4 × 6 image at y offset 2 becomes 8 × 12 at y 4. b starts
    // after a's advance 5 and the space's 3, plus its offset 1, all times two: 18, with size 8 ×
    // 16.
    EXPECT_EQ(batch->getQuadBounds(0), platform::Rectangle(0, 4, 8, 12));
    EXPECT_EQ(batch->getQuadBounds(1), platform::Rectangle(18, 0, 8, 16));
    EXPECT_EQ(batch->getQuadColor(1), 0xff0000u);
    // At least one pooled location for each of the three characters laid out.
    EXPECT_EQ(CharLocation::instancePoolSize() >= 3, true);

    Ref<engine::Sprite> sprite = font->createSprite(100, 100, "a b", -2, 0x00ff00, "left", "top");
    ASSERT_EQ(sprite->numChildren(), 2);
    // Child 1 is b's image, since the space makes no child.
    auto* image = static_cast<engine::Image*>(sprite->getChildAt(1));
    EXPECT_EQ(image->x(), 18);
    EXPECT_EQ(image->y(), 0);
    EXPECT_EQ(image->scaleX(), 2);
    EXPECT_EQ(image->color(), 0x00ff00u);
    batch->dispose();
}

} // namespace
