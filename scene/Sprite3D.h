#pragma once

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "scene/DisplayObjectContainer.h"

namespace engine {

class Event;

// A container whose children live in 3D space: besides the 2D transformation it has a depth,
// a depth pivot, a depth scale and rotations about the x and y axes. It is drawn through the
// render support's 3D matrix stack and hit-tested by casting a ray from the stage's camera
// onto its plane. While its depth, depth pivot and x/y rotations all stay within 1e-5 of zero
// it is flat and behaves exactly like a 2D container.
//
// Every descendant, at any depth, is marked 3D so that coordinate conversions take the 3D
// path; the mark stops at nested 3D sprites, which are 3D by themselves. Skewing is not
// supported.
class Sprite3D : public DisplayObjectContainer {
public:
    Sprite3D();
    ~Sprite3D() override;

    void render(RenderSupport& support, double parentAlpha) override;
    // Off a stage a sprite that is not flat has no camera to cast from and hits nothing.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;

    // The 2D matrix is the full transformation while flat, the identity otherwise; the 3D one
    // is always the full transformation. Both are rebuilt on read after a change.
    const platform::Matrix& transformationMatrix() override;
    // Takes position, scale, skew and rotation from the matrix, then resets the x/y rotations,
    // depth and depth pivot (not the depth scale).
    void setTransformationMatrix(const platform::Matrix& matrix) override;
    const platform::Matrix3D& transformationMatrix3D() override;

    void setX(double value) override;
    void setY(double value) override;
    void setPivotX(double value) override;
    void setPivotY(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setRotation(double value) override;
    // Both raise Error "3D objects do not support skewing"; nothing changes.
    void setSkewX(double value) override;
    void setSkewY(double value) override;
    void alignPivot(std::string_view hAlign = "center", std::string_view vAlign = "center") override;

    double z() const noexcept { return mZ; }
    void setZ(double value);
    double pivotZ() const noexcept { return mPivotZ; }
    void setPivotZ(double value);
    double scaleZ() const noexcept { return mScaleZ; }
    void setScaleZ(double value);
    // Stored in [-π, π].
    double rotationX() const noexcept { return mRotationX; }
    void setRotationX(double value);
    double rotationY() const noexcept { return mRotationY; }
    void setRotationY(double value);
    double rotationZ() const noexcept { return rotation(); }
    void setRotationZ(double value) { setRotation(value); }

    // The numeric properties by name, for tweens: those of every display object and the 3D ones.
    static const platform::PropertyTable& classProperties();
    const platform::PropertyTable& properties() const override { return classProperties(); }

private:
    void onAddedChild(Event* event);
    void onRemovedChild(Event* event);
    static void recursivelySetIs3D(DisplayObject* object, bool value);
    void updateMatrices();
    bool is2D() const noexcept;

    double mRotationX = 0;
    double mRotationY = 0;
    double mScaleZ = 1;
    double mPivotZ = 0;
    double mZ = 0;
    platform::Matrix mTransformationMatrix;
    platform::Matrix3D mTransformationMatrix3D;
    bool mTransformationChanged = false;
};

} // namespace engine
