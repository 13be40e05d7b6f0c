/*
 * Models Audience Network views: one root made on first use that stands for the screen, and banner
 * views whose placeholder content opens or closes as their parent, hidden flag and content change.
 * Each setter stores its value and then calls update, which keeps the content's open state and
 * position in step.
 */
#include "platform/FPuiView.h"

#include "platform/AdPlaceholder.h"
#include "platform/NativeViews.h"

namespace platform {

FPuiView* FPuiView::root() {
    static Ref<FPuiView> sRoot = make<FPuiView>(0, 0);
    return sRoot.get();
}

FPuiView::FPuiView(double width, double height) : mWidth(width), mHeight(height) {}

FPuiView::Frame FPuiView::frame() const {
    // The root is the screen as it is now.
    if (this == root()) return {0, 0, NativeViews::width(), NativeViews::height()};
    // A width of 0 fills the screen, so a banner made with height50Banner reports the screen's
    // current width.
    return {0, mY, mWidth > 0 ? mWidth : NativeViews::width(), mHeight};
}

void FPuiView::setHidden(bool value) {
    mHidden = value;
    update();
}

void FPuiView::setY(double value) {
    mY = value;
    update();
}

void FPuiView::addToRoot() {
    if (this == root()) return;
    mParent = root();
    update();
}

void FPuiView::setContent(Ref<AdPlaceholder> content) {
    // The replaced creative is closed, unless the same one is set again.
    if (mContent && mContent != content) mContent->close();
    mContent = std::move(content);
    update();
}

bool FPuiView::isOnScreen() const {
    return mContent && mContent->isOpen();
}

void FPuiView::update() {
    if (!mContent) return;
    const bool shown = mParent && !mHidden;
    if (shown && !mContent->isOpen()) mContent->open();
    if (!shown && mContent->isOpen()) mContent->close();
    mContent->place(0, mY);
}

} // namespace platform
