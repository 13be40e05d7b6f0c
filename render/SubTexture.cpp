/*
 * Builds each sub-texture's matrix once, from its region in the parent, and uses it to map texture
 * coordinates into the root texture by walking up the chain of parents and joining each level's
 * matrix. adjustVertexData maps a vertex range this way and then, for a framed texture, moves the
 * quad's corners. clipping reads the own matrix back as a rectangle. The matrix depends on the
 * parent's size at construction only, so later calls all use that size.
 */
#include "render/SubTexture.h"

#include "platform/Error.h"
#include "render/VertexData.h"
#include "scene/MatrixUtil.h"
#include "scene/RectangleUtil.h"
#include "scene/Utils.h"

namespace engine {

using platform::Matrix;
using platform::Point;
using platform::Rectangle;

// The quarter-turn steps come before the scale and offset, so they act on this texture's own
// coordinates before these are placed inside the parent.
SubTexture::SubTexture(Ref<Texture> parent, std::optional<Rectangle> region, bool ownsParent,
                       std::optional<Rectangle> frame, bool rotated)
    : mParent(std::move(parent)), mOwnsParent(ownsParent), mFrame(frame), mRotated(rotated) {
    // Checked before anything reads the parent's size in the region default below.
    if (!mParent) throw platform::ArgumentError("Parent texture cannot be null");
    mRegion = region ? *region : Rectangle(0, 0, mParent->width(), mParent->height());
    // A rotated region holds the image on its side, so the sides swap: a region 100 wide and 40
    // high gives a texture 40 wide and 100 high.
    mWidth = rotated ? mRegion.height : mRegion.width;
    mHeight = rotated ? mRegion.width : mRegion.height;

    if (rotated) {
        mTransformationMatrix.translate(0, -1);
        mTransformationMatrix.rotate(PI / 2.0);
    }
    // Example: parent 256 × 128, region (64, 32, 128, 64) gives scale 0.5 × 0.5 and offset 0.25 ×
    // 0.25, so (0, 0) maps to (0.25, 0.25) and (1, 1) to (0.75, 0.75).
    mTransformationMatrix.scale(mRegion.width / mParent->width(), mRegion.height / mParent->height());
    mTransformationMatrix.translate(mRegion.x / mParent->width(), mRegion.y / mParent->height());
}

void SubTexture::dispose() {
    if (mOwnsParent) mParent->dispose();
    Texture::dispose();
}

// A pair takes two elements and stride counts the elements skipped between pairs. With no count,
// as many pairs as fit are used: 20 elements from index 0 with stride 0 give (20 − 0 − 2) / 2 + 1
// = 10 pairs; a list too short for one pair gives 0.
void SubTexture::adjustTexCoords(std::span<double> texCoords, int startIndex, int stride, int count) const {
    const int step = stride + 2;
    if (count < 0) {
        count = static_cast<int>((static_cast<double>(texCoords.size()) - startIndex - 2) / step + 1);
    }
    // Zero pairs return before the range check, so an empty list with the default count is
    // accepted.
    if (count <= 0) return;
    // The last pair read is at startIndex + step × (count − 1); everything must lie in the list.
    const long long last =
        static_cast<long long>(startIndex) + static_cast<long long>(step) * (count - 1) + 1;
    // The last index is computed in 64 bits so that a large step times count cannot wrap to a
    // small value and pass the check.
    if (startIndex < 0 || step < 1 || last >= static_cast<long long>(texCoords.size())) {
        throw platform::RangeError("Texture coordinates out of range: " + std::to_string(count) +
                                   " pairs from index " + std::to_string(startIndex));
    }

    // Own matrix first, the outermost sub-texture's last: the result is in the root's space.
    Matrix matrix;
    // Stops at the first texture that is not a sub-texture, the root; joining the own matrix first
    // makes it act first on each pair.
    for (const Texture* texture = this; auto* sub = dynamic_cast<const SubTexture*>(texture);
         texture = sub->mParent.get()) {
        matrix.concat(sub->mTransformationMatrix);
    }

    Point coords;
    const int endIndex = startIndex + step * count;
    for (int i = startIndex; i < endIndex; i += step) {
        auto at = static_cast<std::size_t>(i);
        MatrixUtil::transformCoords(matrix, texCoords[at], texCoords[at + 1], coords);
        texCoords[at] = coords.x;
        texCoords[at + 1] = coords.y;
    }
}

// The start is the first vertex's texture coordinate and the stride skips the rest of a vertex, so
// each step moves exactly one vertex.
void SubTexture::adjustVertexData(VertexData& vertexData, int vertexID, int count) const {
    adjustTexCoords(vertexData.rawData(),
                    vertexID * VertexData::ELEMENTS_PER_VERTEX + VertexData::TEXCOORD_OFFSET,
                    VertexData::ELEMENTS_PER_VERTEX - 2, count);
    if (!mFrame) return;
    if (count != 4) throw platform::ArgumentError("Textures with a frame can only be used on quads");

    const Rectangle& frame = *mFrame;
    // Example: texture 80 × 60 with frame (−10, −5, 100, 70): deltaRight = 10, deltaBottom = 5.
    // Corners 0 to 3 (top-left, top-right, bottom-left, bottom-right by the deltas they take) move
    // by (10, 5), (−10, 5), (10, −5), (−10, −5), shrinking a 100 × 70 quad to 80 × 60 at (10, 5).
    const double deltaRight = frame.width + frame.x - mWidth;
    const double deltaBottom = frame.height + frame.y - mHeight;
    vertexData.translateVertex(vertexID, -frame.x, -frame.y);
    vertexData.translateVertex(vertexID + 1, -deltaRight, -frame.y);
    vertexData.translateVertex(vertexID + 2, -frame.x, -deltaBottom);
    vertexData.translateVertex(vertexID + 3, -deltaRight, -deltaBottom);
}

// Uses only this level's matrix, not the chain. With the region example above the result is (0.25,
// 0.25, 0.5, 0.5); normalize turns the negative sides a rotation can give into positive ones.
Rectangle SubTexture::clipping() const {
    const Point topLeft = MatrixUtil::transformCoords(mTransformationMatrix, 0.0, 0.0);
    const Point bottomRight = MatrixUtil::transformCoords(mTransformationMatrix, 1.0, 1.0);
    Rectangle result(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    RectangleUtil::normalize(result);
    return result;
}

} // namespace engine
