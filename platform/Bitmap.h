#pragma once

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"

namespace platform {

// Shows a BitmapData at (0, 0) of its own coordinates, one unit per pixel. The bitmap data is
// shared, not copied: later changes to it show at the next draw. Without bitmap data, or with
// disposed bitmap data, nothing is shown.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(Ref<BitmapData> bitmapData = nullptr, bool smoothing = false);

    const Ref<BitmapData>& bitmapData() const noexcept { return mBitmapData; }
    void setBitmapData(Ref<BitmapData> value) noexcept { mBitmapData = std::move(value); }
    // Bilinear sampling when scaled or moved by a fraction of a pixel.
    bool smoothing() const noexcept { return mSmoothing; }
    void setSmoothing(bool value) noexcept { mSmoothing = value; }

    void drawContent(const DrawState& state) const override;

protected:
    Rectangle contentBounds() const override;

private:
    Ref<BitmapData> mBitmapData;
    bool mSmoothing;
};

} // namespace platform
