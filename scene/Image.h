#pragma once

#include <string>

#include "platform/Point.h"
#include "render/Texture.h"
#include "scene/Quad.h"

namespace platform {
class Bitmap;
}

namespace engine {

// A quad that shows a texture. Its size is the texture's frame (an atlas region's untrimmed
// size) or, without one, the texture's size. What batches receive is a copy of the vertices
// adjusted by the texture (mapped into its region, moved onto a trimmed image), rebuilt only
// after the vertices or the texture changed; bounds come from the unadjusted vertices.
class Image : public Quad {
public:
    // A null texture raises ArgumentError "Texture cannot be null".
    explicit Image(Ref<Texture> texture);
    ~Image() override;

    static Ref<Image> fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps = true,
                                 double scale = 1);

    void render(RenderSupport& support, double parentAlpha) override;
    void copyVertexDataTo(VertexData& targetData, int targetVertexID = 0) override;
    void copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID = 0,
                                     const platform::Matrix* matrix = nullptr) override;
    const VertexData& drawnVertexData() override;

    // Takes the size of the current texture (after `setTexture`, which keeps the old size).
    virtual void readjustSize();

    void setTexCoords(int vertexID, const platform::Point& coords);
    void setTexCoordsTo(int vertexID, double u, double v);
    platform::Point getTexCoords(int vertexID) const;
    platform::Point& getTexCoords(int vertexID, platform::Point& resultPoint) const;

    Texture* texture() const noexcept { return mTexture.get(); }
    // A null texture raises ArgumentError "Texture cannot be null"; colours are converted to
    // the new texture's alpha mode.
    void setTexture(Ref<Texture> value);
    const std::string& smoothing() const noexcept { return *mSmoothing; }
    // Names that TextureSmoothing does not know raise ArgumentError "Invalid smoothing mode: ".
    void setSmoothing(const std::string& value);

protected:
    void onVertexDataChanged() override;

private:
    Ref<Texture> mTexture;
    // One of the shared names (TextureSmoothing::standardName).
    const std::string* mSmoothing;
    VertexData mVertexDataCache;
    bool mVertexDataCacheInvalid = true;
};

} // namespace engine
