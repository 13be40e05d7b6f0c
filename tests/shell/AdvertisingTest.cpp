/*
 * Tests how the shell places banner and full-screen ads across three networks, with each network's
 * answers scripted through `AdNetworks` before the shell is built. A single banner place is
 * shared: the Audience Network's banner takes it when loaded, AdMob's fills it only while it is
 * empty, and hiding the banners keeps the Audience Network's claim on it. Interstitials load
 * through a chain (Audience Network, then iAd when available, then AdMob) that moves on only after
 * a failure. The big ad shown is the first one ready in that order, and closing any interstitial
 * starts the chain again. Service calls and log lines are recorded in order, so the expected lists
 * also check the sequence of calls.
 */
#include <functional>

#include "game/Game.h"
#include "platform/FPBannerAd.h"
#include "platform/FPInterstitialAd.h"
#include "platform/FPuiView.h"
#include "screens/MenuLayer.h"
#include "tests/shell/StartUpFixture.h"
#include "tests/support/GameModes.h"

namespace {

using platform::AdMob;
using platform::AdNetworks;
using platform::ServiceAnswer;
using platform::ServiceCalls;
using Lines = std::vector<std::string>;
using Network = AdNetworks::Network;
using Format = AdNetworks::Format;
using zolvane::GameMode;

// The shell of a 640 × 960 phone with its game built; each test scripts the ad networks first.
class Advertising : public StartUp {
protected:
    // `make` queues start-up work, including the first interstitial chain, on the main loop;
    // running it before clearing the log and calls leaves each test only what its own steps cause.
    zolvane::Game& started() {
        make(640, 960);
        platform::MainLoop::instance().runPending();
        log.clear();
        ServiceCalls::clear();
        return *zolvane::R::game;
    }
    void runPending() { platform::MainLoop::instance().runPending(); }

    platform::FPuiView& fbView() { return *shell->fbBanner()->ui.view; }

    // The calls that load an interstitial, in order.
    static Lines interstitialLoads() {
        // The Audience Network's load is matched exactly; the iAd and AdMob loads are matched by
        // prefix because their recorded calls carry arguments.
        Lines loads;
        for (const std::string& call : ServiceCalls::all())
            if (call == "FPInterstitialAd.loadAd" || call.rfind("IAd.loadInterstitial", 0) == 0 ||
                call.rfind("AdMob.loadInterstitial", 0) == 0)
                loads.push_back(call);
        return loads;
    }
    // Collects the banner calls of all three networks by prefix, keeping the order in which they
    // were made.
    static Lines bannerCalls() {
        Lines calls;
        for (const std::string& call : ServiceCalls::all())
            if (call.rfind("AdMob.setVisibility", 0) == 0 || call.rfind("AdMob.showAd", 0) == 0 ||
                call.rfind("FPBannerAd.", 0) == 0 || call.rfind("IAd.setBannerVisibility", 0) == 0)
                calls.push_back(call);
        return calls;
    }
};

TEST_F(Advertising, TheFirstBannerFindsNoAdMobBannerToHideAndTheAudienceNetworksTakesThePlace) {
    started();
    EXPECT_NE(shell->iad(), nullptr);
    EXPECT_NE(shell->admob(), nullptr);
    EXPECT_TRUE(fbView().hidden());
    shell->showBanner();
    // `showBanner` tries to hide AdMob at once, before any load result; the Audience Network's
    // answer only arrives once the pending work runs.
    EXPECT_EQ(log.lines(), Lines{" no admob present to change visibility of"});
    EXPECT_FALSE(shell->adShown);
    runPending();
    EXPECT_EQ(log.lines(), (Lines{" no admob present to change visibility of", "fb banner loaded",
                                  " no admob present to change visibility of"}));
    EXPECT_TRUE(shell->fbShown);
    EXPECT_FALSE(fbView().hidden());
    EXPECT_EQ(fbView().parent(), platform::FPuiView::root());
    // 480 points high, the banner 50: its bottom edge on the screen's.
    EXPECT_DOUBLE_EQ(fbView().y(), 430);
    EXPECT_TRUE(fbView().isOnScreen());
    // AdMob is hidden both before and after the Audience Network's banner is placed at the bottom.
    EXPECT_EQ(bannerCalls(), (Lines{"FPBannerAd.loadAd", "AdMob.setVisibility false",
                                    "FPBannerAd.show bottom", "AdMob.setVisibility false"}));
}

TEST_F(Advertising, WhenTheAudienceNetworkFailsAdMobFillsThePlaceUntilTheAudienceNetworkLoads) {
    // Scripted before `started`, so the very first Audience Network banner load fails.
    AdNetworks::script(Network::AudienceNetwork, Format::Banner, ServiceAnswer::fail("No fill"));
    started();
    shell->showBanner();
    runPending();
    EXPECT_EQ(log.lines(),
              (Lines{" no admob present to change visibility of", "fb banner not loaded...", "...try admob",
                     "admob banner receive", "admob banner loaded, and place is empty, so show it"}));
    // AdMob's banner is requested as a smart banner at the bottom centre. It becomes visible only
    // once it has arrived and found the place empty.
    EXPECT_EQ(bannerCalls(), (Lines{"FPBannerAd.loadAd", "AdMob.setVisibility false",
                                    "AdMob.showAd SMART_BANNER CENTER BOTTOM 0 0",
                                    "AdMob.setVisibility false", "AdMob.setVisibility true"}));
    EXPECT_TRUE(shell->adShown);
    EXPECT_FALSE(shell->fbShown);
    EXPECT_TRUE(AdMob::admob()->isBannerOnScreen());

    // The next failure leaves AdMob's banner where it is.
    log.clear();
    shell->showBanner();
    runPending();
    EXPECT_EQ(log.lines(), (Lines{"fb banner not loaded...", "...and admob is already shown"}));

    // The Audience Network's banner loads at last: AdMob's makes way.
    AdNetworks::script(Network::AudienceNetwork, Format::Banner, ServiceAnswer::succeed());
    shell->showBanner();
    runPending();
    EXPECT_TRUE(shell->fbShown);
    EXPECT_FALSE(shell->adShown);
    EXPECT_FALSE(AdMob::admob()->isBannerOnScreen());
    EXPECT_TRUE(fbView().isOnScreen());
}

// A failed AdMob interstitial only logs the failure; the AdMob banner already in the place stays
// on screen.
TEST_F(Advertising, AMissingAdMobInterstitialLeavesAdMobsBannerOnTheScreen) {
    AdNetworks::script(Network::AudienceNetwork, Format::Banner, ServiceAnswer::fail("No fill"));
    AdNetworks::script(Network::AdMob, Format::Interstitial, ServiceAnswer::fail("No fill"));
    started();
    shell->showBanner();
    runPending();
    ASSERT_TRUE(shell->adShown);
    AdMob::loadInterstitial("a", false, "b");
    runPending();
    EXPECT_EQ(log.lines().back(), "failed to receive admob interstitial");
    EXPECT_TRUE(shell->adShown);
    EXPECT_TRUE(AdMob::admob()->isBannerOnScreen());
}

TEST_F(Advertising, HidingTheBannersKeepsTheAudienceNetworksPlaceForTheNextBanner) {
    // `later()` holds AdMob's banner answer until `answerHeld` releases it, so it can arrive after
    // the Audience Network has taken the place.
    AdNetworks::script(Network::AdMob, Format::Banner, ServiceAnswer::later());
    started();
    // An AdMob banner is on its way when the Audience Network's arrives.
    AdNetworks::script(Network::AudienceNetwork, Format::Banner, ServiceAnswer::fail("No fill"));
    shell->showBanner();
    runPending();
    AdNetworks::script(Network::AudienceNetwork, Format::Banner, ServiceAnswer::succeed());
    shell->showBanner();
    runPending();
    ASSERT_TRUE(shell->fbShown);

    ServiceCalls::clear();
    shell->hideBanner();
    // Hiding hides the iAd banner and AdMob, and hides the Audience Network's view, but `fbShown`
    // stays true, so the place is still claimed.
    EXPECT_EQ(bannerCalls(), (Lines{"IAd.setBannerVisibility false true", "AdMob.setVisibility false"}));
    EXPECT_TRUE(fbView().hidden());
    EXPECT_FALSE(fbView().isOnScreen());
    EXPECT_TRUE(shell->fbShown);
    // AdMob's banner arrives: the place is taken, so it stays hidden.
    AdMob::admob()->answerHeld(ServiceAnswer::succeed());
    runPending();
    EXPECT_FALSE(AdMob::admob()->isBannerOnScreen());
    EXPECT_FALSE(shell->adShown);
    shell->showBanner();
    runPending();
    // The next `showBanner` brings the Audience Network's view back, because it still holds the
    // place.
    EXPECT_TRUE(fbView().isOnScreen());
}

TEST_F(Advertising, TheBigAdvertisementIsTheFirstReadyInTheNetworksOrder) {
    struct Case {
        bool fb;
        bool iad;
        bool admob;
        const char* shown;
    };
    // Ready networks are tried in the order Audience Network, iAd, AdMob, and the first ready one
    // is shown.
    const Case cases[] = {
        {true, true, true, "Audience Network"},
        {true, false, false, "Audience Network"},
        {false, true, true, "iAd"},
        {false, true, false, "iAd"},
        {false, false, true, "AdMob"},
        {false, false, false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fb ? "fb " : "") + (c.iad ? "iad " : "") + (c.admob ? "admob" : ""));
        // The previous case's shell is disposed and the services reset, so each case starts from
        // its own scripts; the first pass has no shell yet.
        if (shell) shell->dispose();
        resetServices();
        auto answer = [](bool ready) {
            return ready ? ServiceAnswer::succeed() : ServiceAnswer::fail("No fill");
        };
        AdNetworks::script(Network::AudienceNetwork, Format::Interstitial, answer(c.fb));
        AdNetworks::script(Network::IAd, Format::Interstitial, answer(c.iad));
        AdNetworks::script(Network::AdMob, Format::Interstitial, answer(c.admob));
        started();
        // Each network's own interstitial, whatever the chain loaded.
        shell->iad()->loadInterstitial(false);
        AdMob::loadInterstitial("a", false, "b");
        runPending();

        shell->showAdmobBig();
        const std::string shown = shell->fbInterstitial()->isShowing()      ? "Audience Network"
                                  : shell->iad()->isInterstitialShowing()   ? "iAd"
                                  : AdMob::admob()->isInterstitialShowing() ? "AdMob"
                                                                            : "none";
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(Advertising, AFailedInterstitialLoadsTheNextNetworksInTurn) {
    struct Case {
        const char* name;
        bool fb;
        bool iadAvailable;
        bool iad;
        Lines loads;
        const char* lastLine;
    };
    // The exact call the chain's AdMob load records, with its arguments as logged.
    const std::string admob = "AdMob.loadInterstitial ca-app-pub-0000000000000000/0000000002 false "
                              "ca-app-pub-0000000000000000/0000000004";
    const Case cases[] = {
        {"the first loads", true, true, true, {"FPInterstitialAd.loadAd"}, "fb interstitial loaded"},
        {"the first fails",
         false,
         true,
         true,
         {"FPInterstitialAd.loadAd", "IAd.loadInterstitial false"},
         "loaded iad interstitial"},
        {"the first two fail",
         false,
         true,
         false,
         {"FPInterstitialAd.loadAd", "IAd.loadInterstitial false", admob},
         "failed to receive admob interstitial"},
        // Without iAd the chain goes on to AdMob all the same.
        {"the first fails, no iAd",
         false,
         false,
         true,
         {"FPInterstitialAd.loadAd", admob},
         "failed to receive admob interstitial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (shell) shell->dispose();
        resetServices();
        ServiceCalls::clear();
        // Set before the shell is built, so the chain knows whether to skip iAd.
        platform::IAd::setInterstitialAvailable(c.iadAvailable);
        AdNetworks::script(Network::AudienceNetwork, Format::Interstitial,
                           c.fb ? ServiceAnswer::succeed() : ServiceAnswer::fail("No fill"));
        AdNetworks::script(Network::IAd, Format::Interstitial,
                           c.iad ? ServiceAnswer::succeed() : ServiceAnswer::fail("No fill"));
        // AdMob always fails, so in each case where the chain reaches AdMob it ends on a failure
        // line.
        AdNetworks::script(Network::AdMob, Format::Interstitial, ServiceAnswer::fail("No fill"));
        // The shell is built with `make` rather than `started`, because `started` clears the calls
        // and log that this test checks.
        make(640, 960);
        runPending();
        EXPECT_EQ(interstitialLoads(), c.loads);
        EXPECT_EQ(log.lines().back(), c.lastLine);
        EXPECT_EQ(logged("fb interstitial wasnt loaded: No fill"), !c.fb);
    }
}

TEST_F(Advertising, ClosingAnyInterstitialLoadsTheAudienceNetworksAgain) {
    struct Case {
        const char* name;
        Network shows;
        std::function<void(zolvane::MainIOS&)> close;
        const char* line;
    };
    const Case cases[] = {
        {"Audience Network", Network::AudienceNetwork,
         [](zolvane::MainIOS& m) { m.fbInterstitial()->dismiss(); }, "fb interstitial closed"},
        {"iAd", Network::IAd, [](zolvane::MainIOS& m) { m.iad()->dismissInterstitial(); }, "reload iad"},
        {"AdMob", Network::AdMob, [](zolvane::MainIOS&) { AdMob::admob()->dismissInterstitial(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (shell) shell->dispose();
        resetServices();
        // Only the network under test succeeds, so the big ad shown is that network's
        // interstitial.
        for (Network n : {Network::AudienceNetwork, Network::IAd, Network::AdMob})
            AdNetworks::script(n, Format::Interstitial,
                               n == c.shows ? ServiceAnswer::succeed() : ServiceAnswer::fail("No fill"));
        started();
        shell->iad()->loadInterstitial(false);
        AdMob::loadInterstitial("a", false, "b");
        runPending();
        shell->showAdmobBig();
        ServiceCalls::clear();
        log.clear();
        c.close(*shell);
        runPending();
        ASSERT_FALSE(interstitialLoads().empty());
        EXPECT_EQ(interstitialLoads().front(), "FPInterstitialAd.loadAd");
        // Closing an AdMob interstitial logs no line of its own, so the first line is the Audience
        // Network's failure from the reload.
        EXPECT_EQ(log.lines().front(), c.line ? c.line : "fb interstitial wasnt loaded: No fill");
    }
}

TEST_F(Advertising, AnIAdInterstitialLoadedAfterARunEndedOnlySaysSo) {
    AdNetworks::script(Network::AudienceNetwork, Format::Interstitial, ServiceAnswer::fail("No fill"));
    zolvane::Game& game = started();
    const auto cover = platform::make<engine::Sprite>();
    const struct {
        GameMode mode;
        std::function<void()> enter;
    } cases[] = {
        {GameMode::Losing,
         [&] {
             // A run start at which no interstitial is due.
             game.stats()["plays"] = 1;
             game.mainmenu->hide();
             game.startRun(zolvane::PlayMode::Classic);
             game.lose();
         }},
        {GameMode::GameOver, [&] { game.endLoss(); }},
        {GameMode::Modal, [&] { game.openCover(*cover); }},
        {GameMode::Menu,
         [&] {
             game.closeCover(*cover);
             game.mainmenu->show();
         }},
    };
    // The cases run in order, each entering its mode from the state the one before left: losing,
    // then game over, then a modal cover, then the menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(code(c.mode));
        c.enter();
        ASSERT_EQ(game.mode(), c.mode);
        runPending();
        log.clear();
        shell->iad()->loadInterstitial(false);
        runPending();
        // Outside the menu the loaded iAd interstitial only logs that it waits; in the menu it is
        // reported as loaded, and in no mode is it shown.
        EXPECT_EQ(log.lines(),
                  Lines{c.mode != GameMode::Menu ? "iad banner has loaded but we dont interrupt the game"
                                                 : "loaded iad interstitial"});
        EXPECT_FALSE(shell->iad()->isInterstitialShowing());
    }
}

} // namespace
