/*
 * Keeps the single IAd instance and the device's interstitial availability in one function-local
 * static. Every public call is logged through ServiceCalls. loadInterstitial picks an answer,
 * either a failure when availability is off or the AdNetworks script, and hands it to mLoads along
 * with callbacks that set the InterstitialSlot and deliver events.
 */
#include "platform/IAd.h"

#include "platform/MainLoop.h"
#include "platform/ServiceCalls.h"

namespace platform {

namespace {

struct IAdState {
    Ref<IAd> instance;
    bool interstitialAvailable = true;
};

IAdState& iAdState() {
    static IAdState sState;
    return sState;
}

} // namespace

void IAd::create() {
    ServiceCalls::record("IAd.create");
    // A repeated create is still logged but keeps the existing instance.
    if (!iAdState().instance) iAdState().instance = make<IAd>();
}

IAd* IAd::iAd() noexcept {
    return iAdState().instance.get();
}

void IAd::setInterstitialAvailable(bool value) noexcept {
    iAdState().interstitialAvailable = value;
}

void IAd::reset() {
    // This drops the instance and restores availability to true.
    iAdState() = IAdState();
}

bool IAd::isInterstitialAvailable() const {
    ServiceCalls::record("IAd.isInterstitialAvailable");
    return iAdState().interstitialAvailable;
}

void IAd::loadInterstitial(bool autoShow) {
    ServiceCalls::record("IAd.loadInterstitial", autoShow);
    // A device without iAd interstitials fails every load.
    const ServiceAnswer how =
        iAdState().interstitialAvailable
            ? AdNetworks::answer(AdNetworks::Network::IAd, AdNetworks::Format::Interstitial)
            : ServiceAnswer::fail("Interstitials are not available on this device.");
    mLoads.answer(
        how, this,
        [autoShow](IAd& self) {
            self.mInterstitial.setReady(true);
            self.deliverEvent(make<Event>(INTERSTITIAL_LOADED));
            // With autoShow, the interstitial is shown right after the loaded event is delivered.
            if (autoShow) self.showPendingInterstitial();
        },
        [](IAd& self, const std::string&) {
            self.mInterstitial.setReady(false);
            self.deliverEvent(make<Event>(INTERSTITIAL_FAILED));
        });
}

bool IAd::isInterstitialReady() const {
    ServiceCalls::record("IAd.isInterstitialReady");
    return mInterstitial.ready();
}

void IAd::showPendingInterstitial() {
    ServiceCalls::record("IAd.showPendingInterstitial");
    // Through the weak reference, the dismiss callback does nothing if the instance is gone by
    // then, for example after reset.
    Weak<IAd> weak(this);
    mInterstitial.show([weak] {
        if (Ref<IAd> self = weak.lock()) self->deliverEvent(make<Event>(INTERSTITIAL_DISMISSED));
    });
}

void IAd::setBannerVisibility(bool visible, bool withAnimation) {
    ServiceCalls::record("IAd.setBannerVisibility", visible, withAnimation);
}

} // namespace platform
