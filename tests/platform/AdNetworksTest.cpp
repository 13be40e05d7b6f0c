/*
 * Tests the simulated advertising layer: the generic banner and interstitial classes, AdMob and
 * IAd, driven through the fixture's event recording (hear, heard) and its queue of pending work
 * (runPending). In these tests a load's answer arrives only when runPending runs, so each test
 * starts loads, runs the queue, then compares the names of the events heard, in order. What
 * reaches the screen is checked with shown, which samples the stage's overlay of native views.
 * Input reaches the stage as mouse events, taps and key releases, and tests check which of it the
 * game's own listeners saw.
 */
#include "platform/AdMobEvent.h"
#include "platform/AdPlaceholder.h"
#include "platform/Error.h"
#include "platform/FPAdEvent.h"
#include "platform/FPBannerAd.h"
#include "platform/FPInterstitialAd.h"
#include "platform/FPuiView.h"
#include "tests/platform/ServiceFixture.h"

namespace {

using platform::AdMob;
using platform::AdMobEvent;
using platform::AdNetworks;
using platform::FPAdEvent;
using platform::ServiceAnswer;
using Lines = std::vector<std::string>;
using Network = AdNetworks::Network;
using AdFormat = AdNetworks::Format;

// The service fixture plus a probe of the native-view overlay and the colour that placeholder
// creatives are drawn in.
class AdNetworksTest : public ServiceFixture {
protected:
    // The colour of a pixel of the native views as the screen shows them, at a point.
    uint32_t shown(double x, double y) {
        // The overlay is brought up to date before it is read, so a view shown or hidden just
        // before counts.
        stage->updateOverlay();
        const auto& overlay = stage->overlayBitmap();
        // The overlay is read at twice the given coordinates, so point (10, 455) reads pixel (20,
        // 910); without an overlay the answer is 0, the same as a clear pixel.
        return overlay ? overlay->getPixel32(static_cast<int>(x * 2), static_cast<int>(y * 2)) : 0;
    }
    // The colour the tests expect wherever a placeholder creative is on screen.
    static constexpr uint32_t kPlaceholderYellow = 0xffffd23f;
};

TEST_F(AdNetworksTest, ABannersViewShowsItsCreativeOnlyInTheRootNotHiddenAndLoaded) {
    auto banner = platform::make<platform::FPBannerAd>("p1", platform::FPBannerSize::height50Banner);
    hear(*banner, {FPAdEvent::DID_LOAD, FPAdEvent::DID_FAIL});
    platform::FPuiView& view = *banner->ui.view;
    EXPECT_EQ(view.parent(), nullptr);
    EXPECT_DOUBLE_EQ(view.frame().height, 50);
    // With a root 480 high and a banner 50 high, a banner placed at the bottom sits at y = 480 -
    // 50 = 430, as checked below.
    EXPECT_DOUBLE_EQ(platform::FPuiView::root()->frame().height, 480);

    banner->loadAd();
    // The load's answer waits in the pending queue, so nothing is heard until runPending.
    EXPECT_TRUE(heard.empty());
    runPending();
    EXPECT_EQ(heard, Lines{"didLoad"});
    // Loaded is not shown: the view has no parent until show.
    EXPECT_FALSE(view.isOnScreen());
    banner->show("bottom");
    EXPECT_EQ(view.parent(), platform::FPuiView::root());
    EXPECT_DOUBLE_EQ(view.y(), 430);
    EXPECT_TRUE(view.isOnScreen());
    // (10, 455) falls inside the banner's band from 430 to 480; (160, 400) lies above it and reads
    // clear.
    EXPECT_EQ(shown(10, 455), kPlaceholderYellow);
    EXPECT_EQ(shown(160, 400), 0u);
    // Hiding keeps the view in the root but takes it off screen and out of the overlay.
    view.setHidden(true);
    EXPECT_FALSE(view.isOnScreen());
    EXPECT_EQ(shown(10, 455), 0u);
}

TEST_F(AdNetworksTest, WithoutANetworkEveryLoadFails) {
    // Every network and format now answers with the kOffline failure.
    AdNetworks::setAll(ServiceAnswer::fail(AdNetworks::kOffline));
    auto banner = platform::make<platform::FPBannerAd>("p1", platform::FPBannerSize::height50Banner);
    auto interstitial = platform::make<platform::FPInterstitialAd>("p2");
    std::string reason;
    // The interstitial is not passed to hear, so its failure appears only through this listener's
    // copy of the error description.
    interstitial->addEventListener(
        FPAdEvent::DID_FAIL,
        platform::EventListener::keyed(&reason, [&](FPAdEvent& e) { reason = e.error().description; }));
    hear(*banner, {FPAdEvent::DID_LOAD, FPAdEvent::DID_FAIL});
    AdMob::init("a", "b");
    hear(*AdMob::admob(), {AdMobEvent::RECEIVED_AD, AdMobEvent::FAILED_TO_RECEIVE_AD});
    platform::IAd::create();
    hear(*platform::IAd::iAd(), {platform::IAd::INTERSTITIAL_LOADED, platform::IAd::INTERSTITIAL_FAILED});

    banner->loadAd();
    interstitial->loadAd();
    AdMob::showAd("SMART_BANNER", "CENTER", "BOTTOM", 0, 0);
    AdMob::loadInterstitial("a", false, "b");
    platform::IAd::iAd()->loadInterstitial(false);
    runPending();
    // One didFail for the banner, two FAILED_TO_RECEIVE_AD from AdMob (its banner from showAd and
    // its interstitial), then IAd's failure; the generic interstitial adds nothing here.
    EXPECT_EQ(heard,
              (Lines{"didFail", "FAILED_TO_RECEIVE_AD", "FAILED_TO_RECEIVE_AD", "iadInterstitialAdFailed"}));
    EXPECT_EQ(reason, "The Internet connection appears to be offline.");
    // A failed load leaves neither interstitial ready.
    EXPECT_FALSE(interstitial->isAdValid());
    EXPECT_FALSE(AdMob::isInterstitialReady());
}

TEST_F(AdNetworksTest, AdMobsBannerCanOnlyBeShownOrHiddenOnceItExists) {
    // Showing or hiding before any AdMob banner exists throws platform::Error.
    try {
        AdMob::setVisibility(false);
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "AdMob: there is no banner to show or hide");
    }
    AdMob::init("a", "b");
    std::vector<bool> interstitial;
    AdMob::addEventListener(AdMobEvent::RECEIVED_AD,
                            platform::EventListener::keyed(&interstitial, [&](AdMobEvent& e) {
                                interstitial.push_back(e.isInterstitial());
                            }));
    // A banner made again drops the first one's answer.
    AdNetworks::script(Network::AdMob, AdFormat::Banner, ServiceAnswer::later());
    AdMob::showAd("SMART_BANNER", "CENTER", "BOTTOM", 0, 0);
    AdMob::showAd("SMART_BANNER", "CENTER", "BOTTOM", 0, 0);
    // Hidden before its answer arrives: the banner stays off screen after loading.
    AdMob::setVisibility(false);
    AdMob::admob()->answerHeld(ServiceAnswer::succeed());
    runPending();
    // A single RECEIVED_AD, and not an interstitial: only one of the two banners answered.
    EXPECT_EQ(interstitial, std::vector<bool>{false});
    EXPECT_FALSE(AdMob::admob()->isBannerOnScreen());
    // Made visible again, it appears at once, without runPending.
    AdMob::setVisibility(true);
    EXPECT_TRUE(AdMob::admob()->isBannerOnScreen());
    EXPECT_EQ(shown(10, 455), kPlaceholderYellow);
}

TEST_F(AdNetworksTest, AnInterstitialTakesTheScreenUntilItsCloseButton) {
    AdMob::init("a", "b");
    hear(*AdMob::admob(), {AdMobEvent::RECEIVED_AD, AdMobEvent::SCREEN_DISMISSED});
    AdMob::loadInterstitial("a", false, "b");
    // Not ready until the queued answer has run.
    EXPECT_FALSE(AdMob::isInterstitialReady());
    runPending();
    ASSERT_TRUE(AdMob::isInterstitialReady());
    using platform::MouseEvent;
    Lines gameSaw;
    for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP})
        stage->addEventListener(type,
                                platform::EventListener::keyed(&gameSaw, [&gameSaw](platform::Event& e) {
                                    gameSaw.push_back(e.type());
                                }));

    // The press that brings the advertisement up began on the game, and ends there.
    stage->deliverEvent(platform::make<MouseEvent>(MouseEvent::MOUSE_DOWN, 20, 20, true));
    AdMob::showPendingInterstitial();
    // The release comes after the interstitial is up, yet the game still gets it, as gameSaw
    // shows.
    stage->deliverEvent(platform::make<MouseEvent>(MouseEvent::MOUSE_UP, 20, 20, false));
    EXPECT_EQ(gameSaw, (Lines{"mouseDown", "mouseUp"}));
    EXPECT_FALSE(AdMob::isInterstitialReady());
    EXPECT_TRUE(AdMob::admob()->isInterstitialShowing());
    // (30, 160) lies in the interstitial's area, so the placeholder colour is there.
    EXPECT_EQ(shown(30, 160), kPlaceholderYellow);
    // Beside the close button nothing happens.
    tap(160, 240);
    // Thirty points left of the close point is beside the button; the interstitial stays up even
    // after runPending.
    tap(platform::AdPlaceholder::closeX() - 30, platform::AdPlaceholder::closeY());
    runPending();
    EXPECT_TRUE(AdMob::admob()->isInterstitialShowing());
    // Ten right and ten above the close point counts as the button: the interstitial closes at
    // once.
    tap(platform::AdPlaceholder::closeX() + 10, platform::AdPlaceholder::closeY() - 10);
    EXPECT_FALSE(AdMob::admob()->isInterstitialShowing());
    // Taps on the interstitial never reach the stage: only the first press and release are in
    // gameSaw.
    EXPECT_EQ(gameSaw.size(), 2u);
    runPending();
    // SCREEN_DISMISSED is heard only once runPending runs, after the close itself.
    EXPECT_EQ(heard, (Lines{"RECEIVED_AD", "SCREEN_DISMISSED"}));
    // Used up: nothing to show until the next load.
    AdMob::showPendingInterstitial();
    EXPECT_FALSE(AdMob::admob()->isInterstitialShowing());
}

TEST_F(AdNetworksTest, TheBackKeyClosesAnInterstitialAndAnAutoShownOneAppearsOnArrival) {
    platform::IAd::create();
    platform::IAd& iad = *platform::IAd::iAd();
    hear(iad, {platform::IAd::INTERSTITIAL_LOADED, platform::IAd::INTERSTITIAL_DISMISSED});
    // With true the interstitial is shown as soon as its answer arrives, so after runPending it is
    // already on screen.
    iad.loadInterstitial(true);
    runPending();
    EXPECT_TRUE(iad.isInterstitialShowing());
    // The release closes the interstitial at once; its dismissed event waits for runPending.
    releaseKey(16777238);
    EXPECT_FALSE(iad.isInterstitialShowing());
    runPending();
    // The names are compared exactly as the events spell them.
    EXPECT_EQ(heard, (Lines{"iadInterstitialLoaded", "iAdInterstitialDismissed"}));

    // Availability set through the static call is read back through the instance.
    platform::IAd::setInterstitialAvailable(false);
    EXPECT_FALSE(iad.isInterstitialAvailable());
}

} // namespace
