#pragma once

#include "platform/Object.h"

namespace platform {

class AdPlaceholder;

// A native view of the Audience Network, in points: `root()` is the application's whole screen
// (NativeViews); a banner's view has the banner's size, lies in the root once the banner is
// shown, and shows its creative while it is there, not hidden and loaded.
class FPuiView : public Object {
public:
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };

    static FPuiView* root();

    FPuiView(double width, double height);

    Frame frame() const;
    // Null until the view is added to the root.
    FPuiView* parent() const noexcept { return mParent; }
    bool hidden() const noexcept { return mHidden; }
    void setHidden(bool value);
    double y() const noexcept { return mY; }
    void setY(double value);

    // Adds the view to the root (on top of what it shows).
    void addToRoot();
    // The creative it shows from now on.
    void setContent(Ref<AdPlaceholder> content);
    // Whether its creative is on the screen.
    bool isOnScreen() const;

private:
    void update();

    double mWidth;
    double mHeight;
    double mY = 0;
    bool mHidden = false;
    FPuiView* mParent = nullptr;
    Ref<AdPlaceholder> mContent;
};

} // namespace platform
