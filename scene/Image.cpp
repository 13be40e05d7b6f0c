/*
 * Implements the textured quad. The constructor sizes the quad from the texture's frame or size
 * and maps its four corners to texture coordinates 0 to 1. Every vertex or texture change only
 * marks a cached copy stale; `drawnVertexData` rebuilds that copy through the texture's
 * `adjustVertexData`, and the copy and render paths read the copy rather than the raw vertices.
 */
#include "scene/Image.h"

#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "render/RenderSupport.h"
#include "render/TextureSmoothing.h"

namespace engine {

namespace {

// Called in the member initializers, so a null texture raises before the `Quad` base is built. It
// is called once per use because the base is initialized before `mTexture` exists.
const Texture& checked(const Ref<Texture>& texture) {
    if (!texture) throw platform::ArgumentError("Texture cannot be null");
    return *texture;
}

// The frame's size for a trimmed atlas region, else the texture's own.
platform::Point sizeOf(const Texture& texture) {
    if (const platform::Rectangle* frame = texture.frame()) return {frame->width, frame->height};
    return {texture.width(), texture.height()};
}

} // namespace

// `mVertexDataCache` reads `mTexture`, which works because members initialize in declaration order
// and `mTexture` is declared first.
Image::Image(Ref<Texture> texture)
    : Quad(sizeOf(checked(texture)).x, sizeOf(checked(texture)).y, 0xffffff,
           checked(texture).premultipliedAlpha()),
      mTexture(std::move(texture)), mSmoothing(TextureSmoothing::standardName(TextureSmoothing::BILINEAR)),
      mVertexDataCache(4, mTexture->premultipliedAlpha()) {
    // Corner order 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, matching the positions
    // in `readjustSize`. For a 64 by 32 frame, vertex 3 sits at (64, 32) with coordinates (1, 1).
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
}

Image::~Image() = default;

Ref<Image> Image::fromBitmap(const platform::Bitmap& bitmap, bool generateMipMaps, double scale) {
    return platform::make<Image>(Texture::fromBitmap(bitmap, generateMipMaps, false, scale, "bgra", false));
}

// Nothing is rebuilt here; the adjusted copy is made on the next `drawnVertexData` call, so many
// edits in a row cost one rebuild.
void Image::onVertexDataChanged() {
    mVertexDataCacheInvalid = true;
}

void Image::readjustSize() {
    const platform::Point size = sizeOf(*mTexture);
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, size.x, 0.0);
    mVertexData.setPosition(2, 0.0, size.y);
    mVertexData.setPosition(3, size.x, size.y);
    onVertexDataChanged();
}

void Image::setTexCoords(int vertexID, const platform::Point& coords) {
    setTexCoordsTo(vertexID, coords.x, coords.y);
}

// Sets the unadjusted coordinates; the texture maps them into its region only when the cache is
// rebuilt.
void Image::setTexCoordsTo(int vertexID, double u, double v) {
    mVertexData.setTexCoords(vertexID, u, v);
    onVertexDataChanged();
}

platform::Point Image::getTexCoords(int vertexID) const {
    return mVertexData.getTexCoords(vertexID);
}

platform::Point& Image::getTexCoords(int vertexID, platform::Point& resultPoint) const {
    return mVertexData.getTexCoords(vertexID, resultPoint);
}

// Copies vertices 0 to 3 of the adjusted copy, not the raw vertices, rebuilding it first if stale.
void Image::copyVertexDataTo(VertexData& targetData, int targetVertexID) {
    copyVertexDataTransformedTo(targetData, targetVertexID, nullptr);
}

void Image::copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID,
                                        const platform::Matrix* matrix) {
    drawnVertexData().copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

const VertexData& Image::drawnVertexData() {
    if (mVertexDataCacheInvalid) {
        mVertexData.copyTo(mVertexDataCache);
        mTexture->adjustVertexData(mVertexDataCache, 0, 4);
        // Only once the texture accepted it: a refused adjustment is tried again next time.
        mVertexDataCacheInvalid = false;
    }
    return mVertexDataCache;
}

void Image::setTexture(Ref<Texture> value) {
    checked(value);
    // The same texture changes nothing, not even the cache. A new one keeps the current size until
    // `readjustSize`.
    if (value == mTexture) return;
    mTexture = std::move(value);
    // The raw vertices get the new alpha mode with the flag set; the cache gets it without, since
    // it is copied again from the raw vertices on the next draw.
    mVertexData.setPremultipliedAlpha(mTexture->premultipliedAlpha(), true);
    mVertexDataCache.setPremultipliedAlpha(mTexture->premultipliedAlpha(), false);
    onVertexDataChanged();
}

void Image::setSmoothing(const std::string& value) {
    // The stored pointer is the shared name, so `smoothing()` can hand out a reference that
    // outlives the argument.
    const std::string* standard = TextureSmoothing::standardName(value);
    if (!standard) throw platform::ArgumentError("Invalid smoothing mode: " + value);
    mSmoothing = standard;
}

void Image::render(RenderSupport& support, double parentAlpha) {
    // The batch gets this quad, the inherited alpha, the texture and the smoothing name.
    support.batchQuad(this, parentAlpha, mTexture.get(), *mSmoothing);
}

} // namespace engine
