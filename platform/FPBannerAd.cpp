/*
 * Drives an Audience Network banner from AdNetworks' scripted answers. loadAd records the call and
 * hands the answer to mLoads with two callbacks: success marks the banner loaded, fills its view
 * with a placeholder of the view's frame size and delivers didLoad, and failure delivers didFail
 * carrying the message.
 */
#include "platform/FPBannerAd.h"

#include "platform/AdNetworks.h"
#include "platform/AdPlaceholder.h"
#include "platform/FPAdEvent.h"
#include "platform/ServiceCalls.h"

namespace platform {

FPBannerAd::FPBannerAd(std::string placementId, FPBannerSize size) : mPlacementId(std::move(placementId)) {
    ServiceCalls::record("FPBannerAd", mPlacementId, size.height);
    ui.view = make<FPuiView>(size.width, size.height);
}

void FPBannerAd::loadAd() {
    ServiceCalls::record("FPBannerAd.loadAd");
    mLoads.answer(
        AdNetworks::answer(AdNetworks::Network::AudienceNetwork, AdNetworks::Format::Banner), this,
        [](FPBannerAd& self) {
            self.mLoaded = true;
            const FPuiView::Frame frame = self.ui.view->frame();
            self.ui.view->setContent(AdPlaceholder::banner(
                AdNetworks::name(AdNetworks::Network::AudienceNetwork), frame.width, frame.height));
            self.deliverEvent(make<FPAdEvent>(FPAdEvent::DID_LOAD));
        },
        [](FPBannerAd& self, const std::string& message) {
            self.deliverEvent(make<FPAdEvent>(FPAdEvent::DID_FAIL, message));
        });
}

void FPBannerAd::show(const std::string& align) {
    ServiceCalls::record("FPBannerAd.show", align);
    ui.view->addToRoot();
    if (align == "top") ui.view->setY(0);
    // The root's height minus the view's, so a 50-point banner on an 800-point screen sits at y
    // 750.
    if (align == "bottom") ui.view->setY(FPuiView::root()->frame().height - ui.view->frame().height);
}

} // namespace platform
