#pragma once

#include <optional>
#include <span>

#include "platform/Matrix.h"
#include "platform/Rectangle.h"
#include "render/Texture.h"

namespace engine {

// A rectangular part of another texture, shown without copying pixels. The region may hold
// the image turned by a quarter turn, and a frame may place a trimmed image inside its
// untrimmed size. Nothing changes after construction.
class SubTexture : public Texture {
public:
    // Without a region the whole parent is shown. With `ownsParent` disposing this disposes the
    // parent too. The region and frame are copied.
    explicit SubTexture(Ref<Texture> parent, std::optional<platform::Rectangle> region = std::nullopt,
                        bool ownsParent = false, std::optional<platform::Rectangle> frame = std::nullopt,
                        bool rotated = false);

    void dispose() override;

    // Maps the pairs into the root texture's coordinates through every sub-texture of the
    // chain. Pairs that would lie outside the list raise RangeError before anything changes.
    void adjustTexCoords(std::span<double> texCoords, int startIndex = 0, int stride = 0,
                         int count = -1) const override;
    // Maps the vertices' texture coordinates and, with a frame, moves the four corners of the
    // quad so that it shrinks to the trimmed image. A frame on anything but a quad (count 4)
    // raises ArgumentError, after the coordinates were mapped.
    void adjustVertexData(VertexData& vertexData, int vertexID, int count) const override;

    const platform::Rectangle* frame() const noexcept override { return mFrame ? &*mFrame : nullptr; }
    bool repeat() const override { return mParent->repeat(); }
    double width() const override { return mWidth; }
    double height() const override { return mHeight; }
    double nativeWidth() const override { return mWidth * scale(); }
    double nativeHeight() const override { return mHeight * scale(); }
    double scale() const override { return mParent->scale(); }
    platform::TextureBase* base() const override { return mParent->base(); }
    ConcreteTexture* root() const override { return mParent->root(); }
    const std::string& format() const override { return mParent->format(); }
    bool mipMapping() const override { return mParent->mipMapping(); }
    bool premultipliedAlpha() const override { return mParent->premultipliedAlpha(); }

    Texture* parent() const noexcept { return mParent.get(); }
    bool ownsParent() const noexcept { return mOwnsParent; }
    bool rotated() const noexcept { return mRotated; }
    // In the parent's points.
    const platform::Rectangle& region() const noexcept { return mRegion; }
    // Maps this texture's normalised coordinates to the parent's.
    const platform::Matrix& transformationMatrix() const noexcept { return mTransformationMatrix; }
    // The part of the direct parent covered, in the parent's normalised coordinates.
    platform::Rectangle clipping() const;

private:
    Ref<Texture> mParent;
    bool mOwnsParent;
    platform::Rectangle mRegion;
    std::optional<platform::Rectangle> mFrame;
    bool mRotated;
    double mWidth;
    double mHeight;
    platform::Matrix mTransformationMatrix;
};

} // namespace engine
