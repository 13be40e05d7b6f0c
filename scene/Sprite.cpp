/*
 * Implements the container's flattening and clipping. `flatten` only records the request and
 * notifies the subtree; the next `render` compiles the subtree into quad batches, remembers their
 * textures and then draws the batches directly until `unflatten` or disposal drops them. A clip
 * rectangle stored in the sprite's own space is turned into an axis-aligned box in some target
 * space. It cuts bounds, rejects hit tests outside it and is pushed onto the render support's clip
 * stack around every render, with the pop guaranteed even when rendering throws.
 */
#include "scene/Sprite.h"

#include <algorithm>
#include <limits>

#include "platform/Matrix.h"
#include "platform/Point.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "render/Texture.h"
#include "scene/Event.h"
#include "scene/MatrixUtil.h"
#include "scene/RectangleUtil.h"
#include "scene/Stage.h"

namespace engine {

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

void Sprite::dispose() {
    disposeFlattenedContents();
    DisplayObjectContainer::dispose();
}

void Sprite::flatten(bool ignoreChildOrder) {
    // Nothing is compiled yet; the broadcast gives descendants a chance to update before the next
    // render compiles them.
    mFlattenRequested = true;
    mFlattenOptimized = ignoreChildOrder;
    broadcastEventWith(Event::FLATTEN);
}

void Sprite::unflatten() {
    mFlattenRequested = false;
    // The request is cleared as well, so `isFlattened` turns false and children render live again.
    disposeFlattenedContents();
}

void Sprite::disposeFlattenedContents() {
    if (!mFlattenedContents) return;
    // Batches are disposed before the textures they point at are released below.
    for (auto& batch : *mFlattenedContents)
        batch->dispose();
    mFlattenedContents.reset();
    mFlattenedTextures.clear();
}

void Sprite::setClipRect(const std::optional<platform::Rectangle>& value) {
    // Writing into the existing rectangle keeps the pointer from `clipRect()` valid; an empty
    // value drops the clip.
    if (mClipRect && value)
        mClipRect->setTo(value->x, value->y, value->width, value->height);
    else
        mClipRect = value;
}

std::optional<platform::Rectangle> Sprite::getClipRect(DisplayObject* targetSpace) {
    platform::Rectangle result;
    if (!getClipRect(targetSpace, result)) return std::nullopt;
    return result;
}

platform::Rectangle* Sprite::getClipRect(DisplayObject* targetSpace, platform::Rectangle& resultRect) {
    if (!mClipRect) return nullptr;
    platform::Matrix matrix;
    getTransformationMatrix(targetSpace, matrix);

    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    const platform::Rectangle& clip = *mClipRect;
    // All four corners are transformed, since a rotated target space can put any of them at an
    // extreme.
    const double corners[4][2] = {{clip.left(), clip.top()},
                                  {clip.left(), clip.bottom()},
                                  {clip.right(), clip.top()},
                                  {clip.right(), clip.bottom()}};
    platform::Point point;
    for (const auto& corner : corners) {
        MatrixUtil::transformCoords(matrix, corner[0], corner[1], point);
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
    return &resultRect;
}

platform::Rectangle& Sprite::getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) {
    DisplayObjectContainer::getBounds(targetSpace, resultRect);
    platform::Rectangle clip;
    // The result is intersected in place, which works because `intersect` reads all edges before
    // writing.
    if (getClipRect(targetSpace, clip)) RectangleUtil::intersect(resultRect, clip, resultRect);
    return resultRect;
}

DisplayObject* Sprite::hitTest(const platform::Point& localPoint, bool forTouch) {
    // `localPoint` is in the sprite's own space, the same space the clip rectangle is stored in.
    if (mClipRect && !mClipRect->containsPoint(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

void Sprite::render(RenderSupport& support, double parentAlpha) {
    if (mClipRect) {
        platform::Rectangle clip;
        // The scissor box is taken in stage space.
        getClipRect(stage(), clip);
        // If the rectangle returned by the push is empty, nothing here can show; the pop keeps the
        // stack balanced.
        if (support.pushClipRect(clip).isEmpty()) {
            support.popClipRect();
            return;
        }
    }
    try {
        if (isFlattened())
            renderFlattened(support, parentAlpha);
        else
            DisplayObjectContainer::render(support, parentAlpha);
    } catch (...) {
        // Frames after a failed one must not stay cut down to this sprite's clip.
        if (mClipRect) support.popClipRect();
        throw;
    }
    if (mClipRect) support.popClipRect();
}

void Sprite::renderFlattened(RenderSupport& support, double parentAlpha) {
    // An empty list is created before compiling, so a failed compilation still counts as flattened
    // and retries at the next render.
    if (!mFlattenedContents) mFlattenedContents.emplace();
    auto& batches = *mFlattenedContents;
    if (mFlattenRequested) {
        QuadBatch::compile(this, batches);
        if (mFlattenOptimized) QuadBatch::optimize(batches);
        mFlattenedTextures.clear();
        // Each distinct texture is kept once, so the batches' textures outlive the children that
        // owned them.
        for (auto& batch : batches) {
            Texture* texture = batch->texture();
            if (texture && std::find(mFlattenedTextures.begin(), mFlattenedTextures.end(), texture) ==
                               mFlattenedTextures.end())
                mFlattenedTextures.emplace_back(texture);
        }
        support.applyClipRect();
        // Cleared only after the batches and textures are ready, so a throw above leaves the
        // request pending.
        mFlattenRequested = false;
    }

    double alpha = parentAlpha * this->alpha();
    const platform::Matrix3D& mvpMatrix = support.mvpMatrix3D();
    // Quads batched earlier are drawn first, so their place in the drawing order is kept before
    // the batches are drawn directly.
    support.finishQuadBatch();
    // Each batch is one draw call.
    support.raiseDrawCount(static_cast<std::uint32_t>(batches.size()));
    for (auto& batch : batches) {
        // A batch whose blend mode is "auto" takes the support's current blend mode.
        const std::string& mode = batch->blendMode() == "auto" ? support.blendMode() : batch->blendMode();
        batch->renderCustom(mvpMatrix, alpha, &mode);
    }
}

} // namespace engine
