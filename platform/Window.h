#pragma once

#include "platform/PixelBox.h"
#include "platform/Point.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SDL_Window;

namespace platform {

class Stage;

// The one native window and its OpenGL ES 3 context, made on first use and kept for the life
// of the process: every GPU context of the layer draws through it, so a test process pays for
// the driver's start (and its shader compiler) once.
//
// Under the offscreen video driver (SDL_VIDEODRIVER=offscreen) the window is invisible and the
// context is real OpenGL through EGL without any display server. The display is never shut
// down at exit: a sanitizer's leak check would report the driver module that its shutdown
// unloads.
class Window {
public:
    static Window& instance();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the window and the context if needed; raises Error with the driver's reason when
    // either cannot be had.
    void ensureOpen();
    bool isOpen() const noexcept { return mWindow != nullptr; }
    // Whether the window is a real one on a display (not the offscreen driver).
    bool isOnScreen() const noexcept { return mOnScreen; }

    // Shows the window with a title and a client size in pixels, and sends its input, focus
    // and size changes to the stage (which must outlive the window's use or call `detach`).
    // The drawable size it then has is the device's screen for good. The window is mapped
    // only when its first picture is presented, so it never shows an unpainted area, and is
    // then placed on the desktop's usable area, centred.
    void show(const std::string& title, int width, int height, Stage* stage);
    void detach(Stage* stage);
    Stage* stage() const noexcept { return mStage; }

    // The desktop's usable area (without panels) in window coordinates; false without one.
    bool desktopSize(int& width, int& height) const;

    // Size of the drawable area in pixels, and pixels per window coordinate.
    int drawableWidth() const;
    int drawableHeight() const;
    double contentsScaleFactor() const;

    // The device's screen in pixels: the drawable size the window was shown with (before
    // `show`, the drawable size itself). A resized window keeps it: the device's picture is
    // scaled to fit the window, centred, the rest left black, and pointer positions go through
    // the inverse mapping, so a click lands where it is seen.
    int deviceWidth() const;
    int deviceHeight() const;
    // Where the device's screen lies in the drawable area now.
    PixelBox deviceBox() const;
    // The device's point under a point of the drawable area (outside the screen when the
    // point lies on the black bars).
    Point toDevice(double x, double y) const;

    // A picture of `width` x `height` fitted into an area: as large as fits with its aspect
    // kept, centred. Empty when either has no size.
    static PixelBox fit(int width, int height, int areaWidth, int areaHeight);
    // The widths of a window's frame around its client area.
    struct Borders {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    };
    // The client area of a window of `width` x `height` placed on a desktop's usable area: its
    // frame wholly inside and centred; a window too large for it is made smaller, its aspect
    // kept.
    static PixelBox place(const PixelBox& usable, int width, int height, const Borders& borders);

    // Shows a picture of the device's screen and swaps: `width` x `height` pixels of a
    // framebuffer (rows top first) that lie at x, y on the device. The first call maps the
    // window.
    void present(unsigned framebuffer, int width, int height, int x, int y);
    // Writes what the window shows at the next present to a PNG file (the real window path, as
    // a user would see it). Under the offscreen driver, the picture presented.
    void requestScreenshot(std::string path);
    // The same for the first present of all, made after `show`; ignored once it happened.
    void requestFirstPresentScreenshot(std::string path);
    // Whether a picture was presented since `show`.
    bool hasPresented() const noexcept { return mPresented; }
    // Whether presenting waits for the display's refresh (never under the offscreen driver or
    // a virtual X server).
    bool hasVsync() const noexcept { return mVsync; }

    // Polls native events and hands them to the stage; the main loop's input hook.
    void pump();

    // The key code of a phone's back key.
    static constexpr uint32_t BACK_KEY = 16777238;
    // Whether Escape reports the back key's code (a program that stands for a phone).
    bool escapeIsBack() const noexcept { return mEscapeIsBack; }
    void setEscapeIsBack(bool value) noexcept { mEscapeIsBack = value; }

    // Renderer, vendor and version texts of the driver.
    const std::string& renderer() const noexcept { return mRenderer; }
    const std::string& vendor() const noexcept { return mVendor; }
    const std::string& version() const noexcept { return mVersion; }

private:
    Window() = default;

    void reveal();
    bool usableArea(PixelBox& area) const;
    void writeScreenshot(const std::string& path, unsigned framebuffer, int width, int height);

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mOnScreen = false;
    bool mVsync = false;
    bool mActive = true;
    bool mEscapeIsBack = false;
    std::optional<int64_t> mPrimaryFinger;
    Stage* mStage = nullptr;
    int mDeviceWidth = 0;
    int mDeviceHeight = 0;
    bool mRevealPending = false;
    bool mPresented = false;
    std::string mScreenshotPath;
    std::string mFirstPresentPath;
    std::string mRenderer;
    std::string mVendor;
    std::string mVersion;
};

} // namespace platform
