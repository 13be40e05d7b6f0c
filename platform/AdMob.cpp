/*
 * Runs a single AdMob client behind static calls. The client lives in a function-local `State`
 * together with an init flag. `showAd` stores the banner's settings and asks `AdNetworks` how the
 * load answers, through a `PendingAnswers` queue. A generation counter drops answers for banners
 * that have since been replaced. `placeBanner` derives the placeholder view's size and position
 * from the stored fields and opens or closes it. Interstitials go through an `InterstitialSlot`,
 * and `answerHeld` releases loads whose answers were deferred.
 */
#include "platform/AdMob.h"

#include <algorithm>

#include "platform/AdMobEvent.h"
#include "platform/AdPlaceholder.h"
#include "platform/Error.h"
#include "platform/NativeViews.h"
#include "platform/ServiceCalls.h"

namespace platform {

namespace {

// The 50-point height sets both the banner's size and its distance from the bottom edge.
constexpr double kBannerHeight = 50;
// The standard banner's width; a smart banner fills the screen's width.
constexpr double kStandardWidth = 320;

// The client can exist before `init` runs, because any static call creates it; `admob()` still
// reports null until `init` has set the flag.
struct State {
    Ref<AdMob> client;
    bool initialised = false;
};

State& state() {
    static State sState;
    return sState;
}

} // namespace

AdMob& AdMob::client() {
    // The client is created on first use.
    if (!state().client) state().client = make<AdMob>();
    return *state().client;
}

AdMob* AdMob::admob() noexcept {
    return state().initialised ? state().client.get() : nullptr;
}

void AdMob::init(const std::string& publisherId, const std::string& secondPublisherId) {
    // The publisher ids are only recorded.
    ServiceCalls::record("AdMob.init", publisherId, secondPublisherId);
    client();
    state().initialised = true;
}

void AdMob::addEventListener(const std::string& type, EventListener listener) {
    // Listeners go to the current client, so `reset`, which replaces the client, drops them.
    client().EventDispatcher::addEventListener(type, std::move(listener), 0, true);
}

void AdMob::removeEventListener(const std::string& type, const EventListener& listener) {
    client().EventDispatcher::removeEventListener(type, listener);
}

void AdMob::reset() {
    // The banner view is closed before the client is dropped, and the fresh `State` clears the
    // init flag.
    if (state().client && state().client->mBannerView) state().client->mBannerView->close();
    state() = State();
}

AdMob::AdMob() = default;

AdMob::~AdMob() {
    if (mBannerView) mBannerView->close();
}

void AdMob::showAd(const std::string& type, const std::string& horizontalAlign,
                   const std::string& verticalAlign, double offsetX, double offsetY) {
    ServiceCalls::record("AdMob.showAd", type, horizontalAlign, verticalAlign, offsetX, offsetY);
    AdMob& self = client();
    if (self.mBannerView) self.mBannerView->close();
    self.mBannerView = nullptr;
    self.mHasBanner = true;
    self.mBannerVisible = true;
    // Until the new load succeeds, `placeBanner` keeps the banner hidden even when it is visible.
    self.mBannerLoaded = false;
    self.mBannerType = type;
    self.mHorizontalAlign = horizontalAlign;
    self.mVerticalAlign = verticalAlign;
    self.mOffsetX = offsetX;
    self.mOffsetY = offsetY;
    // A banner made again drops the answer to the previous one's load.
    const unsigned generation = ++self.mBannerGeneration;
    self.mBannerLoads.answer(
        AdNetworks::answer(AdNetworks::Network::AdMob, AdNetworks::Format::Banner), &self,
        [generation](AdMob& admob) {
            // For example, after two `showAd` calls the first answer carries 1 while the counter
            // is 2, so it is ignored.
            if (generation != admob.mBannerGeneration) return;
            admob.mBannerLoaded = true;
            admob.placeBanner();
            admob.deliverEvent(make<AdMobEvent>(AdMobEvent::RECEIVED_AD, false));
        },
        [generation](AdMob& admob, const std::string&) {
            if (generation != admob.mBannerGeneration) return;
            admob.deliverEvent(make<AdMobEvent>(AdMobEvent::FAILED_TO_RECEIVE_AD, false));
        });
}

void AdMob::setVisibility(bool visible) {
    ServiceCalls::record("AdMob.setVisibility", visible);
    AdMob& self = client();
    // The call raises an error until `showAd` has run once.
    if (!self.mHasBanner) throw Error("AdMob: there is no banner to show or hide");
    self.mBannerVisible = visible;
    self.placeBanner();
}

bool AdMob::isBannerOnScreen() const {
    return mBannerView && mBannerView->isOpen();
}

void AdMob::placeBanner() {
    const bool shown = mHasBanner && mBannerLoaded && mBannerVisible;
    if (!shown) {
        // The view is only closed, not released, so showing the banner again reuses it.
        if (mBannerView) mBannerView->close();
        return;
    }
    const double screenWidth = NativeViews::width();
    // A standard banner is 320 points wide unless the screen is narrower; for example, a 300-point
    // screen gives 300.
    const double width = mBannerType == "SMART_BANNER" ? screenWidth : std::min(kStandardWidth, screenWidth);
    // The view keeps the width it was made with until `showAd` drops it.
    if (!mBannerView)
        mBannerView =
            AdPlaceholder::banner(AdNetworks::name(AdNetworks::Network::AdMob), width, kBannerHeight);
    double x = 0;
    // On a 414-point screen a 320-point banner centres at x 47. Any alignment other than CENTER or
    // RIGHT stays at 0, and any vertical alignment other than BOTTOM sits at the top.
    if (mHorizontalAlign == "CENTER") x = (screenWidth - width) / 2;
    if (mHorizontalAlign == "RIGHT") x = screenWidth - width;
    const double y = mVerticalAlign == "BOTTOM" ? NativeViews::height() - kBannerHeight : 0;
    mBannerView->place(x + mOffsetX, y + mOffsetY);
    if (!mBannerView->isOpen()) mBannerView->open();
}

void AdMob::loadInterstitial(const std::string& adUnitID, bool autoShow, const std::string& secondAdUnitID) {
    ServiceCalls::record("AdMob.loadInterstitial", adUnitID, autoShow, secondAdUnitID);
    AdMob& self = client();
    // Interstitial loads carry no generation, so every answer applies, including one for an older
    // load.
    self.mInterstitialLoads.answer(
        AdNetworks::answer(AdNetworks::Network::AdMob, AdNetworks::Format::Interstitial), &self,
        [autoShow](AdMob& admob) {
            admob.mInterstitial.setReady(true);
            admob.deliverEvent(make<AdMobEvent>(AdMobEvent::RECEIVED_AD, true));
            // Automatic showing happens only on success.
            if (autoShow) showPendingInterstitial();
        },
        [](AdMob& admob, const std::string&) {
            admob.mInterstitial.setReady(false);
            admob.deliverEvent(make<AdMobEvent>(AdMobEvent::FAILED_TO_RECEIVE_AD, true));
        });
}

bool AdMob::isInterstitialReady() {
    ServiceCalls::record("AdMob.isInterstitialReady");
    return client().mInterstitial.ready();
}

void AdMob::showPendingInterstitial() {
    ServiceCalls::record("AdMob.showPendingInterstitial");
    // If the client has been replaced by the time the interstitial closes, nothing is announced.
    Weak<AdMob> weak(&client());
    client().mInterstitial.show([weak] {
        if (Ref<AdMob> self = weak.lock()) self->deliverEvent(make<AdMobEvent>(AdMobEvent::SCREEN_DISMISSED));
    });
}

void AdMob::answerHeld(const ServiceAnswer& how) {
    // The same answer releases both the banner queue and the interstitial queue.
    mBannerLoads.release(how);
    mInterstitialLoads.release(how);
}

} // namespace platform
