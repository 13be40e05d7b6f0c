/*
 * Runs the process's one SDL window and its OpenGL ES 3 context: `ensureOpen` makes them hidden,
 * `show` sizes and places the window and fixes the device's screen size, and the first `present`
 * maps it. `present` copies the caller's framebuffer into the window, scaled to fit and centred
 * with black bars, and writes any requested screenshot before swapping. `show` installs `pump` as
 * the main loop's input hook and `detach` removes it. `pump` turns SDL events into stage events,
 * mapping pointer positions back through `toDevice` into the device's pixels.
 */
#include "platform/Window.h"

#include "platform/Error.h"
#include "platform/KeyboardEvent.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/Multitouch.h"
#include "platform/NativeApplication.h"
#include "platform/PngCodec.h"
#include "platform/Stage.h"
#include "platform/TouchEvent.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// glGetString answers null without a current context or for an unknown name; that becomes an empty
// text.
std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The runtime's key codes: letters and digits are their upper-case character codes.
uint32_t keyCode(SDL_Keycode key) {
    // SDL's letter keycodes are lower-case ASCII, so SDLK_c gives 'C' (67).
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 'A');
    // SDL's digit keycodes already equal their ASCII characters: SDLK_5 gives 53.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
    // F1 to F12 are consecutive in SDL and map onto consecutive codes from 112: F5 gives 116.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(112 + (key - SDLK_F1));
    // Keypad 1 to 9 map from 97; SDL places keypad 0 after keypad 9, outside this range, so the
    // switch gives it 96.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint32_t>(97 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_LALT:
    case SDLK_RALT:
        return 18;
    case SDLK_LGUI:
    case SDLK_RGUI:
        return 15;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    case SDLK_KP_0:
        return 96;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_PLUS:
        return 107;
    case SDLK_KP_MINUS:
        return 109;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    case SDLK_AC_BACK:
        return Window::BACK_KEY;
    case SDLK_SEMICOLON:
        return 186;
    case SDLK_EQUALS:
        return 187;
    case SDLK_COMMA:
        return 188;
    case SDLK_MINUS:
        return 189;
    case SDLK_PERIOD:
        return 190;
    case SDLK_SLASH:
        return 191;
    case SDLK_BACKQUOTE:
        return 192;
    case SDLK_LEFTBRACKET:
        return 219;
    case SDLK_BACKSLASH:
        return 220;
    case SDLK_RIGHTBRACKET:
        return 221;
    case SDLK_QUOTE:
        return 222;
    default:
        // A key not listed reports code 0.
        return 0;
    }
}

// Locations: 1 for the left modifier keys, 2 for the right ones, 3 for the keypad, 0 for
// everything else.
uint32_t keyLocation(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_LCTRL:
    case SDLK_LALT:
    case SDLK_LGUI:
        return 1;
    case SDLK_RSHIFT:
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_RGUI:
        return 2;
    default:
        // In SDL the keypad keys from divide to period form one consecutive run, covering its
        // operators, Enter and digits.
        return (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) ? 3 : 0;
    }
}

// The character a key types on a US layout: enough for the keys the runtime reports.
uint32_t charCode(SDL_Keycode key, bool shift) {
    // Shift lowers a letter's code by 32, giving upper case: 'a' (97) becomes 'A' (65).
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(shift ? key - 32 : key);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return 13;
    if (key == SDLK_BACKSPACE) return 8;
    if (key == SDLK_TAB) return 9;
    if (key == SDLK_ESCAPE) return 27;
    // Delete types 127 although `keyCode` reports it as 46.
    if (key == SDLK_DELETE) return 127;
    // The remaining printable ASCII keycodes are their own characters.
    if (key >= 32 && key < 127) {
        static const char* shifted = ")!@#$%^&*(";
        // A shifted digit indexes the string by its value: shift with '3' gives shifted[3], '#'.
        if (shift && key >= '0' && key <= '9') return static_cast<uint32_t>(shifted[key - '0']);
        return static_cast<uint32_t>(key);
    }
    return 0;
}

// Before video is initialised there is no current driver name, and the answer is false.
bool isOffscreenDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

} // namespace

Window& Window::instance() {
    // Never destroyed: see the class comment.
    static auto* window = new Window;
    return *window;
}

void Window::ensureOpen() {
    // Repeated calls return at once; both handles are stored only together, further down.
    if (mWindow) return;
    // Without a runtime folder there is no Wayland session: trying one would only make
    // libwayland print "XDG_RUNTIME_DIR is invalid or not set", which reads like a failure.
    // SDL_VIDEODRIVER, when set, still decides.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    struct stat runtime {};
    // The hint lists x11 first and the offscreen driver after it.
    if (!runtimeDir || stat(runtimeDir, &runtime) != 0 || !S_ISDIR(runtime.st_mode))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
    // Video is initialised only when not yet done, so an earlier initialisation is kept.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Error(std::string("The video system is not available: ") + SDL_GetError());
    }
    // These attributes take effect for the window and context made next, so they must come first.
    // The window's own framebuffer has no depth or stencil: drawing happens elsewhere and is
    // copied in by `present`.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Made hidden at a provisional size: `show` sets the title and size, `reveal` maps it.
    SDL_Window* window = SDL_CreateWindow("Zolvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                              SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) throw Error(std::string("No window can be made: ") + SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Without a context the window is destroyed and nothing is stored, so a later call tries again
    // from scratch.
    if (!context) {
        std::string reason = SDL_GetError();
        SDL_DestroyWindow(window);
        throw Error("No OpenGL ES 3 context can be made: " + reason);
    }
    mWindow = window;
    mContext = context;
    // The mode is read from the driver SDL actually chose, which may differ from the hint.
    mOnScreen = !isOffscreenDriver();
    // The offscreen driver has no refresh to wait for. Where a driver ignores the request (a
    // virtual X server does), frames keep their timer's pace anyway.
    mVsync = mOnScreen && SDL_GL_SetSwapInterval(1) == 0;
    // Where a swap interval of 1 cannot be had, 0 is set explicitly so that swaps never wait.
    if (!mVsync) SDL_GL_SetSwapInterval(0);
    // SDL_GL_CreateContext made the context current, so these queries have one to answer from.
    mRenderer = glText(GL_RENDERER);
    mVendor = glText(GL_VENDOR);
    mVersion = glText(GL_VERSION);
}

void Window::show(const std::string& title, int width, int height, Stage* stage) {
    // May throw before any state below has changed.
    ensureOpen();
    mStage = stage;
    SDL_SetWindowTitle(mWindow, title.c_str());
    PixelBox usable;
    const bool onDesktop = mOnScreen && usableArea(usable);
    // The window manager has not framed the window yet: its borders count once it has.
    const PixelBox client =
        onDesktop ? place(usable, width, height, Borders()) : PixelBox{0, 0, width, height};
    SDL_SetWindowSize(mWindow, client.width(), client.height());
    if (onDesktop) SDL_SetWindowPosition(mWindow, client.left, client.top);
    mDeviceWidth = mDeviceHeight = 0;
    // With high-DPI the drawable can exceed the client size: 800 x 600 at scale 2 gives a 1600 x
    // 1200 device.
    SDL_GL_GetDrawableSize(mWindow, &mDeviceWidth, &mDeviceHeight);
    // A software driver takes a window's new size for its buffers only at a swap: one now, while
    // nothing is seen, or the first picture would be drawn into buffers of the size the window
    // was made with.
    if (!(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN)) SDL_GL_SwapWindow(mWindow);
    // The next `present` maps the window and counts as the first picture.
    mPresented = false;
    mRevealPending = true;
    // The wait hook blocks until any event arrives or the time runs out, leaving the event queued
    // for `pump`. The wake hook pushes an empty user event, which `pump` drops, only to end such a
    // wait.
    MainLoop::instance().setInputHooks([this] { pump(); },
                                       [](int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); },
                                       [] {
                                           SDL_Event event{};
                                           event.type = SDL_USEREVENT;
                                           SDL_PushEvent(&event);
                                       });
    // The application starts in the foreground: announced after this call returns.
    MainLoop::instance().post([] {
        // Runs later on the main loop; nothing is announced when no application is registered.
        if (NativeApplication* application = NativeApplication::lookup()) application->activate();
    });
}

void Window::reveal() {
    // Cleared first, so the window is revealed once even when the placement check below is
    // skipped.
    mRevealPending = false;
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
    PixelBox usable;
    // Offscreen, or with no usable area, there is nothing to place the frame against.
    if (!mOnScreen || !usableArea(usable)) return;
    // A window manager has framed the window by now and may have moved or resized it: a frame
    // that does not lie wholly on the usable area is put back, centred.
    Borders borders;
    // When the driver cannot tell, the borders stay zero and the frame is the client area.
    SDL_GetWindowBordersSize(mWindow, &borders.top, &borders.left, &borders.bottom, &borders.right);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(mWindow, &x, &y);
    SDL_GetWindowSize(mWindow, &width, &height);
    // The frame in desktop coordinates, as left, top, right, bottom.
    const PixelBox frame{x - borders.left, y - borders.top, x + width + borders.right,
                         y + height + borders.bottom};
    const PixelBox inside = frame.intersection(usable);
    // A frame equal to its overlap with the usable area lies wholly inside it and stays where it
    // is.
    if (inside.left == frame.left && inside.top == frame.top && inside.right == frame.right &&
        inside.bottom == frame.bottom)
        return;
    // Placed again with the window's current size and the real borders.
    const PixelBox client = place(usable, width, height, borders);
    // The size changes only when `place` had to shrink the window.
    if (client.width() != width || client.height() != height)
        SDL_SetWindowSize(mWindow, client.width(), client.height());
    SDL_SetWindowPosition(mWindow, client.left, client.top);
}

void Window::detach(Stage* stage) {
    // A stage that is not the current one detaches nothing.
    if (mStage != stage) return;
    mStage = nullptr;
    // The main loop stops polling, waiting on and waking this window.
    MainLoop::instance().setInputHooks(nullptr, nullptr, nullptr);
}

bool Window::usableArea(PixelBox& area) const {
    if (!mOnScreen) return false;
    // SDL answers a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(mWindow));
    SDL_Rect bounds{};
    // A failed or empty answer returns false and leaves `area` untouched.
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return false;
    // SDL's x, y, width, height become left, top, right, bottom.
    area = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return true;
}

bool Window::desktopSize(int& width, int& height) const {
    PixelBox area;
    if (!usableArea(area)) return false;
    width = area.width();
    height = area.height();
    return true;
}

int Window::drawableWidth() const {
    int width = 0;
    int height = 0;
    // Without a window both sizes are 0.
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, &width, &height);
    return width;
}

int Window::drawableHeight() const {
    int width = 0;
    int height = 0;
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, &width, &height);
    return height;
}

double Window::contentsScaleFactor() const {
    if (!mWindow) return 1.0;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(mWindow, &windowWidth, &windowHeight);
    // Drawable pixels per window coordinate: a 1600 pixel drawable in an 800 wide window gives
    // 2.0; a window of no width gives 1.0.
    return windowWidth > 0 ? static_cast<double>(drawableWidth()) / windowWidth : 1.0;
}

int Window::deviceWidth() const {
    // Zero until `show` has read a size, and the live drawable size is used meanwhile.
    return mDeviceWidth > 0 ? mDeviceWidth : drawableWidth();
}

int Window::deviceHeight() const {
    return mDeviceHeight > 0 ? mDeviceHeight : drawableHeight();
}

PixelBox Window::deviceBox() const {
    // Example: an 800 x 600 device in a 1000 x 600 drawable keeps scale 1 and lies at left 100,
    // top 0.
    return fit(deviceWidth(), deviceHeight(), drawableWidth(), drawableHeight());
}

Point Window::toDevice(double x, double y) const {
    const PixelBox box = deviceBox();
    // With no size on either side, points pass through unchanged.
    if (box.empty()) return {x, y};
    // In the example above drawable x 500 gives device x (500 - 100) * 800 / 800 = 400, and x 50
    // gives -50, off the screen.
    return {(x - box.left) * deviceWidth() / box.width(), (y - box.top) * deviceHeight() / box.height()};
}

PixelBox Window::fit(int width, int height, int areaWidth, int areaHeight) {
    // Any side of zero or less gives an empty box.
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
    const double scale =
        std::min(static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height);
    // The side that decides the scale fills the area exactly; the other is rounded.
    const int fittedWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, areaWidth);
    const int fittedHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, areaHeight);
    // An odd leftover is split by integer division, with the extra pixel on the right or bottom.
    const int left = (areaWidth - fittedWidth) / 2;
    const int top = (areaHeight - fittedHeight) / 2;
    return {left, top, left + fittedWidth, top + fittedHeight};
}

PixelBox Window::place(const PixelBox& usable, int width, int height, const Borders& borders) {
    // The room the client area may fill once the frame's borders are taken off, at least 1 each
    // way.
    const int roomWidth = std::max(1, usable.width() - borders.left - borders.right);
    const int roomHeight = std::max(1, usable.height() - borders.top - borders.bottom);
    // Only the size of the fitted box is used: its position is worked out below.
    const PixelBox client = width > roomWidth || height > roomHeight
                                ? fit(std::max(width, 1), std::max(height, 1), roomWidth, roomHeight)
                                : PixelBox{0, 0, std::max(width, 1), std::max(height, 1)};
    // Example: usable 0,0 to 1920,1040, borders 30 on top and 2 elsewhere, 1920 x 1080 asked for:
    // the room is 1916 x 1008, scale 0.9333 gives 1792 x 1008, placed at 64, 30.
    const int left = usable.left + borders.left + (roomWidth - client.width()) / 2;
    const int top = usable.top + borders.top + (roomHeight - client.height()) / 2;
    return {left, top, left + client.width(), top + client.height()};
}

void Window::requestScreenshot(std::string path) {
    // A later request replaces one not yet written: only the last path gets a file.
    mScreenshotPath = std::move(path);
}

void Window::requestFirstPresentScreenshot(std::string path) {
    // Before the first present a later request replaces an earlier one.
    if (!mPresented) mFirstPresentPath = std::move(path);
}

void Window::writeScreenshot(const std::string& path, unsigned framebuffer, int width, int height) {
    // Negative sizes give an empty buffer and no rows are read.
    std::vector<uint32_t> rgba(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // RGBA rows are whole multiples of 4 bytes, so this alignment packs them with no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // At least 1 x 1, so a zero size still yields an image to encode.
    auto shot = make<BitmapData>(std::max(width, 1), std::max(height, 1), false, 0xff000000u);
    uint32_t* out = shot->data();
    // The window's rows run bottom up, a picture's top down.
    const bool bottomUp = framebuffer == 0;
    for (int row = 0; row < height; ++row) {
        // Framebuffer 0 is the window's own, whose rows are flipped here; others are taken in
        // order.
        const size_t from = static_cast<size_t>(bottomUp ? height - 1 - row : row) * width;
        for (int column = 0; column < width; ++column) {
            uint32_t p = rgba[from + column];
            // On a little-endian host the bytes R, G, B, A read as 0xAABBGGRR; this swaps red and
            // blue and makes alpha full: bytes 10, 20, 30, 40 become 0xff0a141e.
            out[static_cast<size_t>(row) * width + column] =
                0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
        }
    }
    // An encoding failure leaves this function as an exception.
    PngCodec::encodeFile(*shot, path);
}

void Window::present(unsigned framebuffer, int width, int height, int x, int y) {
    if (!mWindow) return;
    // The first present after `show` maps and places the window.
    if (mRevealPending) reveal();
    const int areaWidth = drawableWidth();
    const int areaHeight = drawableHeight();
    const PixelBox screen = deviceBox();
    // The picture's place in the drawable area, rows counted from the top.
    auto across = [&](int device) {
        return screen.left + static_cast<int>(std::lround(static_cast<double>(device) * screen.width() /
                                                          std::max(deviceWidth(), 1)));
    };
    auto down = [&](int device) {
        return screen.top + static_cast<int>(std::lround(static_cast<double>(device) * screen.height() /
                                                         std::max(deviceHeight(), 1)));
    };
    const int left = across(x);
    const int top = down(y);
    const int right = across(x + width);
    const int bottom = down(y + height);
    // Reads from the caller's framebuffer, draws into the window's.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // What the picture leaves uncovered (the bars of a resized window) is black.
    if (mOnScreen && (left > 0 || top > 0 || right < areaWidth || bottom < areaHeight)) {
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
    // The window's rows run bottom up: the copy turns the picture over. A picture shown at its
    // own size is copied pixel for pixel.
    const GLenum filter = right - left == width && bottom - top == height ? GL_NEAREST : GL_LINEAR;
    // Destination y runs from areaHeight - top down to areaHeight - bottom, so the picture's first
    // row lands at the top of the window.
    glBlitFramebuffer(0, 0, width, height, left, areaHeight - top, right, areaHeight - bottom,
                      GL_COLOR_BUFFER_BIT, filter);
    // Without a display, the window is no picture of its own: the one presented is.
    auto shoot = [&](const std::string& path) {
        // On screen the whole drawable, bars included, is read from the window; offscreen only the
        // source picture at its own size.
        if (mOnScreen)
            writeScreenshot(path, 0, areaWidth, areaHeight);
        else
            writeScreenshot(path, framebuffer, width, height);
    };
    if (!mFirstPresentPath.empty()) {
        // The path is cleared before writing, so a failed write is not attempted again.
        const std::string path = std::exchange(mFirstPresentPath, std::string());
        // Whoever presents first is no place to report a failure to: the requester finds no
        // file.
        try {
            shoot(path);
        } catch (const std::exception& error) {
            trace(std::string("Window: the first picture was not written: ") + error.what());
        }
    }
    // Unlike the first picture's, an error here reaches the caller of `present`, before the swap.
    if (!mScreenshotPath.empty()) shoot(std::exchange(mScreenshotPath, std::string()));
    // Set before the swap, so it also counts when the swap itself shows nothing.
    mPresented = true;
    SDL_GL_SwapWindow(mWindow);
}

void Window::pump() {
    SDL_Event event;
    // Drains every queued event on each call.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // Quitting is honoured even with no stage attached.
            MainLoop::instance().quit();
            continue;
        }
        Stage* stage = mStage;
        // With no stage, input is polled and dropped.
        if (!stage) continue;
        Ref<Stage> hold(stage);
        // Mouse positions arrive in window coordinates and are scaled into drawable pixels.
        double scale = contentsScaleFactor();
        // Modifier state now, used for pointer events; key events replace it with their own.
        const SDL_Keymod mods = SDL_GetModState();
        bool ctrl = mods & KMOD_CTRL;
        bool alt = mods & KMOD_ALT;
        bool shift = mods & KMOD_SHIFT;
        switch (event.type) {
        // Pointer positions are in window coordinates: first the drawable area's pixels, then
        // the device's. A press on the black bars lies outside the device's screen and hits
        // nothing there.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Only the left button produces mouse events.
            if (event.button.button != SDL_BUTTON_LEFT) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Example: window point 100, 50 at scale 2 is drawable 200, 100, then mapped into the
            // device.
            const Point at = toDevice(event.button.x * scale, event.button.y * scale);
            stage->deliverEvent(make<MouseEvent>(down ? MouseEvent::MOUSE_DOWN : MouseEvent::MOUSE_UP, at.x,
                                                 at.y, down, ctrl, alt, shift));
            break;
        }
        case SDL_MOUSEMOTION: {
            const Point at = toDevice(event.motion.x * scale, event.motion.y * scale);
            stage->deliverEvent(make<MouseEvent>(MouseEvent::MOUSE_MOVE, at.x, at.y,
                                                 (event.motion.state & SDL_BUTTON_LMASK) != 0, ctrl, alt,
                                                 shift));
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            // The wheel event carries no position here, so the pointer's current place is read
            // instead.
            SDL_GetMouseState(&x, &y);
            const Point at = toDevice(x * scale, y * scale);
            stage->deliverEvent(make<MouseEvent>(MouseEvent::MOUSE_WHEEL, at.x, at.y, false, ctrl, alt, shift,
                                                 event.wheel.y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch events are delivered only in touch-point mode and are dropped otherwise.
            if (Multitouch::inputMode() != Multitouch::TOUCH_POINT) break;
            const char* type = event.type == SDL_FINGERDOWN     ? TouchEvent::TOUCH_BEGIN
                               : event.type == SDL_FINGERMOTION ? TouchEvent::TOUCH_MOVE
                                                                : TouchEvent::TOUCH_END;
            // The first finger down is the primary point until it lifts.
            if (event.type == SDL_FINGERDOWN && !mPrimaryFinger) mPrimaryFinger = event.tfinger.fingerId;
            // Any other finger reports not primary, even after the primary one has lifted.
            bool primary = mPrimaryFinger && *mPrimaryFinger == event.tfinger.fingerId;
            if (event.type == SDL_FINGERUP && primary) mPrimaryFinger.reset();
            // A finger's place is a fraction of the window.
            const Point at = toDevice(event.tfinger.x * drawableWidth(), event.tfinger.y * drawableHeight());
            stage->deliverEvent(make<TouchEvent>(type, static_cast<int>(event.tfinger.fingerId), primary,
                                                 at.x, at.y, 1.0, 1.0, event.tfinger.pressure));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = event.key.keysym.sym;
            bool down = event.type == SDL_KEYDOWN;
            // The modifiers as they were when the key moved, not as they are now.
            ctrl = event.key.keysym.mod & KMOD_CTRL;
            alt = event.key.keysym.mod & KMOD_ALT;
            shift = event.key.keysym.mod & KMOD_SHIFT;
            // Escape changes only its key code to the back key; its character stays 27.
            const uint32_t code = key == SDLK_ESCAPE && mEscapeIsBack ? BACK_KEY : keyCode(key);
            stage->deliverEvent(make<KeyboardEvent>(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP,
                                                    true, true, charCode(key, shift), code, keyLocation(key),
                                                    ctrl, alt, shift));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_LEAVE:
                // The pointer left the window.
                stage->deliverEvent(make<Event>(Event::MOUSE_LEAVE));
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                // Minimising also takes the focus: each switch is announced once.
                if (!mActive) {
                    mActive = true;
                    if (NativeApplication* application = NativeApplication::lookup()) application->activate();
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                // Losing focus and minimising both arrive; only the first change of state
                // announces deactivation.
                if (mActive) {
                    mActive = false;
                    if (NativeApplication* application = NativeApplication::lookup())
                        application->deactivate();
                }
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace platform
