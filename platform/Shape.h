/*
 * A display object whose content is one Graphics: drawing goes straight to it, and its bounds are
 * the content bounds.
 */
#pragma once

#include "platform/DisplayObject.h"
#include "platform/Graphics.h"

namespace platform {

// A display object that shows vector drawing.
class Shape : public DisplayObject {
public:
    Shape() = default;

    // The drawing that drawContent renders and contentBounds measures.
    Graphics& graphics() noexcept { return mGraphics; }
    const Graphics& graphics() const noexcept { return mGraphics; }

    void drawContent(const DrawState& state) const override;

protected:
    Rectangle contentBounds() const override { return mGraphics.bounds(); }

private:
    Graphics mGraphics;
};

} // namespace platform
