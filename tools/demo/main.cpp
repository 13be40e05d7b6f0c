// The framework demo: quads animated by tweens on the engine's juggler and a quad that follows
// a drag, all drawn by the engine. Until the game exists, this is what ./run.sh shows.
//
//   zolvane-demo [--headless] [--frames N] [--screenshot FILE]
//
// --headless draws without a display (the offscreen video driver, virtual clock); --frames
// stops after N frames; --screenshot writes the last frame to a PNG file (headless, the back
// buffer; in a window, what the window shows).
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/PngCodec.h"
#include "platform/Stage.h"
#include "platform/Window.h"
#include "render/Engine.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Juggler.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/Transitions.h"
#include "scene/Tween.h"
#include "tests/support/TestAtlas.h"

#include <cstdlib>
#include <iostream>
#include <numbers>
#include <string>

namespace {

using platform::make;
using platform::Ref;

struct Options {
    bool headless = false;
    int frames = -1;
    std::string screenshot;
};

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr double kPi = std::numbers::pi;

// The root object the engine creates: a row of turning atlas images, a row of pulsing tiles,
// spinning squares, a fading band and a handle to drag around.
class DemoRoot : public engine::Sprite {
public:
    DemoRoot() {
        engine::Juggler* juggler = engine::Engine::currentJuggler();

        auto band = make<engine::Quad>(kWidth * 0.8, 60, 0x457b9d);
        band->setX(kWidth * 0.1);
        band->setY(kHeight * 0.72);
        band->setVertexColor(2, 0x1d3557);
        band->setVertexColor(3, 0x1d3557);
        addChild(band);
        auto fade = make<engine::Tween>(band, 1.5, engine::Transitions::EASE_IN_OUT);
        fade->fadeTo(0.3);
        fade->setRepeatCount(0);
        fade->setReverse(true);
        juggler->add(fade.get());

        for (int i = 0; i < 6; ++i) {
            auto tile = make<engine::Quad>(50, 50, 0xe63946 + static_cast<std::uint32_t>(i) * 0x001a00);
            tile->alignPivot();
            tile->setX(kWidth * (0.14 + 0.144 * i));
            tile->setY(kHeight * 0.2);
            addChild(tile);
            auto bounce = make<engine::Tween>(tile, 0.8 + 0.1 * i, engine::Transitions::EASE_IN_OUT);
            bounce->moveTo(tile->x(), kHeight * 0.45);
            bounce->setRepeatCount(0);
            bounce->setReverse(true);
            juggler->add(bounce.get());
        }

        for (int i = 0; i < 4; ++i) {
            auto square = make<engine::Quad>(36, 36, 0xf1faee);
            square->alignPivot();
            square->setX(kWidth * (0.2 + 0.2 * i));
            square->setY(kHeight * 0.6);
            square->setBlendMode(i % 2 ? "add" : "normal");
            square->setAlpha(0.85);
            addChild(square);
            auto spin = make<engine::Tween>(square, 2.0 + i * 0.5);
            spin->animate("rotation", kPi);
            spin->setRepeatCount(0);
            juggler->add(spin.get());
        }

        // Images of the tests' small atlas: a plain, a rotated, a trimmed and a tinted region.
        const testing_support::TestAtlas art = testing_support::TestAtlas::make();
        mAtlas = make<engine::TextureAtlas>(engine::Texture::fromBitmapData(art.bitmap, true), art.xml);
        const char* regions[] = {"plain", "rotated", "trimmed", "plain"};
        for (int i = 0; i < 4; ++i) {
            auto image = make<engine::Image>(mAtlas->getTexture(regions[i]));
            image->alignPivot();
            image->setScaleX(1.5);
            image->setScaleY(1.5);
            image->setX(kWidth * (0.2 + 0.2 * i));
            image->setY(kHeight * 0.07);
            if (i == 3) image->setColor(0xff8040);
            addChild(image);
            auto turn = make<engine::Tween>(image, 3.0 + i);
            turn->animate("rotation", i % 2 ? -kPi : kPi);
            turn->setRepeatCount(0);
            juggler->add(turn.get());
        }

        mHandle = make<engine::Quad>(64, 64, 0xffb703);
        mHandle->alignPivot();
        mHandle->setX(kWidth * 0.5);
        mHandle->setY(kHeight * 0.9);
        mHandle->setUseHandCursor(true);
        addChild(mHandle);
        mHandle->addEventListener("touch", engine::Listener::bind<&DemoRoot::onHandleTouch>(this));
    }

private:
    void onHandleTouch(engine::TouchEvent* event) {
        engine::Touch* touch = event->getTouch(mHandle.get(), "moved");
        if (!touch) return;
        platform::Point movement = touch->getMovement(this);
        mHandle->setX(mHandle->x() + movement.x);
        mHandle->setY(mHandle->y() + movement.y);
    }

    Ref<engine::Quad> mHandle;
    Ref<engine::TextureAtlas> mAtlas;
};

// Counts frames after the engine has drawn them, takes the screenshot and ends the run.
class Run : public platform::Object {
public:
    Run(Options options, Ref<platform::Stage> stage, Ref<engine::Engine> engine)
        : mOptions(std::move(options)), mStage(std::move(stage)), mEngine(std::move(engine)) {
        mStage->addEventListener(platform::Event::ENTER_FRAME,
                                 platform::EventListener::bind<&Run::onFrame>(this), 0, true);
        mEngine->addEventListener("fatalError", engine::Listener::bind<&Run::onFatalError>(this));
    }

    int exitCode() const { return mExitCode; }

private:
    void onFatalError() {
        mExitCode = 1;
        platform::MainLoop::instance().quit();
    }

    void onFrame() {
        if (!mEngine->contextValid()) return;
        ++mFrame;
        bool last = mOptions.frames >= 0 && mFrame >= mOptions.frames;
        if (!last) return;
        if (!mOptions.screenshot.empty()) {
            if (mOptions.headless || !platform::Window::instance().isOnScreen()) {
                Ref<platform::BitmapData> shot = mEngine->stage()->drawToBitmapData(nullptr, false);
                platform::PngCodec::encodeFile(*shot, mOptions.screenshot);
            } else {
                // What the window shows at the next swap: draw the frame once more.
                platform::Window::instance().requestScreenshot(mOptions.screenshot);
                mEngine->render();
            }
        }
        platform::MainLoop::instance().quit();
    }

    Options mOptions;
    Ref<platform::Stage> mStage;
    Ref<engine::Engine> mEngine;
    int mFrame = 0;
    int mExitCode = 0;
};

int usage() {
    std::cerr << "usage: zolvane-demo [--headless] [--frames N] [--screenshot FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 1000000) return usage();
            options.frames = static_cast<int>(frames);
        } else if (argument == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else {
            return usage();
        }
    }
    // Without a display and without an end, a headless run would never stop.
    if (options.headless && options.frames < 0) options.frames = 60;
    if (!options.screenshot.empty() && options.frames < 0) options.frames = 60;
    // Before anything asks for the video system or the clock.
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    try {
        platform::trace("Zolvane framework demo");
        auto stage = make<platform::Stage>(kWidth, kHeight);
        stage->setFrameRate(60);
        stage->setColor(0x14171f);
        stage->openWindow("Zolvane demo");
        // SDL falls back to drawing offscreen where there is no display: nobody would see the
        // window, so the run ends as a headless one would.
        if (!options.headless && !platform::Window::instance().isOnScreen()) {
            platform::trace("No display found: drawing offscreen (try --headless --screenshot FILE)");
            if (options.frames < 0) options.frames = 60;
        }
        engine::Engine::setHandleLostContext(true);
        auto engineObject =
            make<engine::Engine>(engine::Engine::rootClass<DemoRoot>("DemoRoot"), stage,
                                 platform::Rectangle(0, 0, stage->stageWidth(), stage->stageHeight()));
        // The scene is laid out in points; the back buffer has the window's pixels.
        engineObject->stage()->setStageWidth(kWidth);
        engineObject->stage()->setStageHeight(kHeight);
        engineObject->start();
        auto run = make<Run>(options, stage, engineObject);
        platform::MainLoop::instance().run();
        int code = run->exitCode();
        engineObject->dispose();
        return code;
    } catch (const std::exception& error) {
        std::cerr << "zolvane-demo: " << error.what() << "\n";
        return 1;
    }
}
