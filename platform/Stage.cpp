/*
 * Holds the stage's size, modes and frame rate and a fixed set of Stage3D layers, and is called
 * every frame by the main loop it registers with. Each frame delivers ENTER_FRAME, then builds a
 * signature of the native display list and redraws the overlay bitmap only when that signature
 * changed. The overlay, or its absence, is then handed to every live layer's context, offset by
 * the layer's position.
 */
#include "platform/Stage.h"

#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/TextField.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

Stage::Stage(int width, int height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {
    for (int i = 0; i < kStage3DCount; ++i)
        mStage3Ds.push_back(make<Stage3D>());
    // The destructor unregisters it and detaches it from the window.
    MainLoop::instance().addFrameClient(this);
}

Stage::~Stage() {
    MainLoop::instance().removeFrameClient(this);
    Window::instance().detach(this);
}

void Stage::setSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // Clamping comes first, so a request for -5 on a stage already 0 wide delivers no RESIZE.
    if (width == mWidth && height == mHeight) return;
    mWidth = width;
    mHeight = height;
    deliverEvent(make<Event>(Event::RESIZE));
}

// The window stands for a device's whole screen, which keeps its size when the window is resized.
int Stage::fullScreenWidth() const {
    const Window& window = Window::instance();
    // Falls back to the stage's own width when another stage owns the window or the device width
    // is unknown.
    return window.stage() == this && window.deviceWidth() > 0 ? window.deviceWidth() : mWidth;
}

int Stage::fullScreenHeight() const {
    const Window& window = Window::instance();
    return window.stage() == this && window.deviceHeight() > 0 ? window.deviceHeight() : mHeight;
}

void Stage::setScaleMode(const std::string& mode) {
    if (mode != "noScale" && mode != "showAll" && mode != "exactFit" && mode != "noBorder") {
        throw ArgumentError("Stage.scaleMode: unknown scale mode \"" + mode + "\"");
    }
    mScaleMode = mode;
}

void Stage::setAlign(const std::string& align) {
    // An empty string passes, and letters may repeat.
    for (char c : align) {
        if (c != 'T' && c != 'B' && c != 'L' && c != 'R') {
            throw ArgumentError("Stage.align: unknown alignment \"" + align + "\"");
        }
    }
    mAlign = align;
}

void Stage::setFrameRate(double value) {
    if (std::isnan(value)) return;
    // 0 becomes 0.01 and 5000 becomes 1000, and the loop then reschedules this stage's frames.
    mFrameRate = std::clamp(value, 0.01, 1000.0);
    MainLoop::instance().rescheduleFrames(this);
}

void Stage::openWindow(const std::string& title) {
    Window& window = Window::instance();
    window.show(title, mWidth, mHeight, this);
    mContentsScaleFactor = window.contentsScaleFactor();
    int width = window.deviceWidth();
    int height = window.deviceHeight();
    // A known device size replaces the requested one, which can deliver RESIZE.
    if (width > 0 && height > 0) setSize(width, height);
}

void Stage::enterFrame() {
    // The same event every frame, unless a listener kept the last one.
    if (!mEnterFrameEvent || mEnterFrameEvent->refCount() > 1)
        mEnterFrameEvent = make<Event>(Event::ENTER_FRAME);
    deliverEvent(mEnterFrameEvent);
    updateOverlay();
}

namespace {

// What the stage can see of a native list: objects, placement, opacity, visibility and text.
void appendSignature(const DisplayObject& object, std::vector<double>& out) {
    // The object's address stands for its identity, so swapping in a different but equal object
    // still counts as a change.
    out.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(&object)));
    out.insert(out.end(), {object.x(), object.y(), object.scaleX(), object.scaleY(), object.alpha(),
                           object.visible() ? 1.0 : 0.0});
    if (auto* text = dynamic_cast<const TextField*>(&object)) {
        out.push_back(static_cast<double>(std::hash<std::string>()(text->text())));
        out.push_back(text->width());
        out.push_back(text->height());
    }
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
        // The child count keeps apart nested lists that have the same flat sequence.
        out.push_back(container->numChildren());
        for (int i = 0; i < container->numChildren(); ++i)
            appendSignature(*container->getChildAt(i), out);
    }
}

// Empty containers (the layers an application keeps ready) show nothing.
bool hasContent(const DisplayObject& object) {
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
    if (!container) return true;
    for (int i = 0; i < container->numChildren(); ++i)
        if (hasContent(*container->getChildAt(i))) return true;
    return false;
}

} // namespace

void Stage::drawOverlay() {
    // A zero-sized stage is drawn one pixel square.
    const int width = std::max(mWidth, 1);
    const int height = std::max(mHeight, 1);
    std::string failure;
    if (width > BitmapData::kMaxSize || height > BitmapData::kMaxSize) {
        failure = "the stage, " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, is larger than a bitmap can be";
    } else {
        try {
            // A bitmap of the same size is cleared to transparent and reused.
            if (!mOverlay || mOverlay->width() != width || mOverlay->height() != height)
                mOverlay = make<BitmapData>(width, height, true, 0);
            else
                mOverlay->fillRect(mOverlay->rect(), 0);
            for (int i = 0; i < numChildren(); ++i)
                getChildAt(i)->renderInto(*mOverlay);
        } catch (const std::exception& error) {
            // A failed allocation or render ends the drawing, keeping its message.
            failure = error.what();
        }
    }
    // This runs after every frame that changed the list: one line for a picture that cannot be
    // drawn, and the frame goes on without it.
    if (!failure.empty()) {
        mOverlay = nullptr;
        trace("Stage: the native display list is not shown: " + failure);
    }
}

void Stage::updateOverlay() {
    // Kept so that the layers are told once when the overlay disappears.
    Ref<BitmapData> previous = mOverlay;
    if (!hasContent(*this)) {
        mOverlay = nullptr;
        mOverlaySignature.clear();
        // Invalid, so the first frame with content again redraws whatever its signature.
        mOverlayValid = false;
    } else {
        mSignatureScratch.clear();
        // Size leads the signature, so a resize alone causes a redraw.
        mSignatureScratch.push_back(mWidth);
        mSignatureScratch.push_back(mHeight);
        for (int i = 0; i < numChildren(); ++i)
            appendSignature(*getChildAt(i), mSignatureScratch);
        if (!mOverlayValid || mSignatureScratch != mOverlaySignature) {
            // Swapping keeps both vectors' storage for the next frame.
            mOverlaySignature.swap(mSignatureScratch);
            drawOverlay();
            // Marked valid even after a failed draw, so the next attempt waits for the signature
            // to change; the version counts every redraw.
            mOverlayValid = true;
            ++mOverlayVersion;
        }
    }
    // The bitmap is read at each present; the layers only need to know which one and where.
    for (const Ref<Stage3D>& layer : mStage3Ds) {
        Context3D* context = layer->context3D();
        if (!context || context->isDisposed()) continue;
        int x = -static_cast<int>(layer->x());
        // A layer at (10, 20) gets the overlay at (-10, -20).
        int y = -static_cast<int>(layer->y());
        // Sent every frame while an overlay exists, and once more, with null, on the frame it goes
        // away.
        if (mOverlay || previous) context->setOverlay(mOverlay, x, y);
    }
}

} // namespace platform
