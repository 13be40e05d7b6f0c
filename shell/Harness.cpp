#include "shell/Harness.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <tuple>

#include "game/Config.h"
#include "game/GameLog.h"
#include "game/R.h"
#include "game/Random.h"
#include "platform/AdNetworks.h"
#include "platform/BitmapData.h"
#include "platform/CanOpenUrl.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/GameCenter.h"
#include "platform/KeyboardEvent.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/Navigation.h"
#include "platform/PngCodec.h"
#include "platform/RateBox.h"
#include "platform/ServiceCalls.h"
#include "platform/Services.h"
#include "platform/SharedObject.h"
#include "platform/SocialUI.h"
#include "platform/Stage.h"
#include "platform/Window.h"
#include "render/Engine.h"
#include "scene/Stage.h"
#include "screens/Strings.h"
#include "shell/InputScript.h"
#include "shell/MainIOS.h"
#include "shell/RunSummary.h"

namespace zolvane {

namespace fs = std::filesystem;
using platform::make;
using platform::Ref;

namespace {

// Counts the frames that draw the game, plays the script into the native stage, takes the
// screenshots and ends the run.
class Run : public platform::Object {
public:
    Run(const HarnessOptions& options, InputScript script, Ref<platform::Stage> stage, Ref<MainIOS> shell)
        : mOptions(options), mScript(std::move(script)), mStage(std::move(stage)), mShell(std::move(shell)) {
        mStage->addEventListener(platform::Event::ENTER_FRAME, platform::EventListener::bind<&Run::onFrame>(this), 0,
                                 true);
        engine::Engine* engine = mShell->engine();
        engine->addEventListener(engine::Event::ROOT_CREATED, engine::Listener::bind<&Run::onRootCreated>(this));
        engine->addEventListener(engine::Event::FATAL_ERROR, engine::Listener::bind<&Run::onFatalError>(this));
    }

    void stop() {
        if (engine::Engine* engine = mShell->engine()) {
            engine->removeEventListener(engine::Event::ROOT_CREATED,
                                        engine::Listener::bind<&Run::onRootCreated>(this));
            engine->removeEventListener(engine::Event::FATAL_ERROR, engine::Listener::bind<&Run::onFatalError>(this));
        }
        mStage->removeEventListener(platform::Event::ENTER_FRAME, platform::EventListener::bind<&Run::onFrame>(this));
    }

    int frames() const noexcept { return mFrame; }
    int exitCode() const noexcept { return mExitCode; }

private:
    void onRootCreated() {
        mRootCreated = true;
        deliver(1);
    }

    void onFatalError() {
        mExitCode = 1;
        platform::MainLoop::instance().quit();
    }

    void onFrame() {
        if (!mRootCreated || mExitCode != 0) return;
        ++mFrame;
        for (const auto& shot : mOptions.screenshots)
            if (shot.frame == mFrame) screenshot(shot.path);
        if (mOptions.frames && mFrame >= *mOptions.frames) {
            platform::MainLoop::instance().quit();
            return;
        }
        for (const platform::Point& point : mPressed)
            mStage->deliverEvent(make<platform::MouseEvent>(platform::MouseEvent::MOUSE_UP, point.x, point.y, false));
        mPressed.clear();
        deliver(mFrame + 1);
    }

    // The script's actions for a frame, just before it.
    void deliver(int frame) {
        engine::Engine* engine = mShell->engine();
        const double pixelsPerPoint = engine->viewPort().width / engine->stage()->stageWidth();
        for (const InputScript::Action& action : mScript.actions()) {
            if (action.frame != frame) continue;
            if (action.kind == InputScript::Action::Kind::Tap) {
                const platform::Point point(action.x * pixelsPerPoint, action.y * pixelsPerPoint);
                mStage->deliverEvent(
                    make<platform::MouseEvent>(platform::MouseEvent::MOUSE_DOWN, point.x, point.y, true));
                mPressed.push_back(point);
            } else {
                for (const char* type : {platform::KeyboardEvent::KEY_DOWN, platform::KeyboardEvent::KEY_UP})
                    mStage->deliverEvent(make<platform::KeyboardEvent>(type, true, true, 0, action.keyCode));
            }
        }
    }

    void screenshot(const std::string& path) {
        engine::Engine* engine = mShell->engine();
        try {
            if (mOptions.headless || !platform::Window::instance().isOnScreen()) {
                Ref<platform::BitmapData> shot = engine->stage()->drawToBitmapData(nullptr, false);
                platform::PngCodec::encodeFile(*shot, path);
            } else {
                // What the window shows, drawn once more and read back at the swap.
                platform::Window::instance().requestScreenshot(path);
                engine->render();
            }
        } catch (const std::exception& error) {
            std::cerr << "zolvane: cannot write the screenshot " << path << ": " << error.what() << "\n";
            mExitCode = 1;
            platform::MainLoop::instance().quit();
        }
    }

    HarnessOptions mOptions;
    InputScript mScript;
    Ref<platform::Stage> mStage;
    Ref<MainIOS> mShell;
    std::vector<platform::Point> mPressed;
    int mFrame = 0;
    int mExitCode = 0;
    bool mRootCreated = false;
};

// A fresh folder for the record of a headless run, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "zolvane-XXXXXX").string();
        if (mkdtemp(pattern.data())) mPath = pattern;
    }
    ~TemporaryFolder() {
        std::error_code error;
        if (!mPath.empty()) fs::remove_all(mPath, error);
    }
    const std::string& path() const noexcept { return mPath; }

private:
    std::string mPath;
};

} // namespace

std::pair<int, int> Harness::windowSize(int deviceWidth, int deviceHeight, int desktopWidth, int desktopHeight,
                                        double pixelsPerCoordinate) {
    const double scale = pixelsPerCoordinate > 0 ? pixelsPerCoordinate : 1.0;
    const double width = deviceWidth / scale;
    const double height = deviceHeight / scale;
    const double fit = std::min({1.0, 0.9 * desktopHeight / height, static_cast<double>(desktopWidth) / width});
    return {std::max(1, static_cast<int>(std::lround(width * fit))),
            std::max(1, static_cast<int>(std::lround(height * fit)))};
}

int Harness::main(int argc, char** argv) {
    HarnessOptions options;
    try {
        options = HarnessOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
        if (!options.script.empty()) InputScript::load(options.script);
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << HarnessOptions::usage();
        return 0;
    }
    try {
        return run(options);
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "zolvane: " << error.what() << "\n";
        return 1;
    }
}

int Harness::run(const HarnessOptions& options) {
    HarnessOptions settings = options;
    // Before anything asks for the video system or the clock.
    if (settings.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::MainLoop::instance().useVirtualClock();
        if (!settings.seed) settings.seed = 0;
    }
    const InputScript script = settings.script.empty() ? InputScript() : InputScript::load(settings.script);

    // The environment's values first; a file named on the command line overrides them.
    try {
        Config::applyEnvironment();
        if (!settings.config.empty()) Config::loadFile(settings.config);
    } catch (const platform::Error& error) {
        throw UsageError(std::string("zolvane: ") + error.what());
    }
    if (settings.os) platform::Capabilities::setOs(*settings.os);
    if (settings.lang) platform::Capabilities::setLanguage(*settings.lang);
    platform::Capabilities::setDebugger(settings.debug);
    Strings::setLanguage(platform::Capabilities::language());
    if (settings.seed) {
        Random::seed(*settings.seed);
    } else {
        Random::seedFromDevice();
    }

    TemporaryFolder temporary;
    if (settings.dataDir.empty() && settings.headless) {
        if (temporary.path().empty()) throw platform::Error("No temporary folder for the record can be made");
        settings.dataDir = temporary.path();
    }
    if (!settings.dataDir.empty()) platform::SharedObject::setDirectory(settings.dataDir);

    platform::Window& window = platform::Window::instance();
    window.setEscapeIsBack(true);
    platform::Navigation::setDesktopEnabled(!settings.headless);
    // A desktop has the local leaderboard, the rating prompt, shares saved as files and its own
    // table of link handlers; a headless run is a device without any of them.
    platform::GameCenter::setSupported(!settings.headless);
    platform::RateBox::setSupported(!settings.headless);
    platform::SocialUI::setSavingEnabled(!settings.headless);
    platform::CanOpenUrl::setDesktopEnabled(!settings.headless);
    const bool placeholderAds = settings.ads ? *settings.ads == "placeholder" : !settings.headless;
    platform::AdNetworks::setAll(placeholderAds ? platform::ServiceAnswer::succeed()
                                                : platform::ServiceAnswer::fail(platform::AdNetworks::kOffline));
    platform::ServiceCalls::clear();

    int width = settings.screenWidth;
    int height = settings.screenHeight;
    if (!settings.headless) {
        window.ensureOpen();
        int desktopWidth = 0;
        int desktopHeight = 0;
        if (!window.isOnScreen()) {
            log("No display found: drawing offscreen (try --headless --screenshot-at FRAME:FILE)");
            if (!settings.frames) settings.frames = 60;
        } else if (window.desktopSize(desktopWidth, desktopHeight)) {
            std::tie(width, height) =
                windowSize(width, height, desktopWidth, desktopHeight, window.contentsScaleFactor());
        }
    }
    auto stage = make<platform::Stage>(width, height);
    stage->setFrameRate(settings.headless ? 1.0 / settings.dt : 60.0);
    stage->setColor(0x000000);
    stage->openWindow("Zolvane");

    RunSummary summary;
    auto shell = make<MainIOS>(stage);
    auto run = make<Run>(settings, script, stage, shell);
    platform::MainLoop::instance().run();
    run->stop();

    int status = run->exitCode();
    if (!settings.summary.empty()) {
        try {
            RunSummary::write(summary.collect(run->frames(), *shell), settings.summary);
        } catch (const std::exception& error) {
            std::cerr << "zolvane: " << error.what() << "\n";
            status = 1;
        }
    }
    platform::SharedObject::flushAll();
    shell->dispose();
    shell = nullptr;
    // As a fresh process has them, for a next run in the same process.
    platform::Services::reset();
    platform::SharedObject::reset();
    R::reset();
    return status;
}

} // namespace zolvane
