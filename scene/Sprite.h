#pragma once

#include <optional>
#include <vector>

#include "platform/Rectangle.h"
#include "scene/DisplayObjectContainer.h"

namespace engine {

class QuadBatch;
class Texture;

// The general-purpose container that views are built from. Two additions to a plain container:
//
// Flattening freezes the look of the whole subtree into a few quad batches, compiled at the
// next render and then drawn directly, one draw call each, without walking the children. The
// batches are in the sprite's own space, so moving, turning or fading the sprite needs no new
// compilation, while changes inside the subtree stay unseen until `flatten` is called again.
//
// A clip rectangle, in the sprite's own coordinates, limits drawing (through the scissor
// rectangle), hit tests and bounds to that area.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    void dispose() override;
    using DisplayObjectContainer::getBounds;
    // The container's bounds cut down to the clip rectangle's box in `targetSpace`.
    platform::Rectangle& getBounds(DisplayObject* targetSpace, platform::Rectangle& resultRect) override;
    // None outside the clip rectangle; inside it, the container's hit test.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    // A compilation error leaves the flatten pending and the render support's clip stack as it
    // was before the call.
    void render(RenderSupport& support, double parentAlpha) override;

    // Sends a non-bubbling "flatten" to the sprite and every descendant, so that content built
    // lazily can bring itself up to date; the compilation happens at the next render. With
    // `ignoreChildOrder` the batches are merged regardless of drawing order, which draws fewer
    // batches but may put later children behind earlier ones.
    virtual void flatten(bool ignoreChildOrder = false);
    // Draws the children live again and releases the compiled batches.
    virtual void unflatten();
    virtual void disposeFlattenedContents();
    // True when compiled batches exist or a flatten is pending.
    bool isFlattened() const noexcept { return mFlattenedContents.has_value() || mFlattenRequested; }

    // The stored rectangle itself, so changing it changes the clip; none without a clip.
    platform::Rectangle* clipRect() noexcept { return mClipRect ? &*mClipRect : nullptr; }
    // Stores a copy; none removes the clip.
    virtual void setClipRect(const std::optional<platform::Rectangle>& value);
    // The axis-aligned box around the clip rectangle in `targetSpace`; none without a clip.
    std::optional<platform::Rectangle> getClipRect(DisplayObject* targetSpace);
    platform::Rectangle* getClipRect(DisplayObject* targetSpace, platform::Rectangle& resultRect);

    // The compiled batches, in drawing order; none when not compiled.
    const std::vector<Ref<QuadBatch>>* flattenedContents() const noexcept {
        return mFlattenedContents ? &*mFlattenedContents : nullptr;
    }

private:
    void renderFlattened(RenderSupport& support, double parentAlpha);

    std::optional<std::vector<Ref<QuadBatch>>> mFlattenedContents;
    // A batch only points at its texture; while the sprite is flattened the children that own
    // the textures may be removed and released, so the sprite keeps them alive itself.
    std::vector<Ref<Texture>> mFlattenedTextures;
    bool mFlattenRequested = false;
    bool mFlattenOptimized = false;
    std::optional<platform::Rectangle> mClipRect;
};

} // namespace engine
