/*
 * Glyph data for one font character: the constructor keeps the glyph texture and pen metrics,
 * kerning amounts are stored by preceding character, and createImage wraps the glyph texture in a
 * new image.
 */
#include "render/BitmapChar.h"

#include "scene/Image.h"

namespace engine {

BitmapChar::BitmapChar(std::int32_t id, Ref<Texture> texture, double xOffset, double yOffset, double xAdvance)
    : mTexture(std::move(texture)), mCharID(id), mXOffset(xOffset), mYOffset(yOffset), mXAdvance(xAdvance) {}

void BitmapChar::addKerning(std::int32_t charID, double amount) {
    if (!mKernings) mKernings = std::make_unique<std::map<std::int32_t, double>>();
    (*mKernings)[charID] = amount;
}

double BitmapChar::getKerning(std::int32_t charID) const {
    // No table means no pair was ever added.
    if (!mKernings) return 0;
    auto it = mKernings->find(charID);
    return it == mKernings->end() ? 0 : it->second;
}

Ref<Image> BitmapChar::createImage() const {
    return platform::make<Image>(mTexture);
}

} // namespace engine
