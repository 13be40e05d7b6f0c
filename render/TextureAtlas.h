#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Rectangle.h"
#include "render/SubTexture.h"

namespace pugi {
class xml_node;
}

namespace engine {

// Named regions of one texture. Each region becomes one `SubTexture` up front (none of them
// owns the atlas texture); lookups hand out those same objects.
//
// The description is XML: the direct children named `SubTexture` of the root element, with the
// attributes name, x, y, width, height, frameX, frameY, frameWidth, frameHeight (pixels of the
// atlas texture) and rotated ("true" in any letter case). Numbers that are absent or unreadable
// become NaN; a region gets a frame only when frameWidth and frameHeight are positive. A later
// region of the same name replaces the earlier one.
class TextureAtlas : public platform::Object {
public:
    explicit TextureAtlas(Ref<Texture> texture);
    // Reads the description from XML text; text that is not well-formed XML raises
    // ArgumentError "Invalid atlas XML: " followed by the reason and its offset.
    TextureAtlas(Ref<Texture> texture, std::string_view atlasXml);

    // Disposes the atlas texture: every region becomes unusable with it.
    virtual void dispose();

    // Adds the regions of a parsed description (a document or its root element).
    virtual void parseAtlasXml(const pugi::xml_node& atlasXml);

    // None for a name the atlas does not hold.
    Ref<Texture> getTexture(std::string_view name) const;
    // The regions whose names begin with `prefix` (case-sensitive), in the order of `getNames`,
    // appended to `result`.
    std::vector<Ref<Texture>> getTextures(std::string_view prefix = "") const;
    std::vector<Ref<Texture>>& getTextures(std::string_view prefix, std::vector<Ref<Texture>>& result) const;
    // The names that begin with `prefix` (case-sensitive), sorted ignoring letter case, appended
    // to `result`.
    std::vector<std::string> getNames(std::string_view prefix = "") const;
    std::vector<std::string>& getNames(std::string_view prefix, std::vector<std::string>& result) const;

    // The stored rectangles, in points; none for an unknown name (or, for the frame, a region
    // without one).
    const platform::Rectangle* getRegion(std::string_view name) const;
    const platform::Rectangle* getFrame(std::string_view name) const;
    // False for an unknown name.
    bool getRotation(std::string_view name) const;

    // Replaces a region of the same name without disposing it.
    void addRegion(std::string_view name, const platform::Rectangle& region,
                   std::optional<platform::Rectangle> frame = std::nullopt, bool rotated = false);
    void removeRegion(std::string_view name);

    Texture* texture() const noexcept { return mAtlasTexture.get(); }

    // True exactly for "true" in any letter case.
    static bool parseBool(std::string_view value);

private:
    SubTexture* find(std::string_view name) const;
    // The sorted names of all regions, built again after every change of the set.
    const std::vector<std::string>& sortedNames() const;

    Ref<Texture> mAtlasTexture;
    std::map<std::string, Ref<SubTexture>, std::less<>> mSubTextures;
    mutable std::optional<std::vector<std::string>> mSubTextureNames;
};

} // namespace engine
