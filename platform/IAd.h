#pragma once

#include "platform/EventDispatcher.h"
#include "platform/InterstitialSlot.h"
#include "platform/PendingAnswers.h"

namespace platform {

// The iAd client: `create` makes the one instance (`iAd()`). Its interstitial loads as
// AdNetworks scripts it and announces "iadInterstitialLoaded" or "iadInterstitialAdFailed"
// after the call has returned; closing it announces "iAdInterstitialDismissed". Its banner is
// never made here: `setBannerVisibility` only records the call.
class IAd : public EventDispatcher {
public:
    static constexpr const char* INTERSTITIAL_LOADED = "iadInterstitialLoaded";
    static constexpr const char* INTERSTITIAL_FAILED = "iadInterstitialAdFailed";
    static constexpr const char* INTERSTITIAL_DISMISSED = "iAdInterstitialDismissed";

    static void create();
    static IAd* iAd() noexcept;
    // Whether the device can show iAd interstitials (it can by default).
    static void setInterstitialAvailable(bool value) noexcept;
    // Tests: no instance, interstitials available.
    static void reset();

    bool isInterstitialAvailable() const;
    void loadInterstitial(bool autoShow);
    bool isInterstitialReady() const;
    void showPendingInterstitial();
    void setBannerVisibility(bool visible, bool withAnimation);

    bool isInterstitialShowing() const noexcept { return mInterstitial.showing(); }
    void dismissInterstitial() { mInterstitial.dismiss(); }
    void answerHeld(const ServiceAnswer& how) { mLoads.release(how); }

private:
    InterstitialSlot mInterstitial{AdNetworks::Network::IAd};
    PendingAnswers mLoads;
};

} // namespace platform
