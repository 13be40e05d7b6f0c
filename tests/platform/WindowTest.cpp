/*
 * Drives the platform window through SDL's own event queue and checks what the stage and the
 * application report, along with the pure geometry helpers Window::fit and Window::place. The
 * fixture opens a 200 × 100 stage on a virtual clock and records each keyboard, mouse, touch and
 * activation event it listens for as one text line, whose fields depend on the event's type. Each
 * test pushes synthetic SDL events, lets MainLoop::runPending deliver them, and compares the log
 * with the expected lines. runPending must run once first, to flush the activation that opening
 * the window queued. Shared settings a test changes are set back before it ends.
 */
#include "platform/Window.h"
#include "platform/EventListener.h"
#include "platform/KeyboardEvent.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/Multitouch.h"
#include "platform/NativeApplication.h"
#include "platform/Stage.h"
#include "platform/TouchEvent.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::EventListener;
using platform::MainLoop;
using platform::make;
using testing::ElementsAre;

// Side by side, so that a failure shows both boxes whole.
std::string sides(const platform::PixelBox& box) {
    // Prints left, top, right and bottom separated by spaces, so the box {253, 0, 647, 700}
    // compares as "253 0 647 700".
    return std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.right) + " " +
           std::to_string(box.bottom);
}

// Native input goes through SDL's event queue exactly as the window system's would.
class WindowTest : public testing::Test {
protected:
    // The listeners are added after openWindow yet still see its activation, because that
    // activation arrives only through the first runPending of each test.
    void SetUp() override {
        loop.useVirtualClock();
        stage = make<platform::Stage>(200, 100);
        stage->openWindow("test");
        // Builds one line per event: the type, then the key code, char code and flags for keys,
        // the stage point and held button for mouse events, and the id, point and primary flag for
        // touches. Points are truncated to int so that expectations can be written as whole
        // numbers.
        auto record = [this](platform::Event& event) {
            std::string line = event.type();
            if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&event)) {
                line += " " + std::to_string(key->keyCode()) + " " + std::to_string(key->charCode()) +
                        (key->shiftKey() ? " shift" : "") + (key->cancelable() ? " cancelable" : "");
            }
            if (auto* mouse = dynamic_cast<platform::MouseEvent*>(&event)) {
                line += " " + std::to_string(static_cast<int>(mouse->stageX())) + "," +
                        std::to_string(static_cast<int>(mouse->stageY())) +
                        (mouse->buttonDown() ? " down" : "");
            }
            if (auto* touch = dynamic_cast<platform::TouchEvent*>(&event)) {
                line += " " + std::to_string(touch->touchPointID()) + " " +
                        std::to_string(static_cast<int>(touch->stageX())) + "," +
                        std::to_string(static_cast<int>(touch->stageY())) +
                        (touch->isPrimaryTouchPoint() ? " primary" : "");
            }
            log.push_back(line);
        };
        // Every stage listener shares the key this and the same recorder, so the log keeps the
        // order in which the stage dispatched events.
        for (const char* type : {"keyDown", "keyUp", "mouseDown", "mouseMove", "mouseUp", "mouseLeave",
                                 "touchBegin", "touchMove", "touchEnd"}) {
            stage->addEventListener(type, EventListener::keyed(this, record));
        }
        // The application is looked up, not created, and the fixture keeps only a raw pointer to
        // it.
        application = platform::NativeApplication::lookup();
        for (const char* type : {"activate", "deactivate"}) {
            application->addEventListener(type, EventListener::keyed(this, record));
        }
    }
    // The application is not released with the fixture, so its listeners, which capture this
    // fixture's log, are removed here under the same key used in SetUp; the body passed here is
    // empty.
    void TearDown() override {
        for (const char* type : {"activate", "deactivate"}) {
            application->removeEventListener(type, EventListener::keyed(this, [](platform::Event&) {}));
        }
        stage = nullptr;
        loop.reset();
    }

    // Stamps the event with the current SDL tick count and queues it; SDL_PushEvent copies the
    // event, so the by-value argument may go out of scope.
    static void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }
    static void key(Uint32 type, SDL_Keycode sym, Uint16 mod) {
        // Zero-initialised, as in each helper below, so every field not set here reads as zero.
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        push(event);
    }
    static void window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        push(event);
    }
    // The left button going down or up at a window pixel.
    static void button(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }
    // buttons is the SDL mask of buttons held during the move; SDL_BUTTON_LMASK makes the recorder
    // append "down", and 0 leaves it off.
    static void motion(int x, int y, Uint32 buttons) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = buttons;
        push(event);
    }

    // The process-wide loop, shared by every test in this suite.
    MainLoop& loop = MainLoop::instance();
    platform::Ref<platform::Stage> stage;
    platform::NativeApplication* application = nullptr;
    // One line per delivered event, in delivery order; tests clear it after the opening
    // activation.
    std::vector<std::string> log;
};

TEST_F(WindowTest, NativeInputReachesTheStageAsRuntimeEvents) {
    // Delivers the activation that was queued when SetUp opened the window.
    loop.runPending();
    // The application comes to the foreground once, after the window opened.
    EXPECT_THAT(log, ElementsAre("activate"));
    log.clear();

    key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT);
    key(SDL_KEYUP, SDLK_LEFT, KMOD_NONE);
    // The window and the stage are both still 200 × 100, so window pixel (12, 34) maps to stage
    // point 12,34 with no scaling.
    button(SDL_MOUSEBUTTONDOWN, 12, 34);
    motion(15, 30, SDL_BUTTON_LMASK);
    window(SDL_WINDOWEVENT_LEAVE);
    // Minimising also takes the focus: one deactivation, then one activation.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    // Minimise and restore add no lines of their own; only the focus events become deactivate and
    // activate.
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // All nine events are queued before this single runPending, which delivers them in the order
    // they were pushed.
    loop.runPending();
    EXPECT_THAT(log,
                ElementsAre("keyDown 65 65 shift cancelable", "keyUp 37 0 cancelable", "mouseDown 12,34 down",
                            "mouseMove 15,30 down", "mouseLeave", "deactivate", "activate"));
}

TEST_F(WindowTest, KeypadSignsAndTheBackKeyHaveTheRuntimesCodes) {
    loop.runPending();
    log.clear();
    key(SDL_KEYUP, SDLK_KP_PLUS, KMOD_NONE);
    key(SDL_KEYUP, SDLK_KP_MINUS, KMOD_NONE);
    key(SDL_KEYUP, SDLK_AC_BACK, KMOD_NONE);
    // Escape is sent twice. Before setEscapeIsBack it keeps its own key code and char code, 27.
    // After it, escape reports the same code as the back key but still carries char code 27.
    key(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE);
    loop.runPending();
    platform::Window::instance().setEscapeIsBack(true);
    key(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE);
    loop.runPending();
    // Window::instance() is shared by all tests, so the setting is turned off again here.
    platform::Window::instance().setEscapeIsBack(false);
    EXPECT_THAT(log,
                ElementsAre("keyUp 107 0 cancelable", "keyUp 109 0 cancelable", "keyUp 16777238 0 cancelable",
                            "keyUp 27 27 cancelable", "keyUp 16777238 27 cancelable"));
}

TEST_F(WindowTest, FingersArriveInTouchPointModeAndTheFirstDownStaysPrimary) {
    loop.runPending();
    log.clear();
    // Finger positions are fractions of the window from 0 to 1, and the expectations scale them by
    // the stage size.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        event.tfinger.pressure = 1;
        push(event);
    };
    // Not in touch-point mode: fingers are not reported.
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    loop.runPending();
    EXPECT_TRUE(log.empty());

    platform::Multitouch::setInputMode("touchPoint");
    // Finger 7 goes down first and stays primary through its move and lift. Finger 8 never becomes
    // primary, not even after 7 lifts.
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 8, 0.75f, 0.5f);
    loop.runPending();
    // The input mode is static, so it is set back to gesture once this test's events have been
    // delivered.
    platform::Multitouch::setInputMode("gesture");
    // On the 200 × 100 stage, (0.25, 0.5) becomes 50,50; the size is read back rather than written
    // into the expectations.
    int w = stage->stageWidth();
    int h = stage->stageHeight();
    // Truncates as the recorder does, so fractional stage points compare equal.
    auto at = [](double x, double y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    };
    EXPECT_THAT(log, ElementsAre("touchBegin 7 " + at(w * 0.25, h * 0.5) + " primary",
                                 "touchBegin 8 " + at(w * 0.5, h * 0.5),
                                 "touchMove 7 " + at(w * 0.5, h * 0.25) + " primary",
                                 "touchEnd 7 " + at(w * 0.5, h * 0.25) + " primary",
                                 "touchMove 8 " + at(w * 0.75, h * 0.5)));
}

TEST(WindowFit, TheDevicesPictureKeepsItsAspectCentredInTheArea) {
    struct Case {
        const char* name;
        int width, height, areaWidth, areaHeight;
        platform::PixelBox box;
    };
    // Boxes are left, top, right, bottom, with right = left + width. In the taller case, 519
    // scaled to 400 gives a height of 922 × 400 / 519 ≈ 710.6, rounded to 711. The 289 spare rows
    // split with 144 on top, so the box runs from 144 to 855. A sliver's 0.1-pixel height is kept
    // as 1 pixel, placed at 499.
    const Case cases[] = {
        {"the same size", 519, 922, 519, 922, {0, 0, 519, 922}},
        {"wider: bars left and right", 519, 922, 900, 700, {253, 0, 647, 700}},
        {"taller: bars above and below", 519, 922, 400, 1000, {0, 144, 400, 855}},
        {"twice the size", 320, 480, 640, 960, {0, 0, 640, 960}},
        {"an odd margin rounds to the left", 100, 100, 103, 100, {1, 0, 101, 100}},
        {"a sliver keeps a pixel", 1000, 10, 10, 1000, {0, 499, 10, 500}},
        {"no area", 519, 922, 0, 700, {0, 0, 0, 0}},
        {"no picture", 0, 922, 900, 700, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sides(platform::Window::fit(c.width, c.height, c.areaWidth, c.areaHeight)), sides(c.box));
    }
}

TEST(WindowPlace, TheFrameLiesWhollyOnTheUsableAreaCentred) {
    using Borders = platform::Window::Borders;
    struct Case {
        const char* name;
        platform::PixelBox usable;
        int width, height;
        Borders borders;
        platform::PixelBox client;
    };
    // With borders 30, 2, 2, 2, the frame is 523 × 954. Centred in 1280 × 1024, it starts at
    // 378.5, floored to 378, and at 35, which puts the client at 380, 65. When too tall, 1024
    // minus the 30 leaves 994 rows, so 519 × 1000 shrinks to 516 × 994, centred at 382. When too
    // wide, 1000 × 500 in 800 × 600 scales by 0.8 to 800 × 400, placed 100 from the top.
    const Case cases[] = {
        {"centred without a frame", {0, 0, 1280, 1024}, 519, 922, {}, {380, 51, 899, 973}},
        {"a panel above moves the middle down", {0, 30, 1280, 1024}, 519, 922, {}, {380, 66, 899, 988}},
        {"a second display to the right", {1280, 0, 2560, 1024}, 519, 922, {}, {1660, 51, 2179, 973}},
        {"the title bar counts", {0, 0, 1280, 1024}, 519, 922, {30, 2, 2, 2}, {380, 65, 899, 987}},
        {"too tall for the frame: smaller, same shape",
         {0, 0, 1280, 1024},
         519,
         1000,
         {30, 0, 0, 0},
         {382, 30, 898, 1024}},
        {"too wide", {0, 0, 800, 600}, 1000, 500, {}, {0, 100, 800, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sides(platform::Window::place(c.usable, c.width, c.height, c.borders)), sides(c.client));
    }
}

// A resized window scales the device's picture; the device keeps its size and the pointer
// reaches the point of the device seen under it.
TEST_F(WindowTest, AResizedWindowKeepsTheDeviceAndMapsThePointerOntoIt) {
    loop.runPending();
    log.clear();
    std::vector<std::string> resizes;
    // Collects resize events on the stage; resizing the native window must dispatch none, since
    // the device keeps its 200 × 100.
    stage->addEventListener("resize", EventListener::keyed(&resizes, [&resizes](platform::Event& event) {
                                resizes.push_back(event.type());
                            }));
    // The window SetUp opened is taken as SDL's current GL window, and it is asserted to exist
    // before it is resized.
    SDL_Window* native = SDL_GL_GetCurrentWindow();
    ASSERT_NE(native, nullptr);
    // Twice as wide: the picture keeps its 200 x 100 in the middle, 100 pixels of bar each side.
    SDL_SetWindowSize(native, 400, 100);
    loop.runPending();
    const platform::Window& window = platform::Window::instance();
    // Asserted rather than expected: if the drawable did not grow, the pointer mapping below would
    // test nothing.
    ASSERT_EQ(window.drawableWidth(), 400);
    EXPECT_EQ(window.deviceWidth(), 200);
    EXPECT_EQ(window.deviceHeight(), 100);
    EXPECT_EQ(stage->stageWidth(), 200);
    EXPECT_EQ(stage->stageHeight(), 100);
    EXPECT_EQ(stage->fullScreenWidth(), 200);
    EXPECT_EQ(stage->fullScreenHeight(), 100);

    // 150 minus the 100-pixel left bar gives device x 50.
    button(SDL_MOUSEBUTTONDOWN, 150, 30);
    // On the left bar: left of the device's screen.
    motion(40, 30, 0);
    loop.runPending();
    // Half the height: the picture is 100 x 50, 150 pixels in.
    SDL_SetWindowSize(native, 400, 50);
    loop.runPending();
    // At half scale, (175 − 150) / 0.5 = 50 and 40 / 0.5 = 80; this is a button-up event, so no
    // "down" is appended.
    button(SDL_MOUSEBUTTONUP, 175, 40);
    loop.runPending();
    EXPECT_THAT(log, ElementsAre("mouseDown 50,30 down", "mouseMove -60,30", "mouseUp 50,80"));
    EXPECT_TRUE(resizes.empty());
    EXPECT_EQ(stage->stageWidth(), 200);
    EXPECT_EQ(stage->fullScreenHeight(), 100);
}

} // namespace
