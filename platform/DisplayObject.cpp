/*
 * Measures an object from its contents mapped through a matrix and draws it by filling a DrawState
 * for `drawContent`. Width and height read the bounds through the local transform, and setting
 * them divides by the untransformed size.
 */
#include "platform/DisplayObject.h"

#include "platform/BitmapData.h"
#include "platform/DisplayObjectContainer.h"

#include <algorithm>

namespace platform {

DisplayObject::~DisplayObject() = default;

double DisplayObject::width() const {
    return boundsThrough(transform()).width;
}

double DisplayObject::height() const {
    return boundsThrough(transform()).height;
}

void DisplayObject::setWidth(double value) {
    // Example: contents 50 wide and `setWidth(100)` give scaleX 2. Empty or zero-width contents
    // leave the scale as it was, so nothing is divided by zero.
    double local = boundsThrough({}).width;
    if (local > 0) mScaleX = value / local;
}

void DisplayObject::setHeight(double value) {
    double local = boundsThrough({}).height;
    if (local > 0) mScaleY = value / local;
}

Matrix DisplayObject::concatenatedMatrix() const noexcept {
    Matrix result = transform();
    // Walks every ancestor up to the root, folding each one's transform into the result.
    for (const DisplayObject* node = mParent; node; node = node->mParent)
        result.concat(node->transform());
    return result;
}

Rectangle DisplayObject::boundsThrough(const Matrix& matrix) const {
    Rectangle local = contentBounds();
    if (local.isEmpty()) return {};
    Point corners[] = {
        matrix.transformPoint(local.topLeft()), matrix.transformPoint({local.right(), local.y}),
        matrix.transformPoint({local.x, local.bottom()}), matrix.transformPoint(local.bottomRight())};
    // Starts at one corner and widens over all four, so a negative scale, which swaps corners,
    // still gives a non-negative width and height.
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

void DisplayObject::renderInto(BitmapData& target, const Matrix& base) const {
    if (!mVisible) return;
    DrawState state;
    state.target = &target;
    state.matrix = transform();
    state.matrix.concat(base);
    state.alpha = opacity(mAlpha);
    state.clip = target.bounds();
    // An alpha clamped to 0, which includes NaN, skips the draw entirely.
    if (state.alpha <= 0) return;
    drawContent(state);
}

} // namespace platform
