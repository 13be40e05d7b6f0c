/*
 * Tests for text fields: measuring, drawing into bitmaps, alignment, wrapping, auto-size, font
 * lookup and fallback, bad sizes and boxes, styles, backgrounds, transforms, formats and HTML
 * text, plus UTF-8 decoding in the text layout. Most tests build a field with the fixture's field
 * helper and draw it into a transparent bitmap with render. They then judge the result through
 * inkOf, which reduces a bitmap to the box and amount of its non-transparent pixels. Fonts come
 * from fixed files on disk and are registered per test, then all unregistered, so a name one test
 * registers does not reach the next.
 */
#include "platform/TextField.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Log.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using platform::ArgumentError;
using platform::BitmapData;
using platform::Font;
using platform::LogCapture;
using platform::make;
using platform::Matrix;
using platform::Ref;
using platform::TextField;
using platform::TextFormat;
using platform::TextLayout;

// Font files read from the system font directory; the tests need them installed at these paths.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kText = "The quick brown fox jumps over the lazy dog";

// Where a bitmap has ink: the box of its pixels with any alpha, and how much there is.
struct Ink {
    // left and top start beyond any column or row, and right and bottom below zero, so the first
    // inked pixel sets all four; right stays -1 only when no pixel has ink.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // Sum of alpha over 255: an opaque pixel adds 1, a half-transparent one about 0.5.
    double amount = 0;
    bool empty() const { return right < 0; }
    // Middle of the inked columns measured at their outer edges: ink in columns 10 to 19 gives (10
    // + 19 + 1) / 2 = 15.
    double centreX() const { return (left + right + 1) / 2.0; }
};

Ink inkOf(const BitmapData& bitmap) {
    Ink ink;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // Pixels are stored row by row as 32-bit values, with alpha in the top byte.
            uint32_t alpha = bitmap.data()[y * bitmap.width() + x] >> 24;
            if (alpha == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.amount += alpha / 255.0;
        }
    }
    return ink;
}

// Text fields in a font registered from a known file, so that sizes do not depend on what
// the system has installed.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { Font::registerFont("Test Sans", kSans); }
    void TearDown() override { Font::unregisterAll(); }

    static Ref<TextField> field(const std::string& text, double size = 20,
                                std::optional<std::string> align = {},
                                const std::string& font = "Test Sans") {
        auto field = make<TextField>();
        TextFormat format(font, size, 0x102030);
        format.align = std::move(align);
        field->setDefaultTextFormat(format);
        field->setText(text);
        return field;
    }

    static Ref<BitmapData> render(const TextField& field, int width = 400, int height = 100) {
        // Transparent and filled with 0, so every pixel with alpha comes from the field.
        auto bitmap = make<BitmapData>(width, height, true, 0);
        bitmap->draw(field);
        return bitmap;
    }
};

TEST_F(TextFieldTest, MeasuresTextInProportionToItsSize) {
    auto small = field("Hello", 20);
    auto large = field("Hello", 40);
    EXPECT_GT(small->textWidth(), 40);
    EXPECT_LT(small->textWidth(), 70);
    // Unhinted outlines scale exactly.
    EXPECT_NEAR(large->textWidth(), 2 * small->textWidth(), 0.01);
    // One line: the font's ascent and descent.
    EXPECT_NEAR(small->textHeight(), 20 * 1.164, 0.1);
    // Empty text measures zero in both directions, not the height of one empty line.
    EXPECT_EQ(field("", 20)->textWidth(), 0);
    EXPECT_EQ(field("", 20)->textHeight(), 0);
}

TEST_F(TextFieldTest, DrawsGlyphsInTheTextColourInsideTheBox) {
    auto text = field("Hello", 20);
    text->setWidth(200);
    text->setHeight(40);
    auto bitmap = render(*text);
    Ink ink = inkOf(*bitmap);
    ASSERT_FALSE(ink.empty());
    // The bounds allow a margin of 2 pixels, then textWidth, plus one more pixel for partly
    // covered edges.
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 2 + text->textWidth() + 1);
    EXPECT_GE(ink.top, 2);
    EXPECT_LT(ink.bottom, 40);
    // The stem of the H is solid.
    bool solid = false;
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.left + 2; ++x)
            solid = solid || bitmap->getPixel32(x, y) == 0xFF102030u;
    EXPECT_TRUE(solid);

    // Text beyond the box is cut off.
    auto cut = field(kText, 20);
    // A 60-pixel box covers columns 0 to 59, so no ink may reach column 60.
    cut->setWidth(60);
    cut->setHeight(40);
    Ink cutInk = inkOf(*render(*cut));
    EXPECT_LE(cutInk.right, 59);
}

TEST_F(TextFieldTest, SameTextDrawsTheSamePixels) {
    auto first = render(*field(kText, 15));
    auto second = render(*field(kText, 15));
    // Two separately built fields must give byte-identical pixels.
    EXPECT_EQ(first->getPixels(first->rect()), second->getPixels(second->rect()));
}

TEST_F(TextFieldTest, AlignmentMovesTheInk) {
    Ink left, centre, right;
    // Each alignment writes its result through a pointer, so all three outlive the loop.
    for (auto [align, ink] : {std::pair{"left", &left}, {"center", &centre}, {"right", &right}}) {
        auto text = field("Hi there", 20, align);
        text->setWidth(300);
        text->setHeight(40);
        *ink = inkOf(*render(*text));
        ASSERT_FALSE(ink->empty()) << align;
    }
    // In the 300-pixel box, left ink starts within 4 pixels of the edge, centred ink sits within 2
    // pixels of 150, and right ink ends 2 to 6 pixels before 300.
    EXPECT_LE(left.left, 4);
    EXPECT_NEAR(centre.centreX(), 150, 2);
    EXPECT_GE(right.right, 294);
    EXPECT_LE(right.right, 298);
    // Alignment only moves the same glyphs, so the amount of ink barely changes.
    EXPECT_NEAR(left.amount, right.amount, 1.0);
}

TEST_F(TextFieldTest, WordWrapBreaksBetweenWordsWithinTheBox) {
    auto text = field(kText, 20);
    text->setWidth(150);
    double oneLine = text->textHeight();
    double fullWidth = text->textWidth();
    text->setWordWrap(true);
    // 146 is the box of 150 less a margin of 2 pixels on each side.
    EXPECT_LE(text->textWidth(), 146);
    EXPECT_GE(text->textHeight(), 3 * oneLine);
    // The height is a whole number of line heights.
    EXPECT_NEAR(std::fmod(text->textHeight(), oneLine), 0, 1e-9);
    EXPECT_LT(text->textWidth(), fullWidth);

    // A word longer than the box breaks between characters, and still every line fits.
    auto word = field("Pneumonoultramicroscopicsilicovolcanoconiosis", 20);
    word->setWidth(100);
    word->setWordWrap(true);
    // The same margins apply: 100 less 4.
    EXPECT_LE(word->textWidth(), 96);
    EXPECT_GT(word->textHeight(), 2 * oneLine);

    // Line breaks in the text make lines with or without wrapping.
    EXPECT_NEAR(field("a\nb\r\nc\rd", 20)->textHeight(), 4 * oneLine, 1e-9);
}

TEST_F(TextFieldTest, AutoSizeFitsTheBoxAroundTheText) {
    struct Case {
        const char* autoSize;
        double expectedX; // With the box at x = 100, 300 wide before it fits.
    };
    // -1 and -2 mark the center and right cases, whose expected x depends on the fitted width and
    // is worked out below.
    for (const Case& c : {Case{"left", 100}, Case{"center", -1}, Case{"right", -2}}) {
        auto text = field("Fit me", 20);
        text->setX(100);
        text->setWidth(300);
        text->setAutoSize(c.autoSize);
        // The fitted width is the text plus a 2-pixel margin on each side.
        double width = text->textWidth() + 4;
        EXPECT_NEAR(text->width(), width, 1e-9) << c.autoSize;
        EXPECT_NEAR(text->height(), text->textHeight() + 4, 1e-9) << c.autoSize;
        // Left keeps x at 100, center keeps the middle at 250, and right keeps the right edge at
        // 400; a width of 60 would give x = 220 for center and 340 for right.
        double x = c.expectedX == -1 ? 100 + (300 - width) / 2 : c.expectedX == -2 ? 400 - width : 100;
        EXPECT_NEAR(text->x(), x, 1e-9) << c.autoSize;
    }

    // With word wrap only the height follows the text, also when the text changes later.
    auto wrapped = field("", 20);
    wrapped->setWordWrap(true);
    wrapped->setWidth(120);
    wrapped->setAutoSize("center");
    // The text arrives after auto-size is set, so the height must follow a later text change.
    wrapped->setText(kText);
    EXPECT_EQ(wrapped->width(), 120);
    EXPECT_EQ(wrapped->x(), 0);
    EXPECT_NEAR(wrapped->height(), wrapped->textHeight() + 4, 1e-9);
    EXPECT_GT(wrapped->height(), 60);
}

TEST_F(TextFieldTest, RegisteredFontComesFirstAndStandsForItsNameInAnyCase) {
    // Verdana is mapped to the monospaced file, so iiii and MMMM measure the same only if that
    // file serves both spellings of the name.
    Font::registerFont("Verdana", kMono);
    auto mono = field("iiii", 20, std::nullopt, "VERDANA");
    auto wide = field("MMMM", 20, std::nullopt, "verdana");
    EXPECT_GT(mono->textWidth(), 0);
    EXPECT_NEAR(mono->textWidth(), wide->textWidth(), 1e-9);
}

TEST_F(TextFieldTest, SystemFontStandsInForAMissingNameUnlessOnlyRegisteredFontsMayBeUsed) {
    // An unknown name still measures and draws, through a system font.
    auto text = field("Hello", 20, std::nullopt, "No Such Font Anywhere");
    EXPECT_GT(text->textWidth(), 0);
    EXPECT_FALSE(inkOf(*render(*text)).empty());

    // With only registered fonts allowed, the unknown name finds no font, so the field neither
    // measures nor draws.
    text->setEmbedFonts(true);
    EXPECT_EQ(text->textWidth(), 0);
    EXPECT_EQ(text->textHeight(), 0);
    EXPECT_TRUE(inkOf(*render(*text)).empty());

    // A registered font serves with only registered fonts allowed; characters it lacks take no room.
    auto registered = field("Hello", 20);
    registered->setEmbedFonts(true);
    EXPECT_GT(registered->textWidth(), 0);
    auto missing = field("\u4E2D\u6587", 20);
    missing->setEmbedFonts(true);
    EXPECT_EQ(missing->textWidth(), 0);
}

TEST_F(TextFieldTest, SystemFontsSupplyCharactersTheFontLacks) {
    // The zero width with only registered fonts shows that this font has no smiley.
    Font::registerFont("bebas", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf");
    auto smiley = field("\u263A", 20, std::nullopt, "bebas");
    smiley->setEmbedFonts(true);
    EXPECT_EQ(smiley->textWidth(), 0);
    // With system fonts allowed, one of them supplies the smiley.
    smiley->setEmbedFonts(false);
    EXPECT_GT(smiley->textWidth(), 5);
    EXPECT_FALSE(inkOf(*render(*smiley)).empty());
}

TEST_F(TextFieldTest, RegisteringAMissingOrBrokenFileFailsClearlyAndKeepsTheOldFont) {
    std::string junk = ::testing::TempDir() + "not-a-font.ttf";
    // A file that exists but holds plain text, so reading it as a font fails.
    std::ofstream(junk) << "certainly not a font";
    // A missing path and an unreadable file give the same error, which names the path.
    for (const std::string& path : {std::string("/no/such/font.ttf"), junk}) {
        try {
            Font::registerFont("Test Sans", path);
            ADD_FAILURE() << path << " accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), "Font file cannot be read: " + path);
        }
    }
    std::remove(junk.c_str());
    // Test Sans from SetUp still serves, so the failed registrations left it in place.
    auto text = field("Hello", 20);
    text->setEmbedFonts(true);
    EXPECT_GT(text->textWidth(), 0);
}

TEST_F(TextFieldTest, SizeThatIsNotPositiveIsLoggedAndDrawsNothing) {
    for (double size : {0.0, -3.0, std::nan("")}) {
        // A fresh capture in each round, so each bad size must log exactly one line.
        LogCapture log;
        log.setQuiet(true);
        auto text = field("Hello", size);
        EXPECT_EQ(text->textWidth(), 0);
        EXPECT_TRUE(inkOf(*render(*text)).empty());
        ASSERT_EQ(log.lines().size(), 1u) << size;
        // find returns 0 only when the message starts with this prefix.
        EXPECT_EQ(log.lines()[0].find("TextField: font size "), 0u);
    }
    LogCapture log;
    log.setQuiet(true);
    // The field is built with Hello at size 0, yet nothing may be logged, so the warning waits
    // until text is laid out, and emptied text has nothing to lay out.
    auto zero = field("Hello", 0);
    zero->setText("");
    EXPECT_TRUE(log.lines().empty()) << "an empty text needs no font";
}

TEST_F(TextFieldTest, ExtremeNumbersNeverBreakTypesetting) {
    LogCapture log;
    log.setQuiet(true);
    // A fixed seed, so every run picks the same sequence of values.
    std::mt19937 random(20261212);
    const double extremes[] = {0, 1e-300, 1e300, -1e300, 1e9, INFINITY, -INFINITY, NAN, 0.5, 7};
    auto pick = [&] { return extremes[random() % std::size(extremes)]; };
    // There are no expectations: the test passes if typesetting, drawing and measuring neither
    // throw nor crash, with size, box and every matrix entry drawn from the extremes.
    for (int round = 0; round < 60; ++round) {
        auto text = field("Wrap me, if you can\nok", pick());
        text->setWidth(pick());
        text->setHeight(pick());
        text->setWordWrap(random() % 2);
        text->setBackground(true);
        if (random() % 2) text->setAutoSize("center");
        auto bitmap = make<BitmapData>(16, 16, true, 0);
        bitmap->draw(*text, Matrix(pick(), 0, 0, pick(), pick(), pick()));
        text->textWidth();
    }
}

TEST_F(TextFieldTest, EmptyOrNegativeBoxDrawsNothing) {
    auto text = field("Hello", 20);
    // A negative width and a NaN height both read back as 0.
    text->setWidth(-5);
    text->setHeight(std::nan(""));
    EXPECT_EQ(text->width(), 0);
    EXPECT_EQ(text->height(), 0);
    // Even with the background on, a zero box draws nothing.
    text->setBackground(true);
    EXPECT_TRUE(inkOf(*render(*text)).empty());
}

TEST_F(TextFieldTest, BoldThickensTheText) {
    auto plain = field("Hello", 20);
    auto bold = field("Hello", 20);
    TextFormat format;
    format.bold = true;
    bold->setTextFormat(format);
    EXPECT_GT(bold->textWidth(), plain->textWidth());
    // Bold adds more than a fifth more ink.
    EXPECT_GT(inkOf(*render(*bold)).amount, 1.2 * inkOf(*render(*plain)).amount);

    // The system's own bold face serves a name it knows.
    auto systemPlain = field("Hello", 20, std::nullopt, "DejaVu Sans");
    auto systemBold = field("Hello", 20, std::nullopt, "DejaVu Sans");
    systemBold->setTextFormat(format);
    EXPECT_GT(systemBold->textWidth(), systemPlain->textWidth());
}

TEST_F(TextFieldTest, UnderlineRunsUnderTheLineAndItalicLeansRight) {
    auto plain = field("llll", 30);
    Ink plainInk = inkOf(*render(*plain));

    auto underlined = field("llll", 30);
    TextFormat underline;
    underline.underline = true;
    underlined->setTextFormat(underline);
    Ink underlinedInk = inkOf(*render(*underlined));
    // The underline puts ink below the lowest pixels of the glyphs.
    EXPECT_GT(underlinedInk.bottom, plainInk.bottom);
    EXPECT_GT(underlinedInk.amount, plainInk.amount);

    // Upright l's have their top and bottom ink in the same columns; slanted ones do not.
    auto slanted = field("l", 30);
    TextFormat italic;
    italic.italic = true;
    slanted->setTextFormat(italic);
    auto bitmap = render(*slanted);
    Ink ink = inkOf(*bitmap);
    // The first column in a row whose alpha is above 128, or -1 if there is none.
    auto leftmostIn = [&](int row) {
        for (int x = 0; x < bitmap->width(); ++x)
            if (bitmap->getPixel32(x, row) >> 24 > 128) return x;
        return -1;
    };
    // Rows one in from the top and bottom skip faint edge rows; the top of an italic l sits at
    // least 3 columns right of its foot.
    EXPECT_GE(leftmostIn(ink.top + 1) - leftmostIn(ink.bottom - 1), 3);
}

TEST_F(TextFieldTest, BackgroundFillsTheBoxBehindTheText) {
    auto text = field("Hi", 20);
    text->setWidth(50);
    text->setHeight(30);
    text->setBackground(true);
    text->setBackgroundColor(0x550000);
    auto bitmap = render(*text, 60, 40);
    // The fill starts at the field's origin with no margin, covers columns 0 to 49 and rows 0 to
    // 29, and stops there.
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFF550000u);
    EXPECT_EQ(bitmap->getPixel32(49, 29), 0xFF550000u);
    EXPECT_EQ(bitmap->getPixel32(50, 29), 0u);
    EXPECT_EQ(bitmap->getPixel32(49, 30), 0u);
}

TEST_F(TextFieldTest, MatrixScalesTheDrawnText) {
    auto text = field("Hello", 20);
    text->setWidth(100);
    text->setHeight(30);
    Ink plain = inkOf(*render(*text));
    auto bitmap = make<BitmapData>(400, 100, true, 0);
    // Scale 2 in both directions, shifted 10 pixels right.
    bitmap->draw(*text, Matrix(2, 0, 0, 2, 10, 0));
    Ink scaled = inkOf(*bitmap);
    // The span of the ink doubles within 2 pixels, and its amount, an area, grows fourfold within
    // 5%.
    EXPECT_NEAR(scaled.right - scaled.left, 2 * (plain.right - plain.left), 2);
    EXPECT_NEAR(scaled.amount, 4 * plain.amount, 0.05 * 4 * plain.amount);
}

TEST_F(TextFieldTest, FormatsFollowTheirRules) {
    auto text = field("Hello", 20);
    TextFormat larger;
    larger.size = 40;
    double width = text->textWidth();
    text->setTextFormat(larger);
    // setTextFormat changes the current text only: size 40 doubles the width, while the default
    // keeps 20.
    EXPECT_NEAR(text->textWidth(), 2 * width, 0.01);
    EXPECT_EQ(text->defaultTextFormat().size, 20);
    // New text takes the default format again.
    text->setText("Hello");
    EXPECT_NEAR(text->textWidth(), width, 1e-9);
    // Unset attributes keep their values.
    EXPECT_EQ(text->defaultTextFormat().font, "Test Sans");
    // field() left align unset, so left is the field's own default.
    EXPECT_EQ(text->defaultTextFormat().align, "left");

    TextFormat bad;
    bad.align = "justify";
    // Each setter refuses an unknown value and keeps the old one, as the two checks below show.
    EXPECT_THROW(text->setDefaultTextFormat(bad), ArgumentError);
    EXPECT_THROW(text->setTextFormat(bad), ArgumentError);
    EXPECT_THROW(text->setAutoSize("bothDirections"), ArgumentError);
    EXPECT_EQ(text->defaultTextFormat().align, "left");
    EXPECT_EQ(text->autoSize(), "none");
}

TEST_F(TextFieldTest, HtmlTextKeepsTheWordsAndLineBreaks) {
    auto text = field("", 20);
    text->setHtmlText("<p align=\"center\"><b>Fish &amp; chips</b></p><p>two<br/>three</p>");
    // Tags are dropped, &amp; becomes &, and <br/> and the gap between paragraphs each become one
    // line break, with none after the last.
    EXPECT_EQ(text->text(), "Fish & chips\ntwo\nthree");
}

TEST_F(TextFieldTest, OverlayOfShapeAndTextDrawsOverAPicture) {
    // A dimmed stage of 100 x 60 points with a centred message, shown at twice the size.
    Font::registerFont("Verdana", kSans);
    auto overlay = make<platform::Sprite>();
    overlay->setX(10);
    // Everything in the sprite is drawn at twice its size, 10 pixels from the left.
    overlay->setScaleX(2);
    overlay->setScaleY(2);
    auto dim = make<platform::Shape>();
    // Black at 80% alpha leaves 0.2 x 255 = 51 (0x33) of the blue beneath, the 0xFF000033 checked
    // below.
    dim->graphics().beginFill(0, 0.8);
    dim->graphics().drawRect(0, 0, 100, 60);
    dim->graphics().endFill();
    auto message = make<TextField>();
    TextFormat format("Verdana", 7, 0xFFFFFF);
    format.align = "center";
    message->setDefaultTextFormat(format);
    message->setWordWrap(true);
    message->setWidth(75);
    // Wrapping with auto-size center keeps the width at 75 and fits the height to the lines; the
    // box is then centred in the 100 x 60 stage.
    message->setAutoSize("center");
    message->setText("The application lost the device context!");
    // (100 - 75) / 2 = 12.5, which places the box at 10 + 2 x 12.5 = 35 in the picture.
    message->setX((100 - message->width()) / 2);
    message->setY((60 - message->height()) / 2);
    message->setBackground(true);
    message->setBackgroundColor(0x550000);
    overlay->addChild(dim);
    overlay->addChild(message);
    EXPECT_EQ(message->width(), 75);
    EXPECT_GT(message->height(), 2 * 7);

    // An opaque blue picture large enough for the 200 x 120 scaled stage at x = 10.
    BitmapData picture(220, 140, false, 0xFF0000FF);
    overlay->renderInto(picture);
    // Column 5 lies left of the sprite, so it stays blue.
    EXPECT_EQ(picture.getPixel32(5, 5), 0xFF0000FFu);
    EXPECT_EQ(picture.getPixel32(15, 5), 0xFF000033u);
    int boxLeft = static_cast<int>(10 + 2 * message->x());
    // After doubling, y may be fractional, so the first whole row inside the box is taken.
    int boxTop = static_cast<int>(std::ceil(2 * message->y()));
    // The background lies opaque over the dimming, and two pixels left of the box the dimming
    // shows.
    EXPECT_EQ(picture.getPixel32(boxLeft + 1, boxTop + 1), 0xFF550000u);
    EXPECT_EQ(picture.getPixel32(boxLeft - 2, boxTop + 1), 0xFF000033u);
    int white = 0;
    // Counts pure white text pixels within the box as scaled by 2 (150 = 2 x 75).
    for (int y = boxTop; y < boxTop + 2 * message->height(); ++y)
        for (int x = boxLeft; x < boxLeft + 150; ++x)
            white += picture.getPixel32(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 50);
}

TEST(TextLayout, DecodesUtf8AndReplacesWhatIsNot) {
    // The a\xFF and b literals are split because a hex escape would otherwise take the b as
    // another digit.
    struct Case {
        const char* bytes;
        std::u32string expected;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"a\xFF"
         "b",
         U"a\uFFFD"
         "b"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},           // Overlong.
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // A surrogate.
        {"\xE2\x82", U"\uFFFD\uFFFD"},           // Cut short.
    };
    // Each invalid byte becomes its own U+FFFD: two for the overlong pair, three for the surrogate
    // and two for the cut-short sequence.
    for (const Case& c : cases)
        EXPECT_EQ(TextLayout::decode(c.bytes), c.expected) << c.bytes;
}

} // namespace
