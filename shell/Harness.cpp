#include "shell/Harness.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <tuple>

#include "game/Config.h"
#include "game/Game.h"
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
#include "platform/URLTransport.h"
#include "platform/UncaughtErrorEvent.h"
#include "platform/UncaughtErrorEvents.h"
#include "platform/Window.h"
#include "render/Engine.h"
#include "scene/Stage.h"
#include "screens/Strings.h"
#include "shell/Autoplay.h"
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
    Run(const HarnessOptions& options, InputScript script, Ref<platform::Stage> stage, Ref<MainIOS> shell,
        RunSummary& summary)
        : mOptions(options), mScript(std::move(script)), mStage(std::move(stage)), mShell(std::move(shell)),
          mSummary(summary) {
        if (options.autoplay) mAutoplay.emplace(*options.autoplay, options.untilScore, options.then);
        mStage->addEventListener(platform::Event::ENTER_FRAME,
                                 platform::EventListener::bind<&Run::onFrame>(this), 0, true);
        engine::Engine* engine = mShell->engine();
        engine->addEventListener(engine::Event::ROOT_CREATED,
                                 engine::Listener::bind<&Run::onRootCreated>(this));
        engine->addEventListener(engine::Event::FATAL_ERROR,
                                 engine::Listener::bind<&Run::onFatalError>(this));
        platform::UncaughtErrorEvents::application().addEventListener(
            platform::UncaughtErrorEvent::UNCAUGHT_ERROR,
            platform::EventListener::bind<&Run::onUncaughtError>(this));
    }

    void stop() {
        if (engine::Engine* engine = mShell->engine()) {
            engine->removeEventListener(engine::Event::ROOT_CREATED,
                                        engine::Listener::bind<&Run::onRootCreated>(this));
            engine->removeEventListener(engine::Event::FATAL_ERROR,
                                        engine::Listener::bind<&Run::onFatalError>(this));
        }
        mStage->removeEventListener(platform::Event::ENTER_FRAME,
                                    platform::EventListener::bind<&Run::onFrame>(this));
        platform::UncaughtErrorEvents::application().removeEventListener(
            platform::UncaughtErrorEvent::UNCAUGHT_ERROR,
            platform::EventListener::bind<&Run::onUncaughtError>(this));
    }

    // A window closed before the run's last frame: the pictures of its end show what it showed
    // last.
    void finish() {
        if (!mRootCreated || mExitCode != 0 || mEnded) return;
        mEnded = true;
        for (const auto& shot : mOptions.screenshots)
            if (shot.atEnd) screenshot(shot.path);
    }

    int frames() const noexcept { return mFrame; }
    int exitCode() const noexcept { return mExitCode; }

private:
    void onRootCreated() {
        mRootCreated = true;
        // The menu's map counts too.
        mSummary.observe(0);
        if (mAutoplay && R::game) Autoplay::startRun(*R::game, mOptions.playmode);
        deliver(1);
    }

    void onFatalError() {
        mExitCode = 1;
        platform::MainLoop::instance().quit();
    }

    // Before the root exists, an error nobody caught (a back buffer the GPU layer refused, a
    // root that could not be made) means the game will never start, and the run would wait for
    // its first frame forever.
    void onUncaughtError(platform::UncaughtErrorEvent& event) {
        if (mRootCreated || mExitCode != 0) return;
        event.preventDefault();
        std::cerr << "zolvane: the game cannot start: " << event.message() << "\n";
        mExitCode = 1;
        platform::MainLoop::instance().quit();
    }

    void onFrame() {
        if (!mRootCreated || mExitCode != 0) return;
        ++mFrame;
        mSummary.observe(mFrame);
        for (const auto& shot : mOptions.screenshots)
            if (!shot.atEnd && shot.frame == mFrame) screenshot(shot.path);
        if (isLastFrame()) {
            mEnded = true;
            for (const auto& shot : mOptions.screenshots)
                if (shot.atEnd) screenshot(shot.path);
            platform::MainLoop::instance().quit();
            return;
        }
        for (const platform::Point& point : mPressed)
            mStage->deliverEvent(
                make<platform::MouseEvent>(platform::MouseEvent::MOUSE_UP, point.x, point.y, false));
        mPressed.clear();
        deliver(mFrame + 1);
    }

    bool isLastFrame() {
        if (mOptions.frames && mFrame >= *mOptions.frames) return true;
        if (!mAutoplay) return false;
        // The player stops a second after the game is over, and a player that never loses
        // at the cap.
        if (R::game && R::game->mode() == GameMode::GameOver) ++mFramesOver;
        const int second = static_cast<int>(std::lround(mOptions.headless ? 1 / mOptions.dt : 60));
        return mFramesOver >= second || (!mOptions.frames && mFrame >= HarnessOptions::kAutoplayFrameCap);
    }

    // The script's actions for a frame and the player's tap, just before it.
    void deliver(int frame) {
        engine::Engine* engine = mShell->engine();
        for (const InputScript::Action& action : mScript.actions()) {
            if (action.frame != frame) continue;
            if (action.kind == InputScript::Action::Kind::Tap) {
                press(action.x, action.y);
            } else {
                for (const char* type : {platform::KeyboardEvent::KEY_DOWN, platform::KeyboardEvent::KEY_UP})
                    mStage->deliverEvent(make<platform::KeyboardEvent>(type, true, true, 0, action.keyCode));
            }
        }
        // On the play field's middle, where no overlay of a run lies.
        if (mAutoplay && R::game && mAutoplay->wantsTap(*R::game))
            press(engine->stage()->stageWidth() * 0.5, engine->stage()->stageHeight() * 0.5);
    }

    // A touch at a point of the game's stage, released before the next frame.
    void press(double x, double y) {
        engine::Engine* engine = mShell->engine();
        const double pixelsPerPoint = engine->viewPort().width / engine->stage()->stageWidth();
        const platform::Point point(x * pixelsPerPoint, y * pixelsPerPoint);
        mStage->deliverEvent(
            make<platform::MouseEvent>(platform::MouseEvent::MOUSE_DOWN, point.x, point.y, true));
        mPressed.push_back(point);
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
    RunSummary& mSummary;
    std::optional<Autoplay> mAutoplay;
    std::vector<platform::Point> mPressed;
    int mFrame = 0;
    int mFramesOver = 0;
    int mExitCode = 0;
    bool mRootCreated = false;
    bool mEnded = false;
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

std::pair<int, int> Harness::windowSize(int deviceWidth, int deviceHeight, int desktopWidth,
                                        int desktopHeight, double pixelsPerCoordinate) {
    const double scale = pixelsPerCoordinate > 0 ? pixelsPerCoordinate : 1.0;
    const double width = deviceWidth / scale;
    const double height = deviceHeight / scale;
    const double fit =
        std::min({1.0, 0.9 * desktopHeight / height, static_cast<double>(desktopWidth) / width});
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
    platform::CanOpenUrl::setInstalledSchemes(Config::installedApps());
    const bool placeholderAds = settings.ads ? *settings.ads == "placeholder" : !settings.headless;
    platform::AdNetworks::setAll(placeholderAds
                                     ? platform::ServiceAnswer::succeed()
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
    // What the start will wait for is decoded while the window's GPU context is made; a
    // headless window opens only now.
    const double pixelsPerCoordinate = window.contentsScaleFactor();
    MainIOS::prepare(static_cast<int>(std::lround(width * pixelsPerCoordinate)),
                     static_cast<int>(std::lround(height * pixelsPerCoordinate)));
    auto stage = make<platform::Stage>(width, height);
    stage->setFrameRate(settings.headless ? 1.0 / settings.dt : 60.0);
    stage->setColor(0x000000);
    stage->openWindow("Zolvane");
    for (const auto& shot : settings.screenshots) {
        if (!shot.atFirstPresent) continue;
        // Only a picture of this run counts.
        std::error_code error;
        fs::remove(shot.path, error);
        window.requestFirstPresentScreenshot(shot.path);
    }

    RunSummary summary;
    auto shell = make<MainIOS>(stage);
    auto run = make<Run>(settings, script, stage, shell, summary);
    platform::MainLoop& loop = platform::MainLoop::instance();
    if (settings.headless) {
        // The network answers between two frames: what a frame asked for is delivered just
        // before the next one, in the order it was asked, however long it took in real time;
        // what the last frame asked for is dropped. So a run is the same on any machine.
        struct Held {
            Held() { platform::URLTransport::instance().holdAnswers(true); }
            ~Held() { platform::URLTransport::instance().holdAnswers(false); }
        } held;
        while (!loop.quitRequested()) {
            platform::URLTransport::instance().deliverAnswers();
            loop.runFrames(1);
        }
    } else {
        loop.run();
        run->finish();
    }
    run->stop();

    int status = run->exitCode();
    for (const auto& shot : settings.screenshots) {
        std::error_code error;
        if (shot.atFirstPresent && !fs::is_regular_file(shot.path, error)) {
            std::cerr << "zolvane: the first picture shown was not written to " << shot.path << "\n";
            status = 1;
        }
    }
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
