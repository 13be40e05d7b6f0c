#pragma once

#include "platform/BitmapData.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/Event.h"
#include "platform/MainLoop.h"
#include "platform/Stage3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The native stage: the window's content area in pixels. It announces "enterFrame" at its
// frame rate (through the main loop, so a virtual clock drives it in tests), "resize" when the
// size changes, and the window's input: "mouseDown", "mouseMove", "mouseUp", "mouseWheel" in
// stage pixels, "touchBegin", "touchMove", "touchEnd" (in "touchPoint" input mode), "keyDown"
// and "keyUp" (cancelable), and "mouseLeave". Every event is delivered the runtime's way:
// an error thrown by a listener is logged and the others still run.
//
// A stage lives without a window (tests make as many as they like); `openWindow` shows it in
// the native window.
//
// The stage is also the root of the native display list, which the runtime shows above the GPU
// picture: while it has content, it is drawn into a stage-sized bitmap that every context of
// the stage's GPU layers composites over its back buffer when it presents. The bitmap is drawn
// again after each frame's listeners only when the list looks different (its objects, their
// placement, alpha, visibility or text) or after `invalidateOverlay`. A stage larger than a
// bitmap can be shows no native list; a line says so each time the list changes.
class Stage : public DisplayObjectContainer, public MainLoop::FrameClient {
public:
    static constexpr int kStage3DCount = 4;

    explicit Stage(int width = 640, int height = 480);
    ~Stage() override;

    int stageWidth() const noexcept { return mWidth; }
    int stageHeight() const noexcept { return mHeight; }
    // Changes the size and announces "resize".
    void setSize(int width, int height);
    // The whole screen's size in pixels: the device's screen of the window while the stage is
    // shown in it (its drawable size when shown, kept when it is resized: Window), else the
    // stage's own size.
    int fullScreenWidth() const;
    int fullScreenHeight() const;
    // Pixels per point of the display (2 on a high-density display).
    double contentsScaleFactor() const noexcept { return mContentsScaleFactor; }
    void setContentsScaleFactor(double value) noexcept { mContentsScaleFactor = value; }

    uint32_t color() const noexcept { return mColor; }
    void setColor(uint32_t value) noexcept { mColor = value & 0xffffff; }
    // "noScale", "showAll", "exactFit", "noBorder"; another value raises ArgumentError.
    const std::string& scaleMode() const noexcept { return mScaleMode; }
    void setScaleMode(const std::string& mode);
    // Any combination of "T", "B", "L", "R", or "" (centred); another value raises ArgumentError.
    const std::string& align() const noexcept { return mAlign; }
    void setAlign(const std::string& align);

    // Frames per second, 0.01 to 1000 (outside that, clamped); 60 by default.
    double frameRate() const noexcept { return mFrameRate; }
    void setFrameRate(double value);

    const std::vector<Ref<Stage3D>>& stage3Ds() const noexcept { return mStage3Ds; }

    // Shows the stage in the native window with its size, and takes the size of the device's
    // screen the window then stands for (see Window).
    void openWindow(const std::string& title);

    // Redraws the native display list at the end of the next frame (for changes the stage cannot
    // see, such as a shape's new drawing), or now with `updateOverlay`.
    void invalidateOverlay() noexcept { mOverlayValid = false; }
    void updateOverlay();
    // The bitmap last drawn, or null while the list is empty.
    const Ref<BitmapData>& overlayBitmap() const noexcept { return mOverlay; }
    // Counts the drawings of the overlay.
    uint64_t overlayVersion() const noexcept { return mOverlayVersion; }

    // MainLoop::FrameClient.
    double frameInterval() const override { return 1000.0 / mFrameRate; }
    void enterFrame() override;

private:
    // Draws the list into the overlay bitmap; a picture that cannot be drawn (a stage larger
    // than a bitmap can be) leaves none, with a logged line.
    void drawOverlay();

    int mWidth;
    int mHeight;
    double mContentsScaleFactor = 1.0;
    uint32_t mColor = 0xffffff;
    std::string mScaleMode = "showAll";
    std::string mAlign;
    double mFrameRate = 60.0;
    std::vector<Ref<Stage3D>> mStage3Ds;
    Ref<BitmapData> mOverlay;
    bool mOverlayValid = false;
    uint64_t mOverlayVersion = 0;
    std::vector<double> mOverlaySignature;
    std::vector<double> mSignatureScratch;
    Ref<Event> mEnterFrameEvent;
};

} // namespace platform
