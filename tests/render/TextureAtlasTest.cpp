/*
 * Tests how a TextureAtlas, built from a texture and atlas XML, turns each SubTexture child
 * element into a named region, an optional frame and a rotation flag, all in points, by dividing
 * the pixel values by the texture's scale. Names come back sorted ignoring case, while prefix
 * lookups match case exactly. Regions can be added, replaced by a later one of the same name, and
 * removed. Parsing accepts a whole document or its root element, malformed text throws
 * ArgumentError, and dispose reaches the atlas texture.
 */
#include "render/TextureAtlas.h"

#include <cmath>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/Error.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::SubTexture;
using engine::TextureAtlas;
using platform::make;
using platform::Rectangle;
using testing_support::FakeTexture;

// The texture's scale is 2, so every pixel value in the XML below is halved on the way into
// points.
TEST(TextureAtlas, ReadsRegionsFramesAndRotationInPoints) {
    auto texture = make<FakeTexture>(128, 128, 2.0);
    const char* xml = R"(<TextureAtlas imagePath="atlas.png">
        <SubTexture name="plain" x="10" y="20" width="64" height="32"/>
        <SubTexture name="trimmed" x="0" y="0" width="32" height="30" frameX="-2" frameY="-3"
                    frameWidth="40" frameHeight="40"/>
        <SubTexture name="zeroFrame" x="0" y="0" width="8" height="8" frameX="-2" frameWidth="0" frameHeight="8"/>
        <SubTexture name="turned" x="0" y="64" width="16" height="32" rotated="TRUE"/>
        <SubTexture name="yes" x="0" y="0" width="4" height="4" rotated="yes"/>
        <SubTexture name="broken" x="abc" width="7px"/>
        <Other name="ignored" x="0" y="0" width="1" height="1"/>
        <group><SubTexture name="nested" x="0" y="0" width="1" height="1"/></group>
      </TextureAtlas>)";
    auto atlas = make<TextureAtlas>(texture, xml);

    // 10, 20, 64 and 32 pixels each divided by the scale of 2 give 5, 10, 32 and 16.
    EXPECT_EQ(*atlas->getRegion("plain"), Rectangle(5, 10, 32, 16));
    // An element without frame attributes has no frame at all, rather than a zero one.
    EXPECT_EQ(atlas->getFrame("plain"), nullptr);
    // frameX -2 and frameY -3 become -1 and -1.5, and the 40-pixel frame sides become 20.
    EXPECT_EQ(*atlas->getFrame("trimmed"), Rectangle(-1, -1.5, 20, 20));
    // A frame width of 0 means no frame, even though frameX is given.
    EXPECT_EQ(atlas->getFrame("zeroFrame"), nullptr);
    // The attribute text "TRUE" counts as true, because parseBool ignores case.
    EXPECT_TRUE(atlas->getRotation("turned"));
    // The region is 8 by 16 points (16 and 32 pixels halved); rotated, its sides swap, so the
    // texture is 16 wide.
    EXPECT_EQ(atlas->getTexture("turned")->width(), 16.0);
    // "yes" is not read as true; only a case-insensitive "true" is.
    EXPECT_FALSE(atlas->getRotation("yes"));
    // Unknown names give false or null instead of throwing.
    EXPECT_FALSE(atlas->getRotation("missing"));
    EXPECT_EQ(atlas->getRegion("missing"), nullptr);
    EXPECT_EQ(atlas->getTexture("missing"), nullptr);

    // Missing or unreadable numbers are NaN; a leading number is taken as far as it goes.
    const Rectangle& broken = *atlas->getRegion("broken");
    EXPECT_TRUE(std::isnan(broken.x));
    EXPECT_TRUE(std::isnan(broken.y));
    // "7px" is read as 7 and halved to 3.5, while "abc" and the absent y and height stay NaN.
    EXPECT_EQ(broken.width, 3.5);
    EXPECT_TRUE(std::isnan(broken.height));

    // The Other element and the SubTexture nested in a group are left out, so only direct
    // SubTexture children of the root are read.
    EXPECT_EQ(atlas->getNames(),
              (std::vector<std::string>{"broken", "plain", "trimmed", "turned", "yes", "zeroFrame"}));

    // A region's texture is a SubTexture over the atlas texture.
    auto sub = engine::Ref<SubTexture>(dynamic_cast<SubTexture*>(atlas->getTexture("plain").get()));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->parent(), texture.get());
    // The subtexture does not own the atlas texture it shares with every other region.
    EXPECT_FALSE(sub->ownsParent());
    // Repeated lookups of one name give the same texture object.
    EXPECT_EQ(atlas->getTexture("plain"), atlas->getTexture("plain"));
}

// Covers the ordering of names, prefix lookups, appending to a caller's list, and removal.
TEST(TextureAtlas, NamesSortIgnoringCaseWhilePrefixesMatchExactly) {
    auto atlas = make<TextureAtlas>(make<FakeTexture>(16, 16));
    for (const char* name : {"b_2", "B_1", "b_10", "a"})
        atlas->addRegion(name, Rectangle(0, 0, 1, 1));
    // The prefix "b" matches case exactly, so "B_1" is left out, and "b_10" sorts before "b_2"
    // because the order is by character, not by number.
    EXPECT_EQ(atlas->getNames("b"), (std::vector<std::string>{"b_10", "b_2"}));
    // Without a prefix, case is ignored: "B_1" comes before "b_10", as a shorter name sorts before
    // a longer one that starts with it.
    EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"a", "B_1", "b_10", "b_2"}));

    // Results are appended to a list passed in.
    std::vector<engine::Ref<engine::Texture>> frames{atlas->getTexture("a")};
    // The two matches are appended after the texture already in the list, so frames[0] is still
    // "a".
    atlas->getTextures("b", frames);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], atlas->getTexture("b_10"));
    EXPECT_EQ(frames[2], atlas->getTexture("b_2"));

    atlas->addRegion("b_05", Rectangle(0, 0, 2, 2));
    // "b_05" sorts first because the character '0' comes before '1'.
    EXPECT_EQ(atlas->getNames("b_"), (std::vector<std::string>{"b_05", "b_10", "b_2"}));
    atlas->removeRegion("b_10");
    EXPECT_EQ(atlas->getTexture("b_10"), nullptr);
    EXPECT_EQ(atlas->getNames("b_"), (std::vector<std::string>{"b_05", "b_2"}));
    // Removing a name that is not there does nothing and does not throw.
    atlas->removeRegion("never there");
}

TEST(TextureAtlas, LaterRegionOfTheSameNameReplacesTheEarlier) {
    auto atlas = make<TextureAtlas>(make<FakeTexture>(64, 64),
                                    R"(<a><SubTexture name="dup" x="0" y="0" width="8" height="8"/>
                                          <SubTexture name="dup" x="8" y="0" width="4" height="4"/>
                                          <SubTexture x="1" y="1" width="1" height="1"/></a>)");
    // The second "dup" element overwrites the first rather than being kept beside it.
    EXPECT_EQ(*atlas->getRegion("dup"), Rectangle(8, 0, 4, 4));
    // An element without a name is stored under the empty name.
    EXPECT_EQ(atlas->getNames(), (std::vector<std::string>{"", "dup"}));
}

// Checks that parseAtlasXml reads the same regions from a document and from its root element.
TEST(TextureAtlas, ParsesDocumentsOrElementsAndRefusesMalformedText) {
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string(R"(<atlas><SubTexture name="x" x="0" y="0" width="2" height="2"/></atlas>)"));
    auto fromDocument = make<TextureAtlas>(make<FakeTexture>(4, 4));
    fromDocument->parseAtlasXml(document);
    auto fromElement = make<TextureAtlas>(make<FakeTexture>(4, 4));
    fromElement->parseAtlasXml(document.document_element());
    EXPECT_EQ(fromDocument->getNames(), fromElement->getNames());
    EXPECT_EQ(fromElement->getNames().size(), 1u);

    try {
        // The SubTexture tag is never closed, so parsing fails and the atlas reports an
        // ArgumentError with a fixed prefix.
        make<TextureAtlas>(make<FakeTexture>(4, 4), "<atlas><SubTexture name='x'></atlas>");
        FAIL() << "malformed XML was accepted";
    } catch (const platform::ArgumentError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Invalid atlas XML: ")) << e.what();
    }
}

// Checks that removing regions leaves the atlas texture alone and dispose disposes it once.
TEST(TextureAtlas, DisposeFreesTheAtlasTextureOnly) {
    auto texture = make<FakeTexture>(4, 4);
    auto atlas = make<TextureAtlas>(texture);
    atlas->addRegion("r", Rectangle(0, 0, 2, 2));
    // Removing a region does not dispose the shared atlas texture.
    atlas->removeRegion("r");
    EXPECT_EQ(texture->disposeCount, 0);
    atlas->dispose();
    EXPECT_EQ(texture->disposeCount, 1);
    // parseBool ignores case but not surrounding spaces, so "true " is false.
    EXPECT_TRUE(TextureAtlas::parseBool("True"));
    EXPECT_FALSE(TextureAtlas::parseBool("true "));
}

} // namespace
