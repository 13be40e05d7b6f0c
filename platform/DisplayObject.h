#pragma once

#include "platform/EventDispatcher.h"
#include "platform/Matrix.h"
#include "platform/PixelBox.h"
#include "platform/Rectangle.h"

namespace platform {

class BitmapData;
class DisplayObjectContainer;

// A node of the native display list: the layer the runtime shows above the GPU picture (shapes,
// bitmaps and native text fields in sprites). Everything is drawn on the CPU into a BitmapData.
//
// The local transformation scales first, then translates: a point (px, py) of the object lands
// at (x + scaleX·px, y + scaleY·py) in its parent.
class DisplayObject : public EventDispatcher {
public:
    ~DisplayObject() override;

    double x() const noexcept { return mX; }
    double y() const noexcept { return mY; }
    void setX(double value) noexcept { mX = value; }
    void setY(double value) noexcept { mY = value; }
    double scaleX() const noexcept { return mScaleX; }
    double scaleY() const noexcept { return mScaleY; }
    void setScaleX(double value) noexcept { mScaleX = value; }
    void setScaleY(double value) noexcept { mScaleY = value; }
    // Kept as given; drawing takes it as 0 below 0 and as 1 above 1.
    double alpha() const noexcept { return mAlpha; }
    void setAlpha(double value) noexcept { mAlpha = value; }
    bool visible() const noexcept { return mVisible; }
    void setVisible(bool value) noexcept { mVisible = value; }

    // The size of the object's bounds in its parent's coordinates. Setting one scales the
    // object so that its bounds get that size; an object without area keeps its scale.
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double value);
    virtual void setHeight(double value);

    // The local transformation (see above).
    Matrix transform() const noexcept { return {mScaleX, 0, 0, mScaleY, mX, mY}; }
    // The transformation from this object to the root of its list, own transform included.
    Matrix concatenatedMatrix() const noexcept;

    DisplayObjectContainer* parent() const noexcept { return mParent; }

    // The bounds of the contents once mapped through `matrix` (empty when there are none).
    virtual Rectangle boundsThrough(const Matrix& matrix) const;

    // Draws this object as its parent would: through its own transform (after `base`), with its
    // alpha, and not at all while invisible. The premultiplied result is blended over the target.
    void renderInto(BitmapData& target, const Matrix& base = {}) const;

    // What a draw needs: where to, through which matrix, how opaque, inside which pixels.
    struct DrawState {
        BitmapData* target = nullptr;
        Matrix matrix;
        double alpha = 1;
        PixelBox clip;
        bool smoothing = false;
    };

    // Draws the contents (not the own transform or alpha: those are already in `state`).
    virtual void drawContent(const DrawState& state) const = 0;

protected:
    DisplayObject() = default;

    // The contents' own bounds, in local coordinates, for objects without children.
    virtual Rectangle contentBounds() const { return {}; }

    // Alpha clamped to 0..1, NaN counting as 0.
    static double opacity(double alpha) noexcept { return alpha > 0 ? (alpha < 1 ? alpha : 1.0) : 0.0; }

private:
    friend class DisplayObjectContainer;

    double mX = 0;
    double mY = 0;
    double mScaleX = 1;
    double mScaleY = 1;
    double mAlpha = 1;
    bool mVisible = true;
    DisplayObjectContainer* mParent = nullptr;
};

} // namespace platform
