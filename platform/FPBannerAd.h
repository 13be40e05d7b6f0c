#pragma once

#include <string>

#include "platform/EventDispatcher.h"
#include "platform/FPBannerSize.h"
#include "platform/FPuiView.h"
#include "platform/PendingAnswers.h"

namespace platform {

// An Audience Network banner. `loadAd` loads (or refreshes) it and announces "didLoad" or
// "didFail" (FPAdEvent) after returning, as AdNetworks scripts it; `show` puts its view in the
// root view at the top or the bottom; the view (`ui.view`) shows the loaded creative, a
// placeholder, while it is in the root and not hidden.
class FPBannerAd : public EventDispatcher {
public:
    struct Ui {
        Ref<FPuiView> view;
    };

    FPBannerAd(std::string placementId, FPBannerSize size);

    void loadAd();
    // "top" or "bottom" (any other: where the view already is).
    void show(const std::string& align);

    Ui ui;

    const std::string& placementId() const noexcept { return mPlacementId; }
    bool isLoaded() const noexcept { return mLoaded; }
    // Answers the loads that wait on a "later" answer.
    void answerHeld(const ServiceAnswer& how) { mLoads.release(how); }

private:
    std::string mPlacementId;
    bool mLoaded = false;
    PendingAnswers mLoads;
};

} // namespace platform
