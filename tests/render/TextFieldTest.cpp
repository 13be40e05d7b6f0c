/*
 * Tests the engine's text field on both of its drawing paths. A font name found in the static
 * registry, which ignores letter case, builds a quad batch of glyphs. Otherwise native text is
 * rendered into a bitmap and shown through an image. The fixture provides a 200 × 100 context with
 * a quiet log and counts the draw calls of exactly one rendered frame. The tests cover
 * registration, auto-size, auto-scale and alignment. They also cover the border, hit testing and
 * batching with deferred rebuilds, as well as bitmap sizing limits, native filters and recovery
 * after a lost device.
 */
#include "render/TextField.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/PropertyTable.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "render/BitmapFont.h"
#include "render/ConcreteTexture.h"
#include "render/MiniBitmapFont.h"
#include "render/QuadBatch.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "scene/Stage.h"
#include "tests/render/TextureFixture.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::BitmapFont;
using engine::TextField;
using platform::make;
using platform::Ref;
using testing_support::FakeTexture;

class TextFieldTest : public TextureFixture {
protected:
    TextFieldTest() : TextureFixture("baseline", 200, 100) { log.setQuiet(true); }

    // Recording is switched on and cleared just around one render, so only that frame's
    // drawTriangles calls are counted.
    size_t drawsOfOneFrame() {
        context().setRecording(true);
        context().clearRecordedCalls();
        engineObject->render();
        context().setRecording(false);
        return context().recordedCalls("drawTriangles").size();
    }

    platform::LogCapture log;
};

TEST_F(TextFieldTest, FontRegistryIgnoresLetterCase) {
    auto texture = make<FakeTexture>(16, 16);
    auto font = make<BitmapFont>(texture);
    EXPECT_EQ(TextField::registerBitmapFont(font, "MyFont"), "MyFont");
    EXPECT_EQ(TextField::getBitmapFont("myfont"), font.get());
    EXPECT_EQ(TextField::getBitmapFont("MYFONT"), font.get());
    // A font registered without a name goes under "unknown", which the later "Unknown" call finds.
    EXPECT_EQ(TextField::registerBitmapFont(font), "unknown");

    // Passing false removes the font but leaves its texture; the default call below also disposes
    // it. Unknown names are ignored, and a null font is refused.
    TextField::unregisterBitmapFont("mYfOnT", false);
    EXPECT_EQ(TextField::getBitmapFont("MyFont"), nullptr);
    EXPECT_EQ(texture->disposeCount, 0);
    TextField::unregisterBitmapFont("Unknown");
    EXPECT_EQ(texture->disposeCount, 1);
    TextField::unregisterBitmapFont("never registered");
    EXPECT_THROW(TextField::registerBitmapFont(nullptr, "x"), platform::ArgumentError);
}

TEST_F(TextFieldTest, MiniIsRegisteredOnDemandAndOnlyByItsExactName) {
    // A name differing from "mini" in letter case does not trigger registration, but the exact
    // name does, and later fields reuse that one font.
    auto upper = make<TextField>(100, 20, "A", "MINI");
    EXPECT_EQ(TextField::getBitmapFont("mini"), nullptr);
    auto mini = make<TextField>(100, 20, "A", "mini");
    BitmapFont* registered = TextField::getBitmapFont("MINI");
    ASSERT_NE(registered, nullptr);
    auto again = make<TextField>(100, 20, "B", "mini");
    EXPECT_EQ(TextField::getBitmapFont("mini"), registered);

    // The path was chosen when the name was set: "MINI" stays native until set again.
    upper->redraw();
    EXPECT_NE(upper->image(), nullptr);
    upper->setFontName("other");
    upper->setFontName("MINI");
    upper->redraw();
    // After the name is set again with mini registered, the field takes the bitmap path, and one
    // glyph gives one quad.
    EXPECT_EQ(upper->image(), nullptr);
    ASSERT_NE(upper->quadBatch(), nullptr);
    EXPECT_EQ(upper->quadBatch()->numQuads(), 1);
    for (auto* field : {upper.get(), mini.get(), again.get()})
        field->dispose();
}

TEST_F(TextFieldTest, BitmapTextGrowsTheBoxWithAutoSize) {
    // Three visible glyphs give three quads, and the box is widened and heightened to the batch's
    // right and bottom edges.
    auto field = make<TextField>(10, 10, "AB\nA", "mini");
    field->setAutoSize(engine::TextFieldAutoSize::BOTH_DIRECTIONS);
    field->setHAlign("right");
    field->redraw();
    const platform::Rectangle bounds = field->quadBatch()->getBounds(field->quadBatch());
    EXPECT_EQ(field->width(), bounds.right());
    EXPECT_EQ(field->height(), bounds.bottom());
    // Auto-sized text starts at the left edge, whatever the alignment.
    EXPECT_EQ(field->textBounds(), bounds);
    EXPECT_GT(bounds.width, 10);
    EXPECT_EQ(field->quadBatch()->numQuads(), 3);
    field->dispose();
}

TEST_F(TextFieldTest, UnregisteredFontFailsAndStaysDirty) {
    // The font is looked up at redraw. A failed redraw leaves the field still needing one, so the
    // second attempt throws the same error.
    TextField::registerBitmapFont(make<BitmapFont>(make<FakeTexture>(16, 16)), "gone");
    auto field = make<TextField>(50, 20, "x", "gone");
    TextField::unregisterBitmapFont("gone");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            field->redraw();
            FAIL();
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), "Bitmap font not registered: gone");
        }
    }
    field->dispose();
}

TEST_F(TextFieldTest, DrawnTextOutlivesTheUnregisteringOfItsFont) {
    TextField::registerBitmapFont(
        make<BitmapFont>(engine::MiniBitmapFont::texture(), engine::MiniBitmapFont::xml()), "shortLived");
    auto field = make<TextField>(80, 20, "still here", "shortLived", -1, 0xffffff);
    engineObject->stage()->addChild(field);
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    // The only registered reference goes; the field has not been changed, so it draws its batch
    // of the font's glyphs again.
    TextField::unregisterBitmapFont("shortLived", false);
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    // Ten characters give nine quads, the space having none.
    EXPECT_EQ(field->quadBatch()->numQuads(), 9);
    // Unregistering with false left the font texture alive, so the test holds its root and
    // disposes it once the field is gone.
    Ref<engine::Texture> fontTexture(field->quadBatch()->texture()->root());
    field->removeFromParent(true);
    fontTexture->dispose();
}

// Alignment names are case-sensitive, and "middle" is not a horizontal value here; a refused value
// leaves the default "center".
TEST_F(TextFieldTest, InvalidAlignmentsAreRefused) {
    auto field = make<TextField>(50, 20, "x", "mini");
    try {
        field->setHAlign("middle");
        FAIL();
    } catch (const platform::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid horizontal align: middle");
    }
    try {
        field->setVAlign("Top");
        FAIL();
    } catch (const platform::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid vertical align: Top");
    }
    EXPECT_EQ(field->hAlign(), "center");
    EXPECT_EQ(field->vAlign(), "center");
    field->dispose();
}

TEST_F(TextFieldTest, BorderIsOneFrameInTheTextColour) {
    auto field = make<TextField>(40, 30, "x", "mini", 8, 0x123456);
    field->setBorder(true);
    // Setting the border twice still builds only one frame: four one-pixel quads for the top,
    // right, bottom and left edges.
    field->setBorder(true);
    field->redraw();
    ASSERT_EQ(field->numChildren(), 2);
    auto* border = static_cast<engine::DisplayObjectContainer*>(field->getChildAt(0));
    ASSERT_EQ(border->numChildren(), 4);
    auto quad = [border](int i) { return static_cast<engine::Quad*>(border->getChildAt(i)); };
    EXPECT_EQ(quad(0)->getBounds(field.get()), platform::Rectangle(0, 0, 40, 1));
    EXPECT_EQ(quad(1)->getBounds(field.get()), platform::Rectangle(39, 0, 1, 30));
    EXPECT_EQ(quad(2)->getBounds(field.get()), platform::Rectangle(0, 29, 40, 1));
    EXPECT_EQ(quad(3)->getBounds(field.get()), platform::Rectangle(0, 0, 1, 30));
    EXPECT_EQ(quad(1)->color(), 0x123456u);

    field->setColor(0xff0000);
    // The colour reaches the border only at the next redraw.
    EXPECT_EQ(quad(1)->color(), 0x123456u);
    field->redraw();
    EXPECT_EQ(quad(1)->color(), 0xff0000u);

    // Turning the border off removes its container, leaving one child.
    field->setBorder(false);
    EXPECT_FALSE(field->border());
    EXPECT_EQ(field->numChildren(), 1);
    field->dispose();
}

TEST_F(TextFieldTest, HitsTheWholeBoxButNeverAChild) {
    auto field = make<TextField>(40, 30, "x", "mini");
    field->setBorder(true);
    // Hits return the field itself, not the border quad under the point, and x = 40 falls outside
    // a 40-wide box.
    EXPECT_EQ(field->hitTest({1, 1}, true), field.get());
    EXPECT_EQ(field->hitTest({39.5, 29.5}, true), field.get());
    EXPECT_EQ(field->hitTest({40, 10}, true), nullptr);
    field->setTouchable(false);
    // Touchability only matters for touch hit tests, while an invisible field is never hit.
    EXPECT_EQ(field->hitTest({1, 1}, true), nullptr);
    EXPECT_EQ(field->hitTest({1, 1}, false), field.get());
    field->setTouchable(true);
    field->setVisible(false);
    EXPECT_EQ(field->hitTest({1, 1}, true), nullptr);
    // The bounds are the box, whatever the glyphs cover.
    EXPECT_EQ(field->getBounds(field.get()), platform::Rectangle(0, 0, 40, 30));
    field->dispose();
}

TEST_F(TextFieldTest, BatchableBitmapTextJoinsOneDraw) {
    std::vector<Ref<TextField>> fields;
    for (int i = 0; i < 3; ++i) {
        fields.push_back(make<TextField>(60, 12, "Score " + std::to_string(i), "mini", -1, 0xffffff));
        fields.back()->setY(i * 14);
        fields.back()->setBatchable(true);
        engineObject->stage()->addChild(fields.back());
    }
    // Three batchable fields in rows 14 apart draw in one call; "Score 0" has six glyph quads, the
    // space having none.
    EXPECT_EQ(drawsOfOneFrame(), 1u);
    EXPECT_TRUE(fields[0]->quadBatch()->batchable());
    EXPECT_EQ(fields[0]->quadBatch()->numQuads(), 6);

    // Without batching each field draws its own batch.
    for (auto& field : fields)
        field->setBatchable(false);
    EXPECT_EQ(drawsOfOneFrame(), 3u);

    // Changing many properties costs one rebuild, at the next frame.
    fields[0]->setText("Level 2");
    fields[0]->setColor(0xff0000);
    // The batch is unchanged until a frame is rendered, and the rebuild then applies both changes
    // at once.
    EXPECT_EQ(fields[0]->quadBatch()->numQuads(), 6);
    drawsOfOneFrame();
    EXPECT_EQ(fields[0]->quadBatch()->numQuads(), 6);
    EXPECT_EQ(fields[0]->quadBatch()->getQuadColor(0), 0xff0000u);
}

TEST_F(TextFieldTest, NativeTextBecomesWholePixels) {
    auto field = make<TextField>(100, 20, "Hello", "Verdana", 12);
    // A fractional width still yields whole pixels: 100.3 becomes a 100-pixel bitmap and a
    // 100-wide field.
    field->setWidth(100.3);
    field->redraw();
    ASSERT_NE(field->image(), nullptr);
    EXPECT_EQ(field->quadBatch(), nullptr);
    EXPECT_EQ(field->image()->texture()->nativeWidth(), 100);
    EXPECT_EQ(field->image()->texture()->nativeHeight(), 20);
    EXPECT_EQ(field->width(), 100);
    EXPECT_EQ(field->height(), 20);
    const platform::Rectangle text = field->textBounds();
    EXPECT_GT(text.width, 10);
    EXPECT_GT(text.height, 5);

    field->setAutoSize(engine::TextFieldAutoSize::BOTH_DIRECTIONS);
    field->setText("Hello world, a longer line");
    field->redraw();
    const platform::Rectangle grown = field->textBounds();
    // With auto-size, the bitmap is the text bounds plus 5 horizontally and 4 vertically, rounded
    // up.
    EXPECT_EQ(field->image()->texture()->nativeWidth(), std::ceil(grown.width + 5));
    EXPECT_EQ(field->image()->texture()->nativeHeight(), std::ceil(grown.height + 4));
    EXPECT_GT(field->width(), 100);
    field->dispose();
}

TEST_F(TextFieldTest, DegenerateNativeBoxesStillGiveABitmap) {
    struct Case {
        double width, height;
        const char* text;
        double expectedWidth, expectedHeight;
    };
    // An empty 0 × 0 box gives 1 × 1 pixels, a NaN width gives 1 pixel, and 20000 is capped at
    // 4096.
    for (const Case& c : {Case{0, 0, "", 1, 1}, Case{NAN, 10, "x", 1, 10}, Case{20000, 10, "x", 4096, 10}}) {
        auto field = make<TextField>(10, 10, c.text, "Verdana", 12);
        field->setWidth(c.width);
        field->setHeight(c.height);
        ASSERT_NO_THROW(field->redraw()) << c.width;
        EXPECT_EQ(field->image()->texture()->nativeWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(field->image()->texture()->nativeHeight(), c.expectedHeight) << c.width;
        field->dispose();
    }
}

TEST_F(TextFieldTest, SwitchingPathsReplacesTheContents) {
    auto field = make<TextField>(80, 20, "abc", "Verdana", 12);
    field->redraw();
    Ref<engine::Texture> nativeTexture(field->image()->texture());
    field->setFontName("mini");
    field->redraw();
    // Switching to the bitmap path removes the image, leaving one child. The replaced bitmap's
    // root has no restore handler left, and likewise after dispose.
    EXPECT_EQ(field->image(), nullptr);
    EXPECT_EQ(field->numChildren(), 1);
    EXPECT_FALSE(nativeTexture->root()->onRestore());
    field->setFontName("Verdana");
    field->redraw();
    EXPECT_EQ(field->quadBatch(), nullptr);
    Ref<engine::Texture> texture(field->image()->texture());
    field->dispose();
    EXPECT_FALSE(texture->root()->onRestore());
}

TEST_F(TextFieldTest, NativeTextIsRenderedAgainAfterALostContext) {
    auto field = make<TextField>(80, 20, "abc", "Verdana", 12, 0xffffff);
    engineObject->stage()->addChild(field);
    drawsOfOneFrame();
    engine::ConcreteTexture* root = field->image()->texture()->root();
    loseDevice();
    // Right after the device loss, the bitmap's root reports its data as uploaded, and the next
    // frame still draws in one call.
    EXPECT_TRUE(root->dataUploaded());
    EXPECT_EQ(drawsOfOneFrame(), 1u);
}

} // namespace

namespace {

// A drop shadow as the platform's filters describe one: only its numbers matter here.
class ShadowFilter : public platform::Object {
public:
    ShadowFilter(double distance, double angle) : mDistance(distance), mAngle(angle) {}
    double distance() const noexcept { return mDistance; }
    void setDistance(double value) { mDistance = value; }
    double angle() const noexcept { return mAngle; }
    void setAngle(double value) { mAngle = value; }

    // Extends the base Object table with distance and angle, so both can be read and set by name
    // through properties().
    static const platform::PropertyTable& classProperties() {
        static const platform::PropertyTable table =
            platform::PropertyTable(&platform::Object::classProperties())
                .add<&ShadowFilter::distance, &ShadowFilter::setDistance>("distance")
                .add<&ShadowFilter::angle, &ShadowFilter::setAngle>("angle");
        return table;
    }
    const platform::PropertyTable& properties() const override { return classProperties(); }

private:
    double mDistance;
    double mAngle;
};

// Counts formatText calls and checks that the platform field it is given carries the same text and
// font size.
class FormattingTextField : public TextField {
public:
    using TextField::TextField;
    int formatted = 0;

protected:
    void formatText(platform::TextField& textField, const platform::TextFormat& textFormat) override {
        ++formatted;
        EXPECT_EQ(textField.text(), text());
        EXPECT_EQ(textFormat.size, fontSize());
    }
};

TEST_F(TextFieldTest, FiltersShiftLeftAlignedTextButNeverCentredText) {
    auto field = make<FormattingTextField>(120, 30, "Shadow", "Verdana", 12);
    field->setHAlign("left");
    field->setVAlign("top");
    // Left- and top-aligned text starts 2 in.
    EXPECT_DOUBLE_EQ(field->textBounds().x, 2);
    EXPECT_EQ(field->formatted, 1);

    std::vector<Ref<platform::Object>> filters{make<ShadowFilter>(4, 180)};
    // The field keeps its own list, so clearing the caller's vector leaves one filter. A shadow 4
    // away at 180 degrees moves the text right from 2 to 6, while y stays at 2.
    field->setNativeFilters(filters);
    filters.clear();
    EXPECT_EQ(field->nativeFilters().size(), 1u);
    EXPECT_NEAR(field->textBounds().x, 6, 1e-9);
    EXPECT_NEAR(field->textBounds().y, 2, 1e-9);

    field->setHAlign("center");
    const platform::Rectangle centred = field->textBounds();
    EXPECT_DOUBLE_EQ(centred.x, (120 - centred.width) * 0.5);
    // Setting the filters and the alignment each formatted the text once more.
    EXPECT_EQ(field->formatted, 3);
    field->dispose();
}

TEST_F(TextFieldTest, NativeAutoScaleShrinksTheText) {
    const std::string text = "A text far too long for this small box";
    auto fixed = make<TextField>(40, 16, text, "Verdana", 12);
    auto scaled = make<TextField>(40, 16, text, "Verdana", 12);
    scaled->setAutoScale(true);
    // Auto-scale shrinks the text's height while the field keeps its 40-wide box.
    EXPECT_LT(scaled->textBounds().height, fixed->textBounds().height);
    EXPECT_EQ(scaled->width(), 40);
    fixed->dispose();
    scaled->dispose();
}

} // namespace

namespace {

TEST_F(TextFieldTest, NativeAutoScaleEndsForAnySize) {
    const std::string text = "Hi";
    auto boundsAt = [&](double size) {
        auto field = make<TextField>(40, 16, text, "Verdana", size);
        field->setAutoScale(true);
        const platform::Rectangle bounds = field->textBounds();
        field->dispose();
        return bounds;
    };
    // From far above, the halving ends on the size that stepping from nearer ends on.
    const platform::Rectangle fitted = boundsAt(30);
    EXPECT_LT(fitted.height, boundsAt(29).height + 1);
    EXPECT_LT(fitted.height, 13);
    EXPECT_GT(fitted.height, 8);
    EXPECT_EQ(boundsAt(300), fitted);
    // Huge and infinite sizes must also finish with text that fits the 16-high box.
    for (double size : {1e20, std::numeric_limits<double>::infinity()})
        EXPECT_LE(boundsAt(size).height, 13) << size;
}

// Sides past the integer range: the box has room for any text and is the largest bitmap,
// where a wrapped conversion made it a negative box (text shrunk to nothing, one pixel drawn).
TEST_F(TextFieldTest, ANativeBoxPastTheIntegerRangeIsTheLargestBox) {
    struct Case {
        double width, height;
        int pixelsWide, pixelsHigh;
    };
    // Sides of 3e9 and 1e300 are past the integer range. Auto-scale then leaves the text as large
    // as the unscaled one, and the bitmap is capped at 4096 on that side.
    for (const Case& c : {Case{3e9, 40, 4096, 40}, Case{200, 3e9, 200, 4096}, Case{1e300, 20, 4096, 20}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto plain = make<TextField>(200, 40, "Hi", "Verdana", 12);
        auto scaled = make<TextField>(200, 40, "Hi", "Verdana", 12);
        scaled->setAutoScale(true);
        for (TextField* field : {plain.get(), scaled.get()}) {
            field->setWidth(c.width);
            field->setHeight(c.height);
        }
        EXPECT_EQ(scaled->textBounds().width, plain->textBounds().width);
        EXPECT_EQ(scaled->textBounds().height, plain->textBounds().height);
        EXPECT_GT(scaled->textBounds().height, 10);
        scaled->redraw();
        EXPECT_EQ(scaled->image()->texture()->nativeWidth(), c.pixelsWide);
        EXPECT_EQ(scaled->image()->texture()->nativeHeight(), c.pixelsHigh);
        plain->dispose();
        scaled->dispose();
    }
}

TEST_F(TextFieldTest, NativeTextOfUnusableSizesStillGivesABitmap) {
    // A negative, zero, NaN or huge font size still redraws without throwing and gives a bitmap at
    // least one pixel wide.
    for (double size : {-1.0, 0.0, std::nan(""), 1e6}) {
        auto field = make<TextField>(60, 20, "odd", "Verdana", size);
        ASSERT_NO_THROW(field->redraw()) << size;
        EXPECT_GE(field->image()->texture()->nativeWidth(), 1) << size;
        field->dispose();
    }
}

} // namespace
