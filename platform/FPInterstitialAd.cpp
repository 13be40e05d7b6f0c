/*
 * Drives an Audience Network interstitial from AdNetworks' scripted answers, with an
 * InterstitialSlot holding its readiness and presentation. loadAd hands the answer to mLoads:
 * success marks the slot ready and delivers didLoad, and failure marks it not ready and delivers
 * didFail with the message. isAdValid reports the slot's readiness.
 */
#include "platform/FPInterstitialAd.h"

#include "platform/FPAdEvent.h"
#include "platform/ServiceCalls.h"

namespace platform {

FPInterstitialAd::FPInterstitialAd(std::string placementId) : mPlacementId(std::move(placementId)) {
    ServiceCalls::record("FPInterstitialAd", mPlacementId);
}

void FPInterstitialAd::loadAd() {
    ServiceCalls::record("FPInterstitialAd.loadAd");
    mLoads.answer(
        AdNetworks::answer(AdNetworks::Network::AudienceNetwork, AdNetworks::Format::Interstitial), this,
        [](FPInterstitialAd& self) {
            self.mSlot.setReady(true);
            self.deliverEvent(make<FPAdEvent>(FPAdEvent::DID_LOAD));
        },
        [](FPInterstitialAd& self, const std::string& message) {
            self.mSlot.setReady(false);
            self.deliverEvent(make<FPAdEvent>(FPAdEvent::DID_FAIL, message));
        });
}

bool FPInterstitialAd::isAdValid() const {
    ServiceCalls::record("FPInterstitialAd.isAdValid");
    return mSlot.ready();
}

void FPInterstitialAd::show() {
    ServiceCalls::record("FPInterstitialAd.show");
    // The close callback holds only a weak reference, so it does not keep the ad alive, and an ad
    // already released gets no didClose.
    Weak<FPInterstitialAd> weak(this);
    mSlot.show([weak] {
        if (Ref<FPInterstitialAd> self = weak.lock())
            self->deliverEvent(make<FPAdEvent>(FPAdEvent::DID_CLOSE));
    });
}

} // namespace platform
