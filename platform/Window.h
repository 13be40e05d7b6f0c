#pragma once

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
    void show(const std::string& title, int width, int height, Stage* stage);
    void detach(Stage* stage);
    Stage* stage() const noexcept { return mStage; }

    // The desktop's usable area (without panels) in window coordinates; false without one.
    bool desktopSize(int& width, int& height) const;

    // Size of the drawable area in pixels, and pixels per window coordinate.
    int drawableWidth() const;
    int drawableHeight() const;
    double contentsScaleFactor() const;

    // Shows what was drawn into the default framebuffer.
    void swap();
    // Writes what the window shows at the next swap to a PNG file (the real window path, as a
    // user would see it).
    void requestScreenshot(std::string path);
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

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mOnScreen = false;
    bool mVsync = false;
    bool mActive = true;
    bool mEscapeIsBack = false;
    std::optional<int64_t> mPrimaryFinger;
    Stage* mStage = nullptr;
    std::string mScreenshotPath;
    std::string mRenderer;
    std::string mVendor;
    std::string mVersion;
};

} // namespace platform
