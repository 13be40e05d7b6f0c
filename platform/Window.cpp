#include "platform/Window.h"

#include "platform/Error.h"
#include "platform/KeyboardEvent.h"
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

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The runtime's key codes: letters and digits are their upper-case character codes.
uint32_t keyCode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 'A');
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(112 + (key - SDLK_F1));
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
        return 0;
    }
}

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
        return (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) ? 3 : 0;
    }
}

// The character a key types on a US layout: enough for the keys the runtime reports.
uint32_t charCode(SDL_Keycode key, bool shift) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(shift ? key - 32 : key);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return 13;
    if (key == SDLK_BACKSPACE) return 8;
    if (key == SDLK_TAB) return 9;
    if (key == SDLK_ESCAPE) return 27;
    if (key == SDLK_DELETE) return 127;
    if (key >= 32 && key < 127) {
        static const char* shifted = ")!@#$%^&*(";
        if (shift && key >= '0' && key <= '9') return static_cast<uint32_t>(shifted[key - '0']);
        return static_cast<uint32_t>(key);
    }
    return 0;
}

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
    if (mWindow) return;
    // Without a runtime folder there is no Wayland session: trying one would only make
    // libwayland print "XDG_RUNTIME_DIR is invalid or not set", which reads like a failure.
    // SDL_VIDEODRIVER, when set, still decides.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    struct stat runtime {};
    if (!runtimeDir || stat(runtimeDir, &runtime) != 0 || !S_ISDIR(runtime.st_mode))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Error(std::string("The video system is not available: ") + SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Zolvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                              SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) throw Error(std::string("No window can be made: ") + SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::string reason = SDL_GetError();
        SDL_DestroyWindow(window);
        throw Error("No OpenGL ES 3 context can be made: " + reason);
    }
    mWindow = window;
    mContext = context;
    mOnScreen = !isOffscreenDriver();
    // The offscreen driver has no refresh to wait for. Where a driver ignores the request (a
    // virtual X server does), frames keep their timer's pace anyway.
    mVsync = mOnScreen && SDL_GL_SetSwapInterval(1) == 0;
    if (!mVsync) SDL_GL_SetSwapInterval(0);
    mRenderer = glText(GL_RENDERER);
    mVendor = glText(GL_VENDOR);
    mVersion = glText(GL_VERSION);
}

void Window::show(const std::string& title, int width, int height, Stage* stage) {
    ensureOpen();
    mStage = stage;
    SDL_SetWindowTitle(mWindow, title.c_str());
    SDL_SetWindowSize(mWindow, width, height);
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
    MainLoop::instance().setInputHooks([this] { pump(); },
                                       [](int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); },
                                       [] {
                                           SDL_Event event{};
                                           event.type = SDL_USEREVENT;
                                           SDL_PushEvent(&event);
                                       });
    // The application starts in the foreground: announced after this call returns.
    MainLoop::instance().post([] {
        if (NativeApplication* application = NativeApplication::lookup()) application->activate();
    });
}

void Window::detach(Stage* stage) {
    if (mStage != stage) return;
    mStage = nullptr;
    MainLoop::instance().setInputHooks(nullptr, nullptr, nullptr);
}

bool Window::desktopSize(int& width, int& height) const {
    SDL_Rect bounds{};
    if (!mOnScreen || SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return false;
    width = bounds.w;
    height = bounds.h;
    return true;
}

int Window::drawableWidth() const {
    int width = 0;
    int height = 0;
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
    return windowWidth > 0 ? static_cast<double>(drawableWidth()) / windowWidth : 1.0;
}

void Window::requestScreenshot(std::string path) {
    mScreenshotPath = std::move(path);
}

void Window::swap() {
    if (!mWindow) return;
    if (!mScreenshotPath.empty()) {
        std::string path = std::move(mScreenshotPath);
        mScreenshotPath.clear();
        int width = drawableWidth();
        int height = drawableHeight();
        std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        auto shot = make<BitmapData>(width, height, false, 0xff000000u);
        uint32_t* out = shot->data();
        // The window's rows run bottom up.
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                uint32_t p = rgba[static_cast<size_t>(height - 1 - row) * width + column];
                out[static_cast<size_t>(row) * width + column] =
                    0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
            }
        }
        PngCodec::encodeFile(*shot, path);
    }
    SDL_GL_SwapWindow(mWindow);
}

void Window::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            MainLoop::instance().quit();
            continue;
        }
        Stage* stage = mStage;
        if (!stage) continue;
        Ref<Stage> hold(stage);
        double scale = contentsScaleFactor();
        const SDL_Keymod mods = SDL_GetModState();
        bool ctrl = mods & KMOD_CTRL;
        bool alt = mods & KMOD_ALT;
        bool shift = mods & KMOD_SHIFT;
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            stage->deliverEvent(make<MouseEvent>(down ? MouseEvent::MOUSE_DOWN : MouseEvent::MOUSE_UP,
                                                 event.button.x * scale, event.button.y * scale, down, ctrl,
                                                 alt, shift));
            break;
        }
        case SDL_MOUSEMOTION:
            stage->deliverEvent(
                make<MouseEvent>(MouseEvent::MOUSE_MOVE, event.motion.x * scale, event.motion.y * scale,
                                 (event.motion.state & SDL_BUTTON_LMASK) != 0, ctrl, alt, shift));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            stage->deliverEvent(make<MouseEvent>(MouseEvent::MOUSE_WHEEL, x * scale, y * scale, false, ctrl,
                                                 alt, shift, event.wheel.y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (Multitouch::inputMode() != Multitouch::TOUCH_POINT) break;
            const char* type = event.type == SDL_FINGERDOWN     ? TouchEvent::TOUCH_BEGIN
                               : event.type == SDL_FINGERMOTION ? TouchEvent::TOUCH_MOVE
                                                                : TouchEvent::TOUCH_END;
            // The first finger down is the primary point until it lifts.
            if (event.type == SDL_FINGERDOWN && !mPrimaryFinger) mPrimaryFinger = event.tfinger.fingerId;
            bool primary = mPrimaryFinger && *mPrimaryFinger == event.tfinger.fingerId;
            if (event.type == SDL_FINGERUP && primary) mPrimaryFinger.reset();
            stage->deliverEvent(make<TouchEvent>(type, static_cast<int>(event.tfinger.fingerId), primary,
                                                 event.tfinger.x * stage->stageWidth(),
                                                 event.tfinger.y * stage->stageHeight(), 1.0, 1.0,
                                                 event.tfinger.pressure));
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
            const uint32_t code = key == SDLK_ESCAPE && mEscapeIsBack ? BACK_KEY : keyCode(key);
            stage->deliverEvent(make<KeyboardEvent>(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP,
                                                    true, true, charCode(key, shift), code, keyLocation(key),
                                                    ctrl, alt, shift));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                stage->setContentsScaleFactor(scale);
                stage->setSize(drawableWidth(), drawableHeight());
                break;
            case SDL_WINDOWEVENT_LEAVE:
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
