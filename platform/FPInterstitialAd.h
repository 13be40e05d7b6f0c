#pragma once

#include <string>

#include "platform/EventDispatcher.h"
#include "platform/InterstitialSlot.h"
#include "platform/PendingAnswers.h"

namespace platform {

// An Audience Network interstitial. `loadAd` loads it and announces "didLoad" or "didFail"
// (FPAdEvent) after returning, as AdNetworks scripts it; a loaded ad is valid until `show`
// presents it (a placeholder over the whole screen); closing it announces "didClose".
class FPInterstitialAd : public EventDispatcher {
public:
    explicit FPInterstitialAd(std::string placementId);

    void loadAd();
    bool isAdValid() const;
    void show();

    const std::string& placementId() const noexcept { return mPlacementId; }
    bool isShowing() const noexcept { return mSlot.showing(); }
    // The player closes the ad on the screen.
    void dismiss() { mSlot.dismiss(); }
    void answerHeld(const ServiceAnswer& how) { mLoads.release(how); }

private:
    std::string mPlacementId;
    InterstitialSlot mSlot{AdNetworks::Network::AudienceNetwork};
    PendingAnswers mLoads;
};

} // namespace platform
