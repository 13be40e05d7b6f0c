#include "platform/Stage.h"

#include "platform/Error.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

Stage::Stage(int width, int height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {
    for (int i = 0; i < kStage3DCount; ++i)
        mStage3Ds.push_back(make<Stage3D>());
    MainLoop::instance().addFrameClient(this);
}

Stage::~Stage() {
    MainLoop::instance().removeFrameClient(this);
    Window::instance().detach(this);
}

void Stage::setSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == mWidth && height == mHeight) return;
    mWidth = width;
    mHeight = height;
    deliverEvent(make<Event>(Event::RESIZE));
}

int Stage::fullScreenWidth() const {
    SDL_DisplayMode mode{};
    if (Window::instance().isOnScreen() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.w;
    return mWidth;
}

int Stage::fullScreenHeight() const {
    SDL_DisplayMode mode{};
    if (Window::instance().isOnScreen() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.h;
    return mHeight;
}

void Stage::setScaleMode(const std::string& mode) {
    if (mode != "noScale" && mode != "showAll" && mode != "exactFit" && mode != "noBorder") {
        throw ArgumentError("Stage.scaleMode: unknown scale mode \"" + mode + "\"");
    }
    mScaleMode = mode;
}

void Stage::setAlign(const std::string& align) {
    for (char c : align) {
        if (c != 'T' && c != 'B' && c != 'L' && c != 'R') {
            throw ArgumentError("Stage.align: unknown alignment \"" + align + "\"");
        }
    }
    mAlign = align;
}

void Stage::setFrameRate(double value) {
    if (std::isnan(value)) return;
    mFrameRate = std::clamp(value, 0.01, 1000.0);
    MainLoop::instance().rescheduleFrames(this);
}

void Stage::openWindow(const std::string& title) {
    Window& window = Window::instance();
    window.show(title, mWidth, mHeight, this);
    mContentsScaleFactor = window.contentsScaleFactor();
    int width = window.drawableWidth();
    int height = window.drawableHeight();
    if (width > 0 && height > 0) setSize(width, height);
}

void Stage::enterFrame() {
    deliverEvent(make<Event>(Event::ENTER_FRAME));
}

} // namespace platform
