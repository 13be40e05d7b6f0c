#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"
#include "render/BitmapChar.h"
#include "render/CharLocation.h"
#include "render/Texture.h"

namespace pugi {
class xml_node;
}

namespace engine {

class Image;
class QuadBatch;
class Sprite;

// A texture of glyph images with a description of where each glyph lies and how it is placed.
// Lays a text out into glyph positions (line breaks, word wrap, shrinking to fit, kerning,
// alignment) and stamps them into a quad batch or a sprite of images.
//
// Texts are UTF-8; each code point is one character code. The description is XML with the
// elements info (face, size, smooth), common (lineHeight, base), chars/char (id, x, y, width,
// height, xoffset, yoffset, xadvance) and kernings/kerning (first, second, amount); metrics are
// texture pixels and are stored in points.
class BitmapFont : public platform::Object {
public:
    static constexpr double NATIVE_SIZE = -1;
    static inline const std::string MINI = "mini";

    // The built-in font "mini" (needs a GPU context).
    BitmapFont();
    // A texture without a description: a font with the default metrics and no glyphs. A null
    // texture raises ArgumentError "Texture cannot be null".
    explicit BitmapFont(Ref<Texture> texture);
    BitmapFont(Ref<Texture> texture, const pugi::xml_node& fontXml);
    // Text that is not well-formed XML raises ArgumentError "Invalid font XML: " and the reason.
    BitmapFont(Ref<Texture> texture, std::string_view fontXml);

    // Disposes the font texture.
    virtual void dispose();

    BitmapChar* getChar(std::int32_t charID) const;
    void addChar(std::int32_t charID, Ref<BitmapChar> bitmapChar);
    std::vector<std::int32_t> getCharIDs() const;
    std::vector<std::int32_t>& getCharIDs(std::vector<std::int32_t>& result) const;
    // Whether every character other than space, tab, line feed and carriage return has a glyph.
    bool hasChars(std::string_view text) const;

    // A fontSize below 0 is a multiple of the native size (−1: the native size).
    Ref<Sprite> createSprite(double width, double height, std::string_view text, double fontSize = -1,
                             std::uint32_t color = 0xFFFFFF, std::string_view hAlign = "center",
                             std::string_view vAlign = "center", bool autoScale = true, bool kerning = true);
    void fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                       double fontSize = -1, std::uint32_t color = 0xFFFFFF,
                       std::string_view hAlign = "center", std::string_view vAlign = "center",
                       bool autoScale = true, bool kerning = true);
    // The placed glyphs that have an image, in points of the given box. The list and its entries
    // are lent from the pools of `CharLocation` and stay valid until its `rechargePool`.
    CharLocation::List& arrangeChars(double width, double height, std::string_view text, double fontSize = -1,
                                     std::string_view hAlign = "center", std::string_view vAlign = "center",
                                     bool autoScale = true, bool kerning = true);

    const std::string& name() const noexcept { return mName; }
    double size() const noexcept { return mSize; }
    double lineHeight() const noexcept { return mLineHeight; }
    void setLineHeight(double value) noexcept { mLineHeight = value; }
    const std::string& smoothing() const;
    void setSmoothing(const std::string& value);
    double baseline() const noexcept { return mBaseline; }
    void setBaseline(double value) noexcept { mBaseline = value; }
    double offsetX() const noexcept { return mOffsetX; }
    void setOffsetX(double value) noexcept { mOffsetX = value; }
    double offsetY() const noexcept { return mOffsetY; }
    void setOffsetY(double value) noexcept { mOffsetY = value; }
    Texture* texture() const noexcept { return mTexture.get(); }

private:
    void parseFontXml(const pugi::xml_node& fontXml);

    Ref<Texture> mTexture;
    std::unordered_map<std::int32_t, Ref<BitmapChar>> mChars;
    std::string mName = "unknown";
    double mSize = 14;
    double mLineHeight = 14;
    double mBaseline = 14;
    double mOffsetX = 0;
    double mOffsetY = 0;
    // Stamps every glyph into a batch, so that drawing a text makes no images.
    Ref<Image> mHelperImage;
};

} // namespace engine
