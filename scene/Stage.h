#pragma once

#include <cstdint>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Point.h"
#include "platform/Vector3D.h"
#include "scene/DisplayObjectContainer.h"
#include "scene/EnterFrameEvent.h"

namespace engine {

// The root of the scene tree. It fixes the logical coordinate system (its size in points),
// carries the background colour, delivers the per-frame "enterFrame" event to the nodes
// registered with it and defines the camera of the 3D projection. It cannot be moved, scaled,
// rotated, skewed, sized or filtered: those setters raise IllegalOperationError.
class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height, std::uint32_t color = 0);
    ~Stage() override;

    // Also lets go of the last frame's event target.
    void dispose() override;

    // Every point inside the stage area, edges included, hits at least the stage; points outside
    // hit nothing.
    DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;

    void setWidth(double value) override;
    void setHeight(double value) override;
    void setX(double value) override;
    void setY(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setSkewX(double value) override;
    void setSkewY(double value) override;
    void setRotation(double value) override;
    void setFilter(Ref<FragmentFilter> value) override;

    // Sends one "enterFrame" event, carrying the seconds since the last frame, to the registered
    // nodes in registration order. Nodes registered meanwhile get it from the next frame on.
    virtual void advanceTime(double passedTime);

    // The camera position in `space` (none: the stage's own coordinates).
    platform::Vector3D getCameraPosition(DisplayObject* space = nullptr);
    virtual platform::Vector3D& getCameraPosition(DisplayObject* space, platform::Vector3D& result);

    // Draws the stage through the current engine's context and copies the back buffer into
    // `destination` (none: a new bitmap of the back buffer's pixel size, opaque white before the
    // copy). Transparent: cleared to transparent black first, else to the stage colour.
    Ref<platform::BitmapData> drawToBitmapData(Ref<platform::BitmapData> destination = nullptr,
                                               bool transparent = true);

    // The enter-frame list holds a node once per registration.
    virtual void addEnterFrameListener(DisplayObject* listener);
    virtual void removeEnterFrameListener(DisplayObject* listener);

    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value) noexcept { mColor = value; }
    int stageWidth() const noexcept { return mWidth; }
    void setStageWidth(int value) noexcept { mWidth = value; }
    int stageHeight() const noexcept { return mHeight; }
    void setStageHeight(int value) noexcept { mHeight = value; }
    // Field of view of the 3D camera across the stage width, in radians; the focal length is the
    // same setting as a distance.
    double fieldOfView() const noexcept { return mFieldOfView; }
    void setFieldOfView(double value) noexcept { mFieldOfView = value; }
    double focalLength() const;
    void setFocalLength(double value);
    // The stage's own point (changing it moves the camera): the camera's shift from the centre.
    platform::Point& projectionOffset() noexcept { return mProjectionOffset; }
    void setProjectionOffset(const platform::Point& value) noexcept {
        mProjectionOffset.setTo(value.x, value.y);
    }
    // The same vector object on every read, refreshed.
    const platform::Vector3D& cameraPosition();

protected:
    // For "enterFrame" on the stage itself: the registered nodes instead of a walk of the tree.
    void getChildEventListeners(DisplayObject* object, const std::string& eventType,
                                std::vector<Ref<DisplayObject>>& listeners) override;

private:
    int mWidth;
    int mHeight;
    std::uint32_t mColor;
    double mFieldOfView = 1.0;
    platform::Point mProjectionOffset;
    platform::Vector3D mCameraPosition;
    Ref<EnterFrameEvent> mEnterFrameEvent;
    std::vector<Ref<DisplayObject>> mEnterFrameListeners;
};

} // namespace engine
