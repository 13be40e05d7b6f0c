/*
 * Runs one interstitial from ready to shown to dismissed: show uses up the ready flag and opens a
 * placeholder whose close hook calls dismiss, which closes it and posts the owner's callback to
 * the main loop.
 */
#include "platform/InterstitialSlot.h"

#include "platform/AdPlaceholder.h"
#include <utility>

#include "platform/MainLoop.h"

namespace platform {

InterstitialSlot::InterstitialSlot(AdNetworks::Network network) : mNetwork(network) {}

InterstitialSlot::~InterstitialSlot() {
    // The hook is cleared first so that closing cannot call back into a slot being destroyed.
    if (mView) {
        mView->onClosed = nullptr;
        mView->close();
    }
}

bool InterstitialSlot::show(std::function<void()> onDismissed) {
    if (!mReady || mShowing) return false;
    mReady = false;
    mShowing = true;
    mOnDismissed = std::move(onDismissed);
    mView = AdPlaceholder::interstitial(AdNetworks::name(mNetwork));
    mView->onClosed = [this] { dismiss(); };
    mView->open();
    return true;
}

void InterstitialSlot::dismiss() {
    if (!mShowing) return;
    mShowing = false;
    Ref<AdPlaceholder> view = std::move(mView);
    mView = nullptr;
    if (view) {
        view->onClosed = nullptr;
        view->close();
    }
    if (mOnDismissed) MainLoop::instance().post(std::exchange(mOnDismissed, nullptr));
}

} // namespace platform
