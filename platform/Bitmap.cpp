/*
 * Shows its shared BitmapData through the target's drawWithAlpha, smoothing when either the bitmap
 * or the draw state asks, and reports the bitmap's rect as bounds, or an empty one when there is
 * nothing to show.
 */
#include "platform/Bitmap.h"

namespace platform {

Bitmap::Bitmap(Ref<BitmapData> bitmapData, bool smoothing)
    : mBitmapData(std::move(bitmapData)), mSmoothing(smoothing) {}

Rectangle Bitmap::contentBounds() const {
    if (!mBitmapData || mBitmapData->disposed()) return {};
    return mBitmapData->rect();
}

void Bitmap::drawContent(const DrawState& state) const {
    if (!mBitmapData || mBitmapData->disposed()) return;
    state.target->drawWithAlpha(*mBitmapData, state.matrix, state.clip, mSmoothing || state.smoothing,
                                state.alpha);
}

} // namespace platform
