#pragma once

#include <string>

#include "platform/EventDispatcher.h"
#include "platform/InterstitialSlot.h"
#include "platform/PendingAnswers.h"

namespace platform {

class AdPlaceholder;

// The AdMob client, used through static calls: one banner (made by `showAd`, shown or hidden
// with `setVisibility`) and one interstitial. Loads are answered as AdNetworks scripts them,
// after the call has returned, with "RECEIVED_AD" or "FAILED_TO_RECEIVE_AD" (AdMobEvent);
// closing the interstitial announces "SCREEN_DISMISSED". The client exists (`admob()`) from
// `init` on.
class AdMob : public EventDispatcher {
public:
    // The client, once `init` has run; null before.
    static AdMob* admob() noexcept;
    static void init(const std::string& publisherId, const std::string& secondPublisherId);
    static void addEventListener(const std::string& type, EventListener listener);
    static void removeEventListener(const std::string& type, const EventListener& listener);
    // Makes a banner (replacing the one there was) and loads it: type "SMART_BANNER" fills the
    // screen's width, 50 points high; aligned "LEFT", "CENTER" or "RIGHT" and "TOP" or
    // "BOTTOM", moved by the offsets (points). It is visible until told otherwise.
    static void showAd(const std::string& type, const std::string& horizontalAlign,
                       const std::string& verticalAlign, double offsetX, double offsetY);
    // Raises platform::Error when there is no banner.
    static void setVisibility(bool visible);
    static void loadInterstitial(const std::string& adUnitID, bool autoShow,
                                 const std::string& secondAdUnitID);
    static bool isInterstitialReady();
    static void showPendingInterstitial();
    // Tests: no client.
    static void reset();

    AdMob();
    ~AdMob() override;

    bool hasBanner() const noexcept { return mHasBanner; }
    // Whether the banner's creative is on the screen.
    bool isBannerOnScreen() const;
    bool isInterstitialShowing() const noexcept { return mInterstitial.showing(); }
    // The player closes the interstitial on the screen.
    void dismissInterstitial() { mInterstitial.dismiss(); }
    // Answers the loads (banner or interstitial) that wait on a "later" answer.
    void answerHeld(const ServiceAnswer& how);

private:
    static AdMob& client();
    void placeBanner();

    bool mHasBanner = false;
    bool mBannerVisible = true;
    bool mBannerLoaded = false;
    std::string mBannerType;
    std::string mHorizontalAlign;
    std::string mVerticalAlign;
    double mOffsetX = 0;
    double mOffsetY = 0;
    Ref<AdPlaceholder> mBannerView;
    unsigned mBannerGeneration = 0;
    InterstitialSlot mInterstitial{AdNetworks::Network::AdMob};
    PendingAnswers mBannerLoads;
    PendingAnswers mInterstitialLoads;
};

} // namespace platform
