// The framework demo: the game's own art, drawn and animated by the engine. A background, a
// short path of tiles, two dancers (the blue one circles the red one, which can be dragged),
// the bird flying to and fro, the logo and a row of buttons that bounce when pressed, with the
// statistics display in the top left corner.
//
//   zolvane-demo [--headless] [--frames N] [--screenshot FILE]
//
// --headless draws without a display (the offscreen video driver, virtual clock); --frames
// stops after N frames; --screenshot writes the last frame to a PNG file (headless, the back
// buffer; in a window, what the window shows). The art comes from the build's asset folder.
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/PngCodec.h"
#include "platform/Stage.h"
#include "platform/Window.h"
#include "render/Engine.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Image.h"
#include "scene/Juggler.h"
#include "scene/MovieClip.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/Transitions.h"
#include "scene/Tween.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using platform::make;
using platform::Ref;

constexpr const char* kUsage = "usage: zolvane-demo [--headless] [--frames N] [--screenshot FILE]";
constexpr int kWidth = 480;
constexpr int kHeight = 640;

struct Options {
    bool headless = false;
    int frames = -1;
    std::string screenshot;
};

// Where the build put the game's art (tools/assetgen).
std::string assetPath(const std::string& file) {
    return std::string(ZOLVANE_ASSET_DIR) + "/" + file;
}

Ref<engine::TextureAtlas> loadAtlas(const std::string& name) {
    std::ifstream xml(assetPath(name + ".xml"));
    std::ostringstream text;
    text << xml.rdbuf();
    Ref<platform::BitmapData> bitmap = platform::PngCodec::decodeFile(assetPath(name + ".png"));
    return make<engine::TextureAtlas>(engine::Texture::fromBitmapData(bitmap, false), text.str());
}

// The root object the engine creates.
class DemoRoot : public engine::Sprite {
public:
    DemoRoot() : mAtlas(loadAtlas("atlas")), mInterface(loadAtlas("atlasiface")) {
        engine::Juggler* juggler = engine::Engine::currentJuggler();

        auto background = image("bg_1", 0, 0);
        background->setWidth(kWidth);
        background->setHeight(kHeight);

        // A path climbing to the right, the plant and the marks on its tiles.
        const double tileX[] = {130, 157.5, 185, 212.5, 240, 267.5, 295};
        for (int i = 0; i < 7; ++i) {
            auto tile = image("p_top", tileX[i], 420 - 16 * i);
            tile->alignPivot();
        }
        image("rev_top", tileX[2], 388)->alignPivot();
        image("slow_top", tileX[5], 340)->alignPivot();
        auto tree = image("decor_big_1", tileX[6] + 27.5, 324);
        tree->alignPivot("center", "bottom");

        mWaiting = image("red_top", tileX[3], 372);
        mWaiting->alignPivot();
        mWaiting->setUseHandCursor(true);
        mWaiting->addEventListener("touch", engine::Listener::bind<&DemoRoot::onDrag>(this));
        mCircling = image("blue_top", tileX[4], 356);
        mCircling->alignPivot();
        addEventListener("enterFrame", engine::Listener::bind<&DemoRoot::onEnterFrame>(this));

        auto bird = make<engine::MovieClip>(mAtlas->getTextures("bird_red_fly_"), 10);
        bird->setX(60);
        bird->setY(230);
        bird->setScaleX(2);
        bird->setScaleY(2);
        addChild(bird);
        juggler->add(bird.get());
        auto flight = make<engine::Tween>(bird, 4.0, engine::Transitions::EASE_IN_OUT);
        flight->moveTo(380, 200);
        flight->setRepeatCount(0);
        flight->setReverse(true);
        juggler->add(flight.get());

        auto logo = make<engine::Image>(mInterface->getTexture("logo"));
        logo->alignPivot();
        logo->setX(kWidth / 2.0);
        logo->setY(130);
        addChild(logo);
        auto pulse = make<engine::Tween>(logo, 1.2, engine::Transitions::EASE_IN_OUT);
        pulse->scaleTo(1.06);
        pulse->setRepeatCount(0);
        pulse->setReverse(true);
        juggler->add(pulse.get());

        const char* buttons[] = {"btn_rate", "btn_leaderboards", "btn_achievements", "btn_sound_on"};
        for (int i = 0; i < 4; ++i) {
            auto button = make<engine::Button>(mAtlas->getTexture(buttons[i]));
            button->alignPivot();
            button->setX(kWidth * (0.2 + 0.2 * i));
            button->setY(560);
            button->addEventListener("triggered", engine::Listener::bind<&DemoRoot::onTriggered>(this));
            addChild(button);
        }
    }

private:
    Ref<engine::Image> image(const char* name, double x, double y) {
        auto picture = make<engine::Image>(mAtlas->getTexture(name));
        picture->setX(x);
        picture->setY(y);
        addChild(picture);
        return picture;
    }

    // The blue dancer circles the red one, on the plane of the tiles.
    void onEnterFrame(engine::EnterFrameEvent* event) {
        mAngle = std::fmod(mAngle + event->passedTime() * 2.0, 2 * std::numbers::pi);
        mCircling->setX(mWaiting->x() + 32 * std::cos(mAngle));
        mCircling->setY(mWaiting->y() + 18.5 * std::sin(mAngle));
    }

    void onDrag(engine::TouchEvent* event) {
        engine::Touch* touch = event->getTouch(mWaiting.get(), "moved");
        if (!touch) return;
        platform::Point movement = touch->getMovement(this);
        mWaiting->setX(mWaiting->x() + movement.x);
        mWaiting->setY(mWaiting->y() + movement.y);
    }

    void onTriggered(engine::Event* event) {
        auto* button = dynamic_cast<engine::DisplayObject*>(event->target());
        if (!button) return;
        auto hop = make<engine::Tween>(Ref<platform::Object>(button), 0.3, engine::Transitions::EASE_OUT);
        hop->animate("y", 540);
        hop->setRepeatCount(2);
        hop->setReverse(true);
        engine::Engine::currentJuggler()->add(hop.get());
    }

    Ref<engine::TextureAtlas> mAtlas;
    Ref<engine::TextureAtlas> mInterface;
    Ref<engine::Image> mWaiting;
    Ref<engine::Image> mCircling;
    double mAngle = 0;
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
    void onFatalError() { finish(1); }

    void onFrame() {
        if (!mEngine->contextValid()) return;
        ++mFrame;
        if (mOptions.frames < 0 || mFrame < mOptions.frames) return;
        if (!mOptions.screenshot.empty()) {
            try {
                if (mOptions.headless || !platform::Window::instance().isOnScreen()) {
                    Ref<platform::BitmapData> shot = mEngine->stage()->drawToBitmapData(nullptr, false);
                    platform::PngCodec::encodeFile(*shot, mOptions.screenshot);
                } else {
                    // What the window shows at the next swap: draw the frame once more.
                    platform::Window::instance().requestScreenshot(mOptions.screenshot);
                    mEngine->render();
                }
            } catch (const std::exception& error) {
                std::cerr << "zolvane-demo: no screenshot: " << error.what() << "\n";
                finish(1);
                return;
            }
        }
        finish(0);
    }

    void finish(int code) {
        mExitCode = code;
        platform::MainLoop::instance().quit();
    }

    Options mOptions;
    Ref<platform::Stage> mStage;
    Ref<engine::Engine> mEngine;
    int mFrame = 0;
    int mExitCode = 0;
};

// Ends the program with a line naming what is wrong, then the usage.
[[noreturn]] void refuse(const std::string& why) {
    std::cerr << "zolvane-demo: " << why << "\n" << kUsage << "\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage << "\n\n"
                      << "The engine draws the game's art: a path of tiles, two dancers (drag the red one),\n"
                      << "the bird, the logo and buttons, with the statistics display. Close the window or\n"
                      << "press Ctrl+C to quit.\n\n"
                      << "  --headless         draw without a display (stops after 60 frames unless told)\n"
                      << "  --frames N         stop after N frames\n"
                      << "  --screenshot FILE  write the last frame to FILE as PNG\n";
            std::exit(0);
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--frames" || argument == "--screenshot") {
            if (i + 1 >= argc) refuse(argument + " needs a value");
            const std::string value = argv[++i];
            if (argument == "--screenshot") {
                options.screenshot = value;
                continue;
            }
            char* end = nullptr;
            errno = 0;
            const long frames = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || errno != 0 || frames < 1 || frames > 1000000)
                refuse("--frames takes a whole number from 1 to 1000000, not \"" + value + "\"");
            options.frames = static_cast<int>(frames);
        } else {
            refuse("unknown argument \"" + argument + "\"");
        }
    }
    return options;
}

// The reason a file cannot be written there, or nothing. Leaves no file behind.
std::string unwritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) return "it is a folder";
    const bool existed = fs::exists(path, error);
    std::ofstream probe(path, std::ios::app);
    if (!probe) return std::strerror(errno);
    probe.close();
    if (!existed) fs::remove(path, error);
    return {};
}

} // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    // Checked before anything runs: a run that cannot deliver its screenshot is refused.
    if (!options.screenshot.empty()) {
        if (std::string why = unwritable(options.screenshot); !why.empty()) {
            std::cerr << "zolvane-demo: cannot write the screenshot to " << options.screenshot << ": " << why
                      << "\n";
            return 1;
        }
    }
    for (const char* file : {"atlas.png", "atlas.xml", "atlasiface.png", "atlasiface.xml"}) {
        if (access(assetPath(file).c_str(), R_OK) != 0) {
            std::cerr << "zolvane-demo: the game's art is missing (" << assetPath(file)
                      << "): build the target \"assets\"\n";
            return 1;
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
        engineObject->setShowStats(true);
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
