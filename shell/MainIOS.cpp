/*
 * Starts the game on a device and connects it to the device's services, as a display child of the
 * native stage. prepare, which may run before construction and runs again inside the constructor,
 * fits the screen to a stage size in points and starts the launch image, atlases and libraries
 * loading; the constructor takes the decoded image, builds the engine with Game as its root, hooks
 * engine and application events, then sets up ads, rating, analytics and the leaderboard service.
 * Service listeners go through listen so dispose can remove them, and each call the game makes to
 * a service first appends a line to mServiceCalls.
 */
#include "shell/MainIOS.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "game/Analytics.h"
#include "game/Config.h"
#include "game/CrossPromo.h"
#include "game/Game.h"
#include "game/GameLog.h"
#include "game/R.h"
#include "game/StatsRecord.h"
#include "game/World.h"
#include "platform/AdMob.h"
#include "platform/AdMobEvent.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/CanOpenUrl.h"
#include "platform/Capabilities.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/FPAdEvent.h"
#include "platform/FPAdSettings.h"
#include "platform/FPBannerAd.h"
#include "platform/FPInterstitialAd.h"
#include "platform/GameCenter.h"
#include "platform/GameCenterErrorEvent.h"
#include "platform/GameCenterEvent.h"
#include "platform/IAd.h"
#include "platform/Log.h"
#include "platform/NativeApplication.h"
#include "platform/NativeViews.h"
#include "platform/PngCodec.h"
#include "platform/RateBox.h"
#include "platform/SharedObject.h"
#include "platform/SocialUI.h"
#include "platform/Sound.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "platform/URLLoader.h"
#include "platform/Window.h"
#include "platform/Worker.h"
#include "render/Engine.h"
#include "scene/Stage.h"
#include "screens/RateLayer.h"
#include "screens/Strings.h"
#include "shell/AnalyticsMobile.h"
#include "shell/BrevmontPromo.h"

namespace zolvane {

using platform::make;

namespace {

// The analytics service's keys for this game: the signing key and the game's id.
constexpr const char* kAnalyticsSecretKey = "9e6df45020d30678c6614486e4ea895a72f02c24";
constexpr const char* kAnalyticsGameKey = "0a9b8c7d6e5f40312a2b3c4d5e6f7a8b";

// One supported screen shape: width over height, its name, and the stage size in points used when
// a device's ratio is nearest to it.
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

// The leaderboards, one per play mode.
constexpr const char* kClassicBoard = "leaderboard_zolvane";
constexpr const char* kDarkBoard = "leaderboard_zolvane_dark";

// The game's achievement keys, their ids with the leaderboard service and their titles there.
struct Achievement {
    // key is the name the game passes to sendAchievement; id and title are what the leaderboard
    // service is given.
    const char* key;
    const char* id;
    const char* title;
};
// The source of both the key-to-id map sendAchievement looks up and the entries setupGameCenter
// describes.
constexpr std::array<Achievement, 9> kAchievements{{
    {"steps500", "achievement_01", "500 steps in all"},
    {"steps1500", "achievement_02", "1,500 steps in all"},
    {"steps2500", "achievement_03", "2,500 steps in all"},
    {"steps5000", "achievement_04", "5,000 steps in all"},
    {"steps10000", "achievement_05", "10,000 steps in all"},
    {"patterns10", "achievement_06", "Ten patterns unlocked"},
    {"pattern", "achievement_07", "A first pattern unlocked"},
    {"share", "achievement_08", "A score shared"},
    {"persist", "achievement_09", "100 runs played"},
}};

// The launch image `prepare` started decoding on the worker, for the constructor to take.
struct PreparedLaunchImage {
    // Kept with the decode so the taker can tell whether it was started for the same image and
    // file.
    std::string asset;
    std::string file;
    std::future<platform::Ref<platform::BitmapData>> decoded;
};

// One slot, created on first use and shared by prepare, which fills it, and takeLaunchImage, which
// empties it.
std::optional<PreparedLaunchImage>& preparedLaunchImage() {
    static std::optional<PreparedLaunchImage> prepared;
    return prepared;
}

// The launch image decoded: as prepared, or now when it was not (or for another screen).
platform::Ref<platform::BitmapData> takeLaunchImage(const char* asset) {
    // The slot is emptied whether or not it matches, so a decode started for another image is
    // dropped here.
    std::optional<PreparedLaunchImage> prepared = std::exchange(preparedLaunchImage(), std::nullopt);
    const std::string file = R::assetPath(asset);
    // get waits for the worker's decode if it has not finished.
    if (prepared && prepared->asset == asset && prepared->file == file) return prepared->decoded.get();
    // Decoded on this thread when nothing matching was prepared.
    return platform::PngCodec::decodeFile(file);
}

} // namespace

// os is 4 when the reported text has no iPhone in it, else 3 for a ratio within 0.01 of 0.75 and 2
// otherwise; the constructor logs 4 as Android.
MainIOS::ScreenFit MainIOS::fitScreen(int fscreenWidth, int fscreenHeight, const std::string& osText) {
    ScreenFit fit;
    // A 640x1136 screen gives 0.5634, nearest to 16/9 at 0.5625, so the stage is 320x568 points
    // with Default-568h_2x_png; 1536x2048 gives 0.75, so 3/4, 384x512, and Default_2x~ipad_png
    // since 1536 exceeds 1024.
    const double ratio = static_cast<double>(fscreenWidth) / fscreenHeight;
    if (osText.find("iPhone") == std::string::npos) {
        fit.os = 4;
    } else {
        fit.os = std::fabs(ratio - 0.75) < 0.01 ? 3 : 2;
    }
    // The nearest ratio; on a tie the earlier entry wins.
    size_t nearest = 0;
    // Starts above any distance the ratios can produce, so entry 0 is taken on the first pass.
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
    // 16/10 and 3/5 get no launch image, and the constructor then shows none.
    if (fit.aspect == "2/3") fit.launchImage = "Default_2x_png";
    if (fit.aspect == "3/4")
        fit.launchImage = fscreenWidth > 1024 ? "Default_2x~ipad_png" : "Default~ipad_png";
    if (fit.aspect == "16/9") fit.launchImage = "Default-568h_2x_png";
    return fit;
}

// May run before the constructor, which calls it again; a decode already started for the same
// image is not restarted.
void MainIOS::prepare(int fscreenWidth, int fscreenHeight) {
    const ScreenFit fit = fitScreen(fscreenWidth, fscreenHeight, platform::Capabilities::os());
    // The launch image first, which the constructor shows; then the atlases, which the game
    // needs once the context exists; the HTTP library, which the constructor's first analytics
    // event needs; the audio library last (the constructor needs it too, but loaded later it
    // does not hold up the driver's own loading, which shares one lock with it).
    std::optional<PreparedLaunchImage>& prepared = preparedLaunchImage();
    // A screen without a launch image empties the slot, so nothing stale is taken later.
    if (!fit.launchImage) {
        prepared.reset();
    } else if (!(prepared && prepared->asset == fit.launchImage)) {
        try {
            const std::string file = R::assetPath(fit.launchImage);
            prepared = PreparedLaunchImage{fit.launchImage, file, platform::Worker::shared().run([file] {
                                               return platform::PngCodec::decodeFile(file);
                                           })};
        } catch (const platform::Error&) {
            // Without an asset folder the constructor says what is missing.
        }
    }
    // The engine's content scale factor, as the constructor makes it: the device's pixels over
    // the stage's points.
    R::prepareAtlases(R::atlasSet(static_cast<double>(fscreenWidth) / fit.screenWidth));
    platform::URLLoader::prepare();
    platform::Sound::prepare();
}

// Added to the native stage first, so the launch image added below is on screen; R::main points
// here until the destructor.
MainIOS::MainIOS(platform::Ref<platform::Stage> nativeStage) : mNativeStage(std::move(nativeStage)) {
    mNativeStage->addChild(platform::Ref<platform::DisplayObject>(this));
    R::init();
    R::main = this;

    mFscreenWidth = mNativeStage->fullScreenWidth();
    mFscreenHeight = mNativeStage->fullScreenHeight();
    // The same fit prepare computes, from the same full-screen size and OS text.
    const ScreenFit fit = fitScreen(mFscreenWidth, mFscreenHeight, platform::Capabilities::os());
    log(fit.os == 4 ? "running on Android" : "running on iOS");
    mOs = fit.os;
    mAspect = fit.aspect;
    mScreenWidth = fit.screenWidth;
    mScreenHeight = fit.screenHeight;
    // The viewport covers the device in pixels; native views are scaled by pixels over points, 2
    // for a 640-pixel device with a 320-point stage.
    const platform::Rectangle viewPort(0, 0, mFscreenWidth, mFscreenHeight);
    // The services' own views (banners, the leaderboard) share the game's points.
    platform::NativeViews::attach(mNativeStage.get(), static_cast<double>(mFscreenWidth) / mScreenWidth);

    // Whatever the program did not prepare yet starts now, on the worker, while the engine and
    // its context are made.
    prepare(mFscreenWidth, mFscreenHeight);
    if (fit.launchImage) {
        try {
            mBackground = make<platform::Bitmap>(takeLaunchImage(fit.launchImage), true);
        } catch (const platform::Error& error) {
            log("launch image", fit.launchImage, "not shown:", error.message());
        }
    }
    Background = BackgroundIpad = Background568 = BackgroundIpadAir = nullptr;
    // Stretched over the whole viewport in device pixels, whatever the image's own size.
    if (mBackground) {
        mBackground->setX(viewPort.x);
        mBackground->setY(viewPort.y);
        mBackground->setWidth(viewPort.width);
        mBackground->setHeight(viewPort.height);
        addChild(mBackground);
    }

    engine::Engine::setHandleLostContext(true);
    mEngine = make<engine::Engine>(engine::Engine::rootClass<Game>("Game"), mNativeStage, viewPort, nullptr,
                                   "auto", "baselineConstrained");
    // The stage is set in points while the viewport stays in device pixels; the content scale
    // factor logged below relates the two.
    mEngine->stage()->setStageWidth(mScreenWidth);
    mEngine->stage()->setStageHeight(mScreenHeight);
    log("screenWidth: ", mScreenWidth, "screenHeight: ", mScreenHeight, mFscreenWidth, mFscreenHeight,
        "scaleFactor:", mEngine->contentScaleFactor(), "device:", mOs,
        "lang:", platform::Capabilities::language(), "aspect", mAspect);

    // Weakly: the engine's layer must not keep its own owner alive.
    mEngine->stage3D()->addEventListener(platform::Event::CONTEXT3D_CREATE,
                                         platform::EventListener::bind<&MainIOS::onContextCreated>(this), 0,
                                         true);
    // When the engine has its context the launch image is presented at once; when the root exists
    // it is removed and the interstitial check runs.
    mEngine->addEventListener(engine::Event::CONTEXT3D_CREATE,
                              engine::Listener::bind<&MainIOS::presentLaunchImage>(this));
    mEngine->addEventListener(engine::Event::ROOT_CREATED,
                              engine::Listener::bind<&MainIOS::onRootCreated>(this));

    try {
        // A missing application object becomes an error so the catch below logs it; construction
        // goes on without the activate and deactivate handlers, and mListeningToApplication stays
        // false for dispose.
        platform::NativeApplication* application = platform::NativeApplication::lookup();
        if (!application) throw platform::Error("The application object is not available");
        application->addEventListener(platform::Event::ACTIVATE,
                                      platform::EventListener::bind<&MainIOS::onActivate>(this), 0, true);
        application->addEventListener(platform::Event::DEACTIVATE,
                                      platform::EventListener::bind<&MainIOS::onDeactivate>(this), 0, true);
        mListeningToApplication = true;
        // Reached only when both listeners were added.
        platform::SoundMixer::setAudioPlaybackMode("ambient");
    } catch (const std::exception& error) {
        log(error.what());
    }

    // Each set-up registers its listeners through listen; only setupStatistics catches its own
    // failures.
    setupIAD();
    setupAdmob();
    setupFBAN();
    setupRatebox();
    setupStatistics();
    setupGameCenter();
}

MainIOS::~MainIOS() {
    // Cleared only if it still points here, so a newer instance is not unset.
    if (R::main == this) R::main = nullptr;
}

// Undoes the constructor's hooks; each part checks or resets its own state, so a second call finds
// nothing left to remove.
void MainIOS::dispose() {
    // Services already destroyed fail lock and are skipped.
    for (const Listening& l : mListening)
        if (platform::Ref<platform::EventDispatcher> service = l.service.lock())
            service->removeEventListener(l.type, l.listener);
    mListening.clear();
    platform::NativeViews::detach(mNativeStage.get());
    if (mListeningToApplication) {
        if (platform::NativeApplication* application = platform::NativeApplication::lookup()) {
            // Removed with a listener bound the same way as the one added.
            application->removeEventListener(platform::Event::ACTIVATE,
                                             platform::EventListener::bind<&MainIOS::onActivate>(this));
            application->removeEventListener(platform::Event::DEACTIVATE,
                                             platform::EventListener::bind<&MainIOS::onDeactivate>(this));
        }
        mListeningToApplication = false;
    }
    if (mEngine) {
        mEngine->stage3D()->removeEventListener(
            platform::Event::CONTEXT3D_CREATE,
            platform::EventListener::bind<&MainIOS::onContextCreated>(this));
        mEngine->removeEventListener(engine::Event::CONTEXT3D_CREATE,
                                     engine::Listener::bind<&MainIOS::presentLaunchImage>(this));
        mEngine->removeEventListener(engine::Event::ROOT_CREATED,
                                     engine::Listener::bind<&MainIOS::onRootCreated>(this));
        mEngine->dispose();
        // Nulled so a later dispose skips the engine.
        mEngine = nullptr;
    }
    if (parent()) parent()->removeChild(this);
    AnalyticsMobile::reset();
}

Analytics* MainIOS::analytics() const {
    // Present only once the client is set up: a failed set-up leaves the game's events unsent.
    return AnalyticsMobile::isInitialized() ? &AnalyticsMobile::service() : nullptr;
}

void MainIOS::onContextCreated() {
    mEngine->start();
}

// The engine makes its root right after its context, and the root takes a while to load: the
// screen shows the launch image meanwhile, as a device's system would, and never an empty one.
// Only a screen that is seen needs it: headless, the first frame comes first, without the cost
// of compositing the image.
void MainIOS::presentLaunchImage() {
    const platform::Window& window = platform::Window::instance();
    // Nothing to present unless the visible window shows this native stage.
    if (!window.isOnScreen() || window.stage() != mNativeStage.get()) return;
    platform::Context3D* context = mEngine->context();
    // Also stops once the background has been removed, the root exists, or no context is available
    // yet.
    if (!mBackground || mBackground->parent() != this || mEngine->root() || !context) return;
    mNativeStage->updateOverlay();
    // Cleared to opaque black, then presented with the overlay just updated.
    context->clear(0, 0, 0, 1);
    context->present();
}

void MainIOS::onRootCreated() {
    // The launch image leaves the display list only if still attached, so a second root event does
    // nothing to it.
    if (mBackground && mBackground->parent() == this) removeChild(mBackground.get());
    showInterstitial();
}

void MainIOS::onActivate() {
    // The engine stopped in onDeactivate runs again.
    mEngine->start();
    // With auto-prompt off in setupRatebox, the game's own dialog is shown from here when the
    // rating conditions are met.
    if (platform::RateBox* rating = ratebox()) {
        rating->onLaunch();
        // A dialog already open stays as it is.
        if (rating->areRatingConditionsMet() && R::game && !R::game->rateBox->visible())
            R::game->rateBox->show();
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
    // Without a game the count is NaN, and 1 < NaN is false, so the first-launch branch is taken;
    // a count of 2 or more shows the cross promotion.
    const double launches = R::game ? StatsRecord::number(R::game->stats(), "launches") : std::nan("");
    log("time to show interstitials", launches);
    if (1 < launches) {
        log("time for crosspromo ");
        // R::game is not null here, since a NaN count never passes the test above.
        R::game->showCrosspromo(makeCrossPromo());
    } else {
        log("first launch, no interstitials!");
    }
}

platform::Ref<CrossPromo> MainIOS::makeCrossPromo() {
    // Each call makes a new promotion object.
    return make<BrevmontPromo>();
}

// A failed set-up is logged and leaves the client unused (its operations only log); the
// services set up after it still are.
void MainIOS::setupStatistics() {
    try {
        // If init throws, the design event and send are skipped and the catch logs it; the
        // constructor goes on to setupGameCenter either way.
        AnalyticsMobile::init(kAnalyticsSecretKey, kAnalyticsGameKey, "1.2", "", std::nullopt, false);
        AnalyticsMobile::newDesignEvent("start game", 1, "the one level");
        AnalyticsMobile::sendData();
    } catch (const std::exception& error) {
        log("analytics not set up:", error.what());
    }
}

void MainIOS::record(std::string call) {
    // Each game-facing call records its name and argument first, such as sendScores 42, even when
    // no service ends up called.
    mServiceCalls.push_back(std::move(call));
}

void MainIOS::listen(platform::EventDispatcher* service, const char* type, platform::EventListener listener) {
    // Added weakly, as in the constructor, and remembered with its service and type so dispose can
    // take it off.
    service->addEventListener(type, listener, 0, true);
    mListening.push_back({service, type, std::move(listener)});
}

// Leaderboards, achievements, sharing, the rating prompt and the installed-app check.

const std::map<std::string, std::string>& MainIOS::achievements() {
    // Built once from kAchievements on the first call; a duplicate key would keep its first id.
    static const std::map<std::string, std::string> sAchievements = [] {
        std::map<std::string, std::string> map;
        for (const Achievement& a : kAchievements)
            map.emplace(a.key, a.id);
        return map;
    }();
    return sAchievements;
}

platform::RateBox* MainIOS::ratebox() const {
    return platform::RateBox::rateBox();
}

void MainIOS::setupRatebox() {
    // Without support nothing is created; onActivate checks ratebox() for null before using it.
    if (!platform::RateBox::isSupported()) return;
    // Where "rate" takes the player: the game's page in the store.
    platform::RateBox::setStoreAddress(Strings::str("zolvane_link_ios"));
    platform::RateBox::create(Config::get(Config::Key::AppStoreId), "", "", "", "", "", 2, 6, 0, 1);
    // The prompt is not shown on its own; onActivate shows the game's dialog when the rating
    // conditions are met.
    platform::RateBox::rateBox()->setAutoPrompt(false);
    platform::RateBox::rateBox()->onLaunch();
}

void MainIOS::setupGameCenter() {
    using platform::GameCenter;
    // Without support no service object is made, and the later report and view calls find
    // gameCenter() null and do nothing.
    if (!GameCenter::isSupported()) {
        log("Gamecenter not supported, non IOS");
        return;
    }
    // What the service's own views list: the game's two boards and nine achievements.
    std::vector<GameCenter::Entry> boards{{kClassicBoard, "Classic"}, {kDarkBoard, "Dark"}};
    std::vector<GameCenter::Entry> entries;
    for (const Achievement& a : kAchievements)
        entries.push_back({a.id, a.title});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    // Described before the service object is created.
    GameCenter::describeGame(std::move(boards), std::move(entries));

    GameCenter::create(nullptr);
    GameCenter* gc = GameCenter::gameCenter();
    gc->authenticateLocalUser(false);
    gc->showAchievementBanners(true);
    using platform::GameCenterErrorEvent;
    using platform::GameCenterEvent;
    using L = platform::EventListener;
    // Only the failure handlers log the service's message, passed through logSafe.
    listen(gc, GameCenterEvent::AUTH_SUCCEEDED, L::bind<&MainIOS::onAuthSucceeded>(this));
    listen(gc, GameCenterErrorEvent::AUTH_FAILED, L::bind<&MainIOS::onAuthFailed>(this));
    listen(gc, GameCenterEvent::LEADERBOARD_VIEW_OPENED, L::bind<&MainIOS::onViewOpened>(this));
    listen(gc, GameCenterEvent::LEADERBOARD_VIEW_CLOSED, L::bind<&MainIOS::onViewClosed>(this));
    listen(gc, GameCenterEvent::SCORE_REPORT_SUCCEEDED, L::bind<&MainIOS::onScoreReported>(this));
    listen(gc, GameCenterErrorEvent::SCORE_REPORT_FAILED, L::bind<&MainIOS::onScoreFailed>(this));
    listen(gc, GameCenterEvent::ACHIEVEMENT_REPORT_SUCCEEDED, L::bind<&MainIOS::onAchievementReported>(this));
    listen(gc, GameCenterErrorEvent::ACHIEVEMENT_REPORT_FAILED, L::bind<&MainIOS::onAchievementFailed>(this));
    if (gc->areBannersAvailable()) gc->showAchievementBanners(true);
}

void MainIOS::onAuthSucceeded(platform::GameCenterEvent&) {
    log("game center logged in.");
}
void MainIOS::onAuthFailed(platform::GameCenterErrorEvent& e) {
    log("game center login failed:", platform::logSafe(e.message()));
}
// Registered but doing nothing, so these events are received and dropped.
void MainIOS::onViewOpened(platform::GameCenterEvent&) {}
void MainIOS::onViewClosed(platform::GameCenterEvent&) {}
void MainIOS::onScoreReported(platform::GameCenterEvent&) {
    log("score submitted!");
}
void MainIOS::onScoreFailed(platform::GameCenterErrorEvent& e) {
    log("an error occurred reporting score:", platform::logSafe(e.message()));
}
void MainIOS::onAchievementReported(platform::GameCenterEvent& e) {
    log("achievement reported!", e.achievementID());
}
void MainIOS::onAchievementFailed(platform::GameCenterErrorEvent& e) {
    log("error reporting achievement:", e.achievementID());
}

// Reported to the board of the current play mode only; without a game or the service nothing is
// reported, though the call is recorded.
void MainIOS::sendScores(unsigned val) {
    record("sendScores " + std::to_string(val));
    log("send scores:", val);
    // Without the service there is nobody to report to.
    platform::GameCenter* gc = platform::GameCenter::gameCenter();
    if (!gc || !R::game) return;
    if (R::game->playmode() == PlayMode::Classic) gc->reportScoreForCategory(val, kClassicBoard, 0);
    if (R::game->playmode() == PlayMode::Dark) gc->reportScoreForCategory(val, kDarkBoard, 0);
}

void MainIOS::sendAchievement(const std::string& id) {
    record("sendAchievement " + id);
    log("send achievement:", id);
    // Looked up by the game's key, such as steps500, which maps to achievement_01.
    const auto found = achievements().find(id);
    // A key without an achievement has nothing to report.
    if (found == achievements().end()) {
        log("no achievement for", id);
        return;
    }
    if (platform::GameCenter* gc = platform::GameCenter::gameCenter())
        gc->reportAchievement(found->second, 100.0);
}

void MainIOS::showLeaderboard() {
    record("showLeaderboard");
    platform::GameCenter* gc = platform::GameCenter::gameCenter();
    if (!gc) return;
    // A signed-out player gets the sign-in interface instead, and this call does not show the
    // board afterwards.
    if (gc->isUserAuthenticated()) {
        // Without a game the classic board is shown.
        const PlayMode playmode = R::game ? R::game->playmode() : PlayMode::Classic;
        if (playmode == PlayMode::Classic) gc->showLeaderboardForCategory(kClassicBoard, "TODAY");
        if (playmode == PlayMode::Dark) gc->showLeaderboardForCategory(kDarkBoard, "TODAY");
        log("Show leaderboard");
    } else {
        gc->showDeferredAuthUI();
        log("tryin to login to gamecenter");
    }
}

void MainIOS::showAchievements() {
    record("showAchievements");
    platform::GameCenter* gc = platform::GameCenter::gameCenter();
    if (!gc) return;
    if (gc->isUserAuthenticated()) {
        gc->showAchievements();
        log("Show achievements");
    } else {
        gc->showDeferredAuthUI();
        log("tryin to login to gamecenter");
    }
}

void MainIOS::saveScreenshot(const std::string& platform) {
    record("saveScreenshot " + platform);
    // The full device size in pixels, not the stage's points.
    auto bitmap = make<platform::BitmapData>(mFscreenWidth, mFscreenHeight, true, 0xFFFFFFFF);
    bool drawn = false;
    try {
        // A failed capture leaves drawn false and the share goes on with the link and message
        // only.
        mEngine->stage()->drawToBitmapData(bitmap, true);
        drawn = true;
    } catch (const std::exception& error) {
        log("no picture of the stage to share:", error.what());
    }
    // Kept in a member, replacing the previous one, for each share.
    mSocial = make<platform::SocialUI>(platform);
    if (drawn) mSocial->addImage(bitmap);
    mSocial->addURL(Strings::str("zolvane_link_ios"));
    // The share text takes the current score, or 0 without a game.
    mSocial->setMessage(substitute(Strings::str("share_text"), R::game ? R::game->scores() : 0));
    mSocial->launch();
}

bool MainIOS::hasApp(const std::string& name) {
    record("hasApp " + name);
    return platform::CanOpenUrl::canOpen(name + "://");
}

// Advertising.

nlohmann::json MainIOS::adkeys() {
    using K = Config::Key;
    // Read from Config on every call and arranged as platform, then network, then banner and
    // interstitial, the path setupAdmob, setupFBAN and loadAdmobInterstitial index.
    auto key = [](K k) { return Config::get(k); };
    return {
        {"android",
         {{"admob",
           {{"banner", key(K::AdAndroidAdmobBanner)}, {"interstitial", key(K::AdAndroidAdmobInterstitial)}}},
          {"fb",
           {{"banner", key(K::AdAndroidFbBanner)}, {"interstitial", key(K::AdAndroidFbInterstitial)}}}}},
        {"ios",
         {{"admob", {{"banner", key(K::AdIosAdmobBanner)}, {"interstitial", key(K::AdIosAdmobInterstitial)}}},
          {"fb", {{"banner", key(K::AdIosFbBanner)}, {"interstitial", key(K::AdIosFbInterstitial)}}}}},
    };
}

platform::IAd* MainIOS::iad() const {
    return platform::IAd::iAd();
}
platform::AdMob* MainIOS::admob() const {
    return platform::AdMob::admob();
}

void MainIOS::setupIAD() {
    platform::IAd::create();
    platform::IAd* client = platform::IAd::iAd();
    using platform::IAd;
    listen(client, IAd::INTERSTITIAL_LOADED, platform::EventListener::bind<&MainIOS::onIadLoaded>(this));
    listen(client, IAd::INTERSTITIAL_FAILED, platform::EventListener::bind<&MainIOS::onIadFailed>(this));
    listen(client, IAd::INTERSTITIAL_DISMISSED,
           platform::EventListener::bind<&MainIOS::onIadDismissed>(this));
}

void MainIOS::setupAdmob() {
    using platform::AdMob;
    using platform::AdMobEvent;
    const nlohmann::json keys = adkeys();
    // AdMob gets both platforms' banner keys; the fb ads below use only the ios keys.
    AdMob::init(keys["android"]["admob"]["banner"], keys["ios"]["admob"]["banner"]);
    listen(AdMob::admob(), AdMobEvent::RECEIVED_AD,
           platform::EventListener::bind<&MainIOS::onAdmobReceived>(this));
    listen(AdMob::admob(), AdMobEvent::FAILED_TO_RECEIVE_AD,
           platform::EventListener::bind<&MainIOS::onAdmobFailed>(this));
    listen(AdMob::admob(), AdMobEvent::SCREEN_DISMISSED,
           platform::EventListener::bind<&MainIOS::onAdmobDismissed>(this));
}

void MainIOS::setupFBAN() {
    using platform::FPAdEvent;
    using L = platform::EventListener;
    const nlohmann::json keys = adkeys();
    platform::FPAdSettings::addTestDevice(Config::get(Config::Key::AdTestDevice));
    mFbInterstitial = make<platform::FPInterstitialAd>(keys["ios"]["fb"]["interstitial"]);
    listen(mFbInterstitial.get(), FPAdEvent::DID_LOAD, L::bind<&MainIOS::onFbInterstitialLoaded>(this));
    listen(mFbInterstitial.get(), FPAdEvent::DID_FAIL, L::bind<&MainIOS::onFbInterstitialFailed>(this));
    listen(mFbInterstitial.get(), FPAdEvent::DID_CLOSE, L::bind<&MainIOS::onFbInterstitialClosed>(this));
    mFbBanner =
        make<platform::FPBannerAd>(keys["ios"]["fb"]["banner"], platform::FPBannerSize::height50Banner);
    // The banner starts hidden and is shown only by onFbBannerLoaded.
    mFbBanner->ui.view->setHidden(true);
    listen(mFbBanner.get(), FPAdEvent::DID_LOAD, L::bind<&MainIOS::onFbBannerLoaded>(this));
    listen(mFbBanner.get(), FPAdEvent::DID_FAIL, L::bind<&MainIOS::onFbBannerFailed>(this));
    // The first interstitial request; onFbInterstitialClosed, onIadDismissed and onAdmobDismissed
    // request the next.
    mFbInterstitial->loadAd();
}

// Asks for an fb banner; onFbBannerLoaded or onFbBannerFailed then decides which network fills the
// place.
void MainIOS::showBanner() {
    record("showBanner");
    mFbBanner->loadAd();
    // While no AdMob banner is marked shown, any hidden one is kept hidden as the fb banner loads.
    if (!adShown) hideAdmobBanner();
}

void MainIOS::onFbBannerLoaded() {
    log("fb banner loaded");
    platform::FPuiView& view = *mFbBanner->ui.view;
    // Attached at the bottom only the first time, when the view has no parent; the next line sets
    // y so a 50-high banner on a 568-high root sits at 518.
    if (!view.parent()) mFbBanner->show("bottom");
    // The banner's bottom edge on the screen's bottom edge.
    view.setY(platform::FPuiView::root()->frame().height - view.frame().height);
    view.setHidden(false);
    fbShown = true;
    // One banner at a time: the AdMob one is hidden once fb shows.
    hideAdmobBanner();
}

// An AdMob banner already showing stays; otherwise one is requested to take the place.
void MainIOS::onFbBannerFailed() {
    log("fb banner not loaded...");
    fbShown = false;
    if (adShown) {
        log("...and admob is already shown");
        return;
    }
    log("...try admob");
    // Made and loaded hidden; shown when it arrives, if the place is still empty.
    platform::AdMob::showAd("SMART_BANNER", "CENTER", "BOTTOM", 0, 0);
    hideAdmobBanner();
}

void MainIOS::onAdmobReceived(platform::AdMobEvent& e) {
    try {
        // Interstitial arrivals leave the banner state alone.
        if (e.isInterstitial()) {
            log("admob Interstitial receive");
            return;
        }
        log("admob banner receive");
        // An fb banner that arrived meanwhile keeps the place, and AdMob's stays hidden.
        if (fbShown) {
            hideAdmobBanner();
        } else {
            mFbBanner->ui.view->setHidden(true);
            platform::AdMob::setVisibility(true);
            log("admob banner loaded, and place is empty, so show it");
            // Marks AdMob as the banner shown, so a later fb failure does not request another.
            adShown = true;
        }
    } catch (const std::exception&) {
        // Visibility calls may throw when no AdMob ad exists.
        log("no ad present to change visibility of");
    }
}

void MainIOS::onAdmobFailed(platform::AdMobEvent& e) {
    // A missing interstitial says nothing about the banner on the screen.
    if (e.isInterstitial()) {
        log("failed to receive admob interstitial");
        return;
    }
    log("failed to receive admob banner");
    hideAdmobBanner();
    // The banner failed, so none from AdMob is marked shown.
    adShown = false;
}

void MainIOS::hideAdmobBanner() {
    try {
        platform::AdMob::setVisibility(false);
        // When setVisibility throws, adShown keeps its value.
        adShown = false;
    } catch (const platform::Error&) {
        log(" no admob present to change visibility of");
    }
}

void MainIOS::hideBanner() {
    record("hideBanner");
    // Hides every network's banner: iAd's if present, AdMob's and fb's.
    if (platform::IAd* client = iad()) client->setBannerVisibility(false, true);
    hideAdmobBanner();
    mFbBanner->ui.view->setHidden(true);
}

void MainIOS::onFbInterstitialLoaded() {
    log("fb interstitial loaded");
}

void MainIOS::onFbInterstitialFailed(platform::FPAdEvent& e) {
    log("fb interstitial wasnt loaded:", platform::logSafe(e.error().description));
    platform::IAd* client = iad();
    if (client && client->isInterstitialAvailable()) {
        client->loadInterstitial(false);
    } else {
        // Without iAd the chain goes on to AdMob, or no interstitial would load again.
        loadAdmobInterstitial();
    }
}

void MainIOS::onFbInterstitialClosed() {
    log("fb interstitial closed");
    // Each closed fb interstitial requests the next, so one is always on its way.
    mFbInterstitial->loadAd();
}

// Only logs; a loaded iAd interstitial is shown later by showAdmobBig, if at all.
void MainIOS::onIadLoaded() {
    // Anything but the menu or a run under way (the end of a run, a cover) is not interrupted.
    if (R::game && R::game->mode() != GameMode::Menu && R::game->mode() != GameMode::Playing) {
        log("iad banner has loaded but we dont interrupt the game");
    } else {
        log("loaded iad interstitial");
    }
}

void MainIOS::onIadFailed() {
    log("iad interstitial load failed");
    // The interstitial chain then falls to AdMob.
    loadAdmobInterstitial();
}

void MainIOS::loadAdmobInterstitial() {
    const nlohmann::json keys = adkeys();
    platform::AdMob::loadInterstitial(keys["android"]["admob"]["interstitial"], false,
                                      keys["ios"]["admob"]["interstitial"]);
}

void MainIOS::onIadDismissed() {
    log("reload iad");
    // The next interstitial request goes back to fb, the head of the chain.
    if (mFbInterstitial) mFbInterstitial->loadAd();
}

void MainIOS::onAdmobDismissed() {
    if (mFbInterstitial) mFbInterstitial->loadAd();
}

// Shows at most one interstitial, in the order fb, iAd, AdMob, whichever is ready first; with none
// ready it does nothing.
void MainIOS::showAdmobBig() {
    record("showAdmobBig");
    platform::IAd* iadClient = iad();
    if (mFbInterstitial && mFbInterstitial->isAdValid()) {
        mFbInterstitial->show();
    } else if (iadClient && iadClient->isInterstitialReady()) {
        iadClient->showPendingInterstitial();
    } else if (admob() && platform::AdMob::isInterstitialReady()) {
        platform::AdMob::showPendingInterstitial();
    }
}

} // namespace zolvane
