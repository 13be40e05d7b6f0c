#pragma once

#include "platform/NativeOverlay.h"

namespace platform {

// A placeholder creative of an ad network, drawn as a native view and plainly marked as a
// placeholder: a banner (a passive strip its owner places) or a full-screen interstitial
// (modal; its close button or the back key closes it).
class AdPlaceholder : public NativeOverlay {
public:
    static Ref<AdPlaceholder> banner(const char* network, double width, double height);
    static Ref<AdPlaceholder> interstitial(const char* network);

    // Where the banner's top-left corner lies, in points.
    void place(double x, double y);

    // The interstitial's close button: its centre and the radius that counts as a hit, in points.
    static constexpr double kCloseRadius = 22;
    static double closeX();
    static double closeY();

    explicit AdPlaceholder(Input input) : NativeOverlay(input) {}

protected:
    void tapped(double x, double y) override;
};

} // namespace platform
