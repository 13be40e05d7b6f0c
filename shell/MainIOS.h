#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Shell.h"
#include "platform/EventDispatcher.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

namespace engine {
class Engine;
}
namespace platform {
class AdMobEvent;
class Bitmap;
class FPAdEvent;
class FPBannerAd;
class FPInterstitialAd;
class GameCenterErrorEvent;
class GameCenterEvent;
class SocialUI;
class Stage;
} // namespace platform

namespace zolvane {

class CrossPromo;

// The application's document object and its shell: made once on the native stage, it fits the
// game to the screen, shows the launch image until the game exists, creates the engine with
// `Game` as its root, follows the application's activation and deactivation, and offers the
// game its services (`Shell`, reached through `R::main`).
class MainIOS : public platform::Sprite, public Shell {
public:
    // What a screen of fscreenWidth × fscreenHeight device pixels runs as: the platform code,
    // the nearest aspect of the table ("3/4", "2/3", "16/9", "16/10", "3/5"), the logical stage
    // in points and the launch image's asset (none for "16/10" and "3/5").
    struct ScreenFit {
        unsigned os = 0;
        std::string aspect;
        int screenWidth = 0;
        int screenHeight = 0;
        const char* launchImage = nullptr;
    };
    static ScreenFit fitScreen(int fscreenWidth, int fscreenHeight, const std::string& osText);
    // Starts on the worker thread, before the window and its GPU context are made, what a start
    // on a screen of that size will wait for: its launch image, the atlases of the resolution
    // the game will choose and the audio library. The constructor prepares whatever was not (or
    // was for another screen) itself.
    static void prepare(int fscreenWidth, int fscreenHeight);

    // Adds itself to the native stage first, as the runtime's document object is.
    explicit MainIOS(platform::Ref<platform::Stage> nativeStage);
    ~MainIOS() override;
    // Stops listening, disposes the engine (and with it the game) and lets the analytics client
    // go, its queue stored for the next start.
    void dispose();

    // Shell.
    int screenWidth() const override { return mScreenWidth; }
    int screenHeight() const override { return mScreenHeight; }
    int fscreenWidth() const override { return mFscreenWidth; }
    int fscreenHeight() const override { return mFscreenHeight; }
    unsigned os() const override { return mOs; }
    engine::Engine* engine() const override { return mEngine.get(); }
    Analytics* analytics() const override;
    platform::RateBox* ratebox() const override;
    platform::IAd* iad() const override;
    platform::AdMob* admob() const override;
    void showBanner() override;
    void hideBanner() override;
    void showAdmobBig() override;
    void sendScores(unsigned val) override;
    void sendAchievement(const std::string& id) override;
    void showLeaderboard() override;
    void showAchievements() override;
    void saveScreenshot(const std::string& platform) override;
    bool hasApp(const std::string& name) override;

    // Every service operation the game asked for, in order ("sendScores 12").
    const std::vector<std::string>& serviceCalls() const noexcept { return mServiceCalls; }

    const std::string& aspect() const noexcept { return mAspect; }
    // The launch image while it is shown.
    platform::Bitmap* background() const noexcept { return mBackground.get(); }

    // The launch-image assets; none after construction, whichever was shown.
    const char* Background = "Default_2x_png";
    const char* BackgroundIpad = "Default~ipad_png";
    const char* Background568 = "Default-568h_2x_png";
    const char* BackgroundIpadAir = "Default_2x~ipad_png";

    // From the second launch on, the cross-promotion panel instead of an advertisement.
    void showInterstitial();
    // Hides the AdMob banner; without one, logs that there is none.
    void hideAdmobBanner();

    // The game's achievement keys ("share") and their Game Center ids ("achievement_08").
    static const std::map<std::string, std::string>& achievements();
    // The ad identifiers by platform, network and format (adkeys()["ios"]["fb"]["banner"]),
    // from the deployment values (Config).
    static nlohmann::json adkeys();

    // The share sheet of the last `saveScreenshot`.
    platform::SocialUI* social() const noexcept { return mSocial.get(); }
    platform::FPInterstitialAd* fbInterstitial() const noexcept { return mFbInterstitial.get(); }
    platform::FPBannerAd* fbBanner() const noexcept { return mFbBanner.get(); }
    // The Audience Network banner has loaded and holds the banner place; the AdMob banner has
    // been made visible.
    bool fbShown = false;
    bool adShown = false;

    void setupIAD();
    void setupAdmob();
    void setupFBAN();
    void setupRatebox();
    void setupStatistics();
    void setupGameCenter();

private:
    void onContextCreated();
    void presentLaunchImage();
    void onRootCreated();
    void onActivate();
    void onDeactivate();
    void record(std::string call);
    platform::Ref<CrossPromo> makeCrossPromo();
    // Listens weakly to a service, until `dispose`.
    void listen(platform::EventDispatcher* service, const char* type, platform::EventListener listener);

    // Leaderboards and achievements.
    void onAuthSucceeded(platform::GameCenterEvent& e);
    void onAuthFailed(platform::GameCenterErrorEvent& e);
    void onViewOpened(platform::GameCenterEvent& e);
    void onViewClosed(platform::GameCenterEvent& e);
    void onScoreReported(platform::GameCenterEvent& e);
    void onScoreFailed(platform::GameCenterErrorEvent& e);
    void onAchievementReported(platform::GameCenterEvent& e);
    void onAchievementFailed(platform::GameCenterErrorEvent& e);

    // Advertising.
    void onFbBannerLoaded();
    void onFbBannerFailed();
    void onAdmobReceived(platform::AdMobEvent& e);
    void onAdmobFailed(platform::AdMobEvent& e);
    void onAdmobDismissed();
    void onFbInterstitialLoaded();
    void onFbInterstitialFailed(platform::FPAdEvent& e);
    void onFbInterstitialClosed();
    void onIadLoaded();
    void onIadFailed();
    void onIadDismissed();
    void loadAdmobInterstitial();

    platform::Ref<platform::Stage> mNativeStage;
    platform::Ref<engine::Engine> mEngine;
    platform::Ref<platform::Bitmap> mBackground;
    unsigned mOs = 0;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    int mFscreenWidth = 0;
    int mFscreenHeight = 0;
    std::string mAspect;
    bool mListeningToApplication = false;
    std::vector<std::string> mServiceCalls;
    platform::Ref<platform::SocialUI> mSocial;
    platform::Ref<platform::FPInterstitialAd> mFbInterstitial;
    platform::Ref<platform::FPBannerAd> mFbBanner;
    struct Listening {
        platform::Weak<platform::EventDispatcher> service;
        std::string type;
        platform::EventListener listener;
    };
    std::vector<Listening> mListening;
};

} // namespace zolvane
