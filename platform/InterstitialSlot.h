#pragma once

#include <functional>

#include "platform/AdNetworks.h"
#include "platform/Object.h"

namespace platform {

class AdPlaceholder;

// One ad network's interstitial: loaded (ready), shown as a placeholder over the whole screen,
// then closed by the player (its close button, the back key or `dismiss`), after which the
// owner hears of it from the main loop.
class InterstitialSlot {
public:
    explicit InterstitialSlot(AdNetworks::Network network);
    ~InterstitialSlot();
    InterstitialSlot(const InterstitialSlot&) = delete;
    InterstitialSlot& operator=(const InterstitialSlot&) = delete;

    bool ready() const noexcept { return mReady; }
    void setReady(bool value) noexcept { mReady = value; }
    bool showing() const noexcept { return mShowing; }

    // Shows the ready ad, which is then used up; false (and nothing shown) when none is ready
    // or one is on the screen. Without a screen it counts as shown until `dismiss`.
    bool show(std::function<void()> onDismissed);
    // The player closes the ad on the screen; nothing when none is.
    void dismiss();

private:
    AdNetworks::Network mNetwork;
    bool mReady = false;
    bool mShowing = false;
    Ref<AdPlaceholder> mView;
    std::function<void()> mOnDismissed;
};

} // namespace platform
