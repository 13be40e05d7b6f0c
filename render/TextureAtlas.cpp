/*
 * Builds `SubTexture` regions of one atlas texture, mostly from XML, and keeps them in a map keyed
 * by name that allows lookup by `string_view`. Every query goes through `find`. The name listings
 * read a lazily built list sorted ignoring case, which `addRegion` and `removeRegion` discard so
 * the next listing rebuilds it.
 */
#include "render/TextureAtlas.h"

#include <algorithm>
#include <pugixml.hpp>

#include "platform/Error.h"
#include "platform/Number.h"
#include "scene/Utils.h"

namespace engine {

using platform::Rectangle;

namespace {

// Folds ASCII letters only; other bytes compare as they are.
char lowerCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    // For example, "apple" sorts before "Banana", though a plain byte comparison would put
    // "Banana" first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerCase(x) < lowerCase(y); });
}

} // namespace

TextureAtlas::TextureAtlas(Ref<Texture> texture) : mAtlasTexture(std::move(texture)) {
    // The XML constructor delegates here, so a null texture throws before any parsing.
    if (!mAtlasTexture) throw platform::ArgumentError("Texture cannot be null");
}

TextureAtlas::TextureAtlas(Ref<Texture> texture, std::string_view atlasXml)
    : TextureAtlas(std::move(texture)) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(atlasXml.data(), atlasXml.size());
    // On failure, pugixml's description and byte offset go into the message.
    if (!parsed) {
        throw platform::ArgumentError(std::string("Invalid atlas XML: ") + parsed.description() +
                                      " at offset " + std::to_string(parsed.offset));
    }
    parseAtlasXml(document);
}

void TextureAtlas::dispose() {
    mAtlasTexture->dispose();
}

void TextureAtlas::parseAtlasXml(const pugi::xml_node& atlasXml) {
    // A whole document stands for its root element.
    const pugi::xml_node root =
        atlasXml.type() != pugi::node_document
            ? atlasXml
            : atlasXml.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    const double scale = mAtlasTexture->scale();
    // Divides by the texture's scale to turn atlas pixels into points. For example, x="64" at
    // scale 2 becomes 32.
    auto number = [scale](const pugi::xml_node& element, const char* name) {
        // An absent attribute reads as empty text, which parses to NaN.
        return platform::parseFloat(element.attribute(name).value()) / scale;
    };

    for (const pugi::xml_node& element : root.children("SubTexture")) {
        const std::string name = cleanMasterString(element.attribute("name").value());
        const Rectangle region(number(element, "x"), number(element, "y"), number(element, "width"),
                               number(element, "height"));
        const Rectangle frame(number(element, "frameX"), number(element, "frameY"),
                              number(element, "frameWidth"), number(element, "frameHeight"));
        const bool rotated = parseBool(element.attribute("rotated").value());
        // NaN compares false, so an absent frameWidth or frameHeight, or one of 0, gives no frame.
        const bool hasFrame = frame.width > 0 && frame.height > 0;
        addRegion(name, region, hasFrame ? std::optional<Rectangle>(frame) : std::nullopt, rotated);
    }
}

SubTexture* TextureAtlas::find(std::string_view name) const {
    auto it = mSubTextures.find(name);
    return it == mSubTextures.end() ? nullptr : it->second.get();
}

Ref<Texture> TextureAtlas::getTexture(std::string_view name) const {
    // A null `Ref` when the name is absent.
    return Ref<Texture>(find(name));
}

const std::vector<std::string>& TextureAtlas::sortedNames() const {
    // The cache is rebuilt only after `addRegion` or `removeRegion` has cleared it.
    if (!mSubTextureNames) {
        std::vector<std::string> names;
        names.reserve(mSubTextures.size());
        for (const auto& entry : mSubTextures)
            names.push_back(entry.first);
        // Stable over the map's order, so names that differ only in case keep one fixed order.
        std::stable_sort(names.begin(), names.end(), lessIgnoringCase);
        mSubTextureNames = std::move(names);
    }
    return *mSubTextureNames;
}

std::vector<std::string> TextureAtlas::getNames(std::string_view prefix) const {
    std::vector<std::string> result;
    // The overload returns a reference to `result`, so `std::move` avoids copying it out.
    return std::move(getNames(prefix, result));
}

std::vector<std::string>& TextureAtlas::getNames(std::string_view prefix,
                                                 std::vector<std::string>& result) const {
    for (const std::string& name : sortedNames()) {
        // An empty prefix matches every name.
        if (name.starts_with(prefix)) result.push_back(name);
    }
    return result;
}

std::vector<Ref<Texture>> TextureAtlas::getTextures(std::string_view prefix) const {
    std::vector<Ref<Texture>> result;
    return std::move(getTextures(prefix, result));
}

std::vector<Ref<Texture>>& TextureAtlas::getTextures(std::string_view prefix,
                                                     std::vector<Ref<Texture>>& result) const {
    for (const std::string& name : sortedNames()) {
        // Each hit is looked up again by `getTexture`, giving the atlas's own sub-texture object.
        if (name.starts_with(prefix)) result.push_back(getTexture(name));
    }
    return result;
}

const Rectangle* TextureAtlas::getRegion(std::string_view name) const {
    const SubTexture* sub = find(name);
    return sub ? &sub->region() : nullptr;
}

const Rectangle* TextureAtlas::getFrame(std::string_view name) const {
    const SubTexture* sub = find(name);
    // Null also when the region has no frame.
    return sub ? sub->frame() : nullptr;
}

bool TextureAtlas::getRotation(std::string_view name) const {
    const SubTexture* sub = find(name);
    return sub && sub->rotated();
}

void TextureAtlas::addRegion(std::string_view name, const Rectangle& region, std::optional<Rectangle> frame,
                             bool rotated) {
    auto sub = platform::make<SubTexture>(mAtlasTexture, region, false, frame, rotated);
    // A duplicate name replaces the old sub-texture, which is dropped without `dispose`.
    mSubTextures.insert_or_assign(std::string(name), std::move(sub));
    mSubTextureNames.reset();
}

void TextureAtlas::removeRegion(std::string_view name) {
    auto it = mSubTextures.find(name);
    if (it != mSubTextures.end()) {
        // The region is disposed before the map lets go of it.
        it->second->dispose();
        mSubTextures.erase(it);
    }
    // Cleared even when the name was absent.
    mSubTextureNames.reset();
}

bool TextureAtlas::parseBool(std::string_view value) {
    static constexpr std::string_view kTrue = "true";
    // Only the input is lowercased, since the constant already is. "TRUE" passes; "true " fails on
    // its length.
    return value.size() == kTrue.size() && std::equal(value.begin(), value.end(), kTrue.begin(),
                                                      [](char a, char b) { return lowerCase(a) == b; });
}

} // namespace engine
