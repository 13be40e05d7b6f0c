#include "shell/MainIOS.h"

#include <array>
#include <cmath>

#include "game/Analytics.h"
#include "game/CrossPromo.h"
#include "game/Game.h"
#include "game/GameLog.h"
#include "game/R.h"
#include "game/StatsRecord.h"
#include "game/World.h"
#include "platform/Bitmap.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/NativeApplication.h"
#include "platform/PngCodec.h"
#include "platform/RateBox.h"
#include "platform/SharedObject.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "render/Engine.h"
#include "scene/Stage.h"
#include "screens/RateLayer.h"
#include "shell/AnalyticsMobile.h"

namespace zolvane {

using platform::make;

namespace {

// The analytics service's keys for this game: the signing key and the game's id.
constexpr const char* kAnalyticsSecretKey = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d";
constexpr const char* kAnalyticsGameKey = "0a9b8c7d6e5f40312a2b3c4d5e6f7a8b";

struct Aspect {
    double ratio;
    const char* name;
    int width;
    int height;
};

// Width over height of the portrait screens the game is laid out for, with the stage in points.
constexpr std::array<Aspect, 5> kAspects{{
    {0.75, "3/4", 384, 512},
    {2.0 / 3.0, "2/3", 320, 480},
    {0.5625, "16/9", 320, 568},
    {0.625, "16/10", 320, 512},
    {0.6, "3/5", 320, 533},
}};

} // namespace

MainIOS::ScreenFit MainIOS::fitScreen(int fscreenWidth, int fscreenHeight, const std::string& osText) {
    ScreenFit fit;
    const double ratio = static_cast<double>(fscreenWidth) / fscreenHeight;
    if (osText.find("iPhone") == std::string::npos) {
        fit.os = 4;
    } else {
        fit.os = std::fabs(ratio - 0.75) < 0.01 ? 3 : 2;
    }
    // The nearest ratio; on a tie the earlier entry wins.
    size_t nearest = 0;
    double smallest = 4294967295.0;
    for (size_t i = 0; i < kAspects.size(); ++i) {
        const double distance = std::fabs(ratio - kAspects[i].ratio);
        if (smallest > distance) {
            smallest = distance;
            nearest = i;
        }
    }
    const Aspect& aspect = kAspects[nearest];
    fit.aspect = aspect.name;
    fit.screenWidth = aspect.width;
    fit.screenHeight = aspect.height;
    if (fit.aspect == "2/3") fit.launchImage = "Default_2x_png";
    if (fit.aspect == "3/4") fit.launchImage = fscreenWidth > 1024 ? "Default_2x~ipad_png" : "Default~ipad_png";
    if (fit.aspect == "16/9") fit.launchImage = "Default-568h_2x_png";
    return fit;
}

MainIOS::MainIOS(platform::Ref<platform::Stage> nativeStage) : mNativeStage(std::move(nativeStage)) {
    mNativeStage->addChild(platform::Ref<platform::DisplayObject>(this));
    R::init();
    R::main = this;

    mFscreenWidth = mNativeStage->fullScreenWidth();
    mFscreenHeight = mNativeStage->fullScreenHeight();
    const ScreenFit fit = fitScreen(mFscreenWidth, mFscreenHeight, platform::Capabilities::os());
    log(fit.os == 4 ? "running on Android" : "running on iOS");
    mOs = fit.os;
    mAspect = fit.aspect;
    mScreenWidth = fit.screenWidth;
    mScreenHeight = fit.screenHeight;
    const platform::Rectangle viewPort(0, 0, mFscreenWidth, mFscreenHeight);

    if (fit.launchImage) {
        try {
            mBackground = make<platform::Bitmap>(platform::PngCodec::decodeFile(R::assetPath(fit.launchImage)), true);
        } catch (const platform::Error& error) {
            log("launch image", fit.launchImage, "not shown:", error.message());
        }
    }
    Background = BackgroundIpad = Background568 = BackgroundIpadAir = nullptr;
    if (mBackground) {
        mBackground->setX(viewPort.x);
        mBackground->setY(viewPort.y);
        mBackground->setWidth(viewPort.width);
        mBackground->setHeight(viewPort.height);
        addChild(mBackground);
    }

    engine::Engine::setHandleLostContext(true);
    mEngine = make<engine::Engine>(engine::Engine::rootClass<Game>("Game"), mNativeStage, viewPort, nullptr, "auto",
                                   "baselineConstrained");
    mEngine->stage()->setStageWidth(mScreenWidth);
    mEngine->stage()->setStageHeight(mScreenHeight);
    log("screenWidth: ", mScreenWidth, "screenHeight: ", mScreenHeight, mFscreenWidth, mFscreenHeight,
        "scaleFactor:", mEngine->contentScaleFactor(), "device:", mOs, "lang:", platform::Capabilities::language(),
        "aspect", mAspect);

    // Weakly: the engine's layer must not keep its own owner alive.
    mEngine->stage3D()->addEventListener(platform::Event::CONTEXT3D_CREATE,
                                         platform::EventListener::bind<&MainIOS::onContextCreated>(this), 0, true);
    mEngine->addEventListener(engine::Event::ROOT_CREATED, engine::Listener::bind<&MainIOS::onRootCreated>(this));

    try {
        platform::NativeApplication* application = platform::NativeApplication::lookup();
        if (!application) throw platform::Error("The application object is not available");
        application->addEventListener(platform::Event::ACTIVATE,
                                      platform::EventListener::bind<&MainIOS::onActivate>(this), 0, true);
        application->addEventListener(platform::Event::DEACTIVATE,
                                      platform::EventListener::bind<&MainIOS::onDeactivate>(this), 0, true);
        mListeningToApplication = true;
        platform::SoundMixer::setAudioPlaybackMode("ambient");
    } catch (const std::exception& error) {
        log(error.what());
    }

    setupIAD();
    setupAdmob();
    setupFBAN();
    setupRatebox();
    setupStatistics();
    setupGameCenter();
}

MainIOS::~MainIOS() {
    if (R::main == this) R::main = nullptr;
}

void MainIOS::dispose() {
    if (mListeningToApplication) {
        if (platform::NativeApplication* application = platform::NativeApplication::lookup()) {
            application->removeEventListener(platform::Event::ACTIVATE,
                                             platform::EventListener::bind<&MainIOS::onActivate>(this));
            application->removeEventListener(platform::Event::DEACTIVATE,
                                             platform::EventListener::bind<&MainIOS::onDeactivate>(this));
        }
        mListeningToApplication = false;
    }
    if (mEngine) {
        mEngine->stage3D()->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                                platform::EventListener::bind<&MainIOS::onContextCreated>(this));
        mEngine->removeEventListener(engine::Event::ROOT_CREATED,
                                     engine::Listener::bind<&MainIOS::onRootCreated>(this));
        mEngine->dispose();
        mEngine = nullptr;
    }
    if (parent()) parent()->removeChild(this);
    AnalyticsMobile::reset();
}

Analytics* MainIOS::analytics() const { return &AnalyticsMobile::service(); }

platform::RateBox* MainIOS::ratebox() const { return platform::RateBox::rateBox(); }

void MainIOS::onContextCreated() { mEngine->start(); }

void MainIOS::onRootCreated() {
    if (mBackground && mBackground->parent() == this) removeChild(mBackground.get());
    showInterstitial();
}

void MainIOS::onActivate() {
    mEngine->start();
    if (platform::RateBox* rating = ratebox()) {
        rating->onLaunch();
        // A dialog already open stays as it is: opened again, it would take the modal mode
        // for the one to return to, and closing it would leave the game covered for good.
        if (rating->areRatingConditionsMet() && R::game && !R::game->rateBox->visible()) R::game->rateBox->show();
    }
    if (R::game) {
        R::game->world->stopAmbientSound();
        R::game->world->playAmbientSound();
    }
    log("here we are again!");
}

void MainIOS::onDeactivate() {
    mEngine->stop();
    log("see you later, app!");
    // The application may never come back: what it keeps is written now.
    platform::SharedObject::flushAll();
}

void MainIOS::showInterstitial() {
    const double launches = R::game ? StatsRecord::number(R::game->stats(), "launches") : std::nan("");
    log("time to show interstitials", launches);
    if (1 < launches) {
        log("time for crosspromo ");
        R::game->showCrosspromo(makeCrossPromo());
    } else {
        log("first launch, no interstitials!");
    }
}

// No promotion panel exists on this platform yet.
platform::Ref<CrossPromo> MainIOS::makeCrossPromo() { return nullptr; }

// Each set-up finds no client of its service on this platform and leaves the service absent.
void MainIOS::setupIAD() {}
void MainIOS::setupAdmob() {}
void MainIOS::setupFBAN() {}
void MainIOS::setupGameCenter() {}

void MainIOS::setupRatebox() {
    if (!platform::RateBox::isSupported()) return;
    platform::RateBox::create();
    platform::RateBox::rateBox()->onLaunch();
}

// A failed set-up is logged and leaves the client unused (its operations only log); the
// services set up after it still are.
void MainIOS::setupStatistics() {
    try {
        AnalyticsMobile::init(kAnalyticsSecretKey, kAnalyticsGameKey, "1.2", "", std::nullopt, false);
        AnalyticsMobile::newDesignEvent("start game", 1, "the one level");
        AnalyticsMobile::sendData();
    } catch (const std::exception& error) {
        log("analytics not set up:", error.what());
    }
}

void MainIOS::record(std::string call) { mServiceCalls.push_back(std::move(call)); }

void MainIOS::showBanner() { record("showBanner"); }
void MainIOS::hideBanner() { record("hideBanner"); }
void MainIOS::showAdmobBig() { record("showAdmobBig"); }
void MainIOS::sendScores(unsigned val) { record("sendScores " + std::to_string(val)); }
void MainIOS::sendAchievement(const std::string& id) { record("sendAchievement " + id); }
void MainIOS::showLeaderboard() { record("showLeaderboard"); }
void MainIOS::showAchievements() { record("showAchievements"); }
void MainIOS::saveScreenshot(const std::string& platform) { record("saveScreenshot " + platform); }

bool MainIOS::hasApp(const std::string& name) {
    record("hasApp " + name);
    return false;
}

} // namespace zolvane
