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

namespace {

using platform::EventListener;
using platform::MainLoop;
using platform::make;
using testing::ElementsAre;

// Native input goes through SDL's event queue exactly as the window system's would.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        loop.useVirtualClock();
        stage = make<platform::Stage>(200, 100);
        stage->openWindow("test");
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
        for (const char* type : {"keyDown", "keyUp", "mouseDown", "mouseMove", "mouseUp", "mouseLeave",
                                 "touchBegin", "touchMove", "touchEnd"}) {
            stage->addEventListener(type, EventListener::keyed(this, record));
        }
        application = platform::NativeApplication::lookup();
        for (const char* type : {"activate", "deactivate"}) {
            application->addEventListener(type, EventListener::keyed(this, record));
        }
    }
    void TearDown() override {
        for (const char* type : {"activate", "deactivate"}) {
            application->removeEventListener(type, EventListener::keyed(this, [](platform::Event&) {}));
        }
        stage = nullptr;
        loop.reset();
    }

    static void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }
    static void key(Uint32 type, SDL_Keycode sym, Uint16 mod) {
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

    MainLoop& loop = MainLoop::instance();
    platform::Ref<platform::Stage> stage;
    platform::NativeApplication* application = nullptr;
    std::vector<std::string> log;
};

TEST_F(WindowTest, NativeInputReachesTheStageAsRuntimeEvents) {
    loop.runPending();
    // The application comes to the foreground once, after the window opened.
    EXPECT_THAT(log, ElementsAre("activate"));
    log.clear();

    key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT);
    key(SDL_KEYUP, SDLK_LEFT, KMOD_NONE);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 12;
    press.button.y = 34;
    push(press);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 15;
    move.motion.y = 30;
    move.motion.state = SDL_BUTTON_LMASK;
    push(move);
    window(SDL_WINDOWEVENT_LEAVE);
    // Minimising also takes the focus: one deactivation, then one activation.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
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
    key(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE);
    loop.runPending();
    platform::Window::instance().setEscapeIsBack(true);
    key(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE);
    loop.runPending();
    platform::Window::instance().setEscapeIsBack(false);
    EXPECT_THAT(log,
                ElementsAre("keyUp 107 0 cancelable", "keyUp 109 0 cancelable", "keyUp 16777238 0 cancelable",
                            "keyUp 27 27 cancelable", "keyUp 16777238 27 cancelable"));
}

TEST_F(WindowTest, FingersArriveInTouchPointModeAndTheFirstDownStaysPrimary) {
    loop.runPending();
    log.clear();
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
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 8, 0.75f, 0.5f);
    loop.runPending();
    platform::Multitouch::setInputMode("gesture");
    int w = stage->stageWidth();
    int h = stage->stageHeight();
    auto at = [](double x, double y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    };
    EXPECT_THAT(log, ElementsAre("touchBegin 7 " + at(w * 0.25, h * 0.5) + " primary",
                                 "touchBegin 8 " + at(w * 0.5, h * 0.5),
                                 "touchMove 7 " + at(w * 0.5, h * 0.25) + " primary",
                                 "touchEnd 7 " + at(w * 0.5, h * 0.25) + " primary",
                                 "touchMove 8 " + at(w * 0.75, h * 0.5)));
}

} // namespace
