#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/Object.h"
#include "render/Texture.h"

namespace engine {

class Image;

// One glyph of a bitmap font: its region of the font texture, where it is drawn relative to the
// pen and how far it moves the pen. A kerning pair is stored on its second character.
class BitmapChar : public platform::Object {
public:
    BitmapChar(std::int32_t id, Ref<Texture> texture, double xOffset, double yOffset, double xAdvance);

    // Replaces an earlier amount for the same preceding character.
    void addKerning(std::int32_t charID, double amount);
    // 0 without an entry for the preceding character.
    double getKerning(std::int32_t charID) const;
    Ref<Image> createImage() const;

    std::int32_t charID() const noexcept { return mCharID; }
    double xOffset() const noexcept { return mXOffset; }
    double yOffset() const noexcept { return mYOffset; }
    double xAdvance() const noexcept { return mXAdvance; }
    Texture* texture() const noexcept { return mTexture.get(); }
    double width() const { return mTexture->width(); }
    double height() const { return mTexture->height(); }

private:
    Ref<Texture> mTexture;
    std::int32_t mCharID;
    double mXOffset;
    double mYOffset;
    double mXAdvance;
    // Most glyphs have no kerning: the table exists only once the first pair is added.
    std::unique_ptr<std::map<std::int32_t, double>> mKernings;
};

} // namespace engine
