/*
 * Shows a sprite on the native stage, scaled from points to the stage's pixels, and for a modal
 * view hooks high-priority listeners on the stage for every pointer and key event. `open` adds the
 * view and its listeners. `close`, or the timer that `closeAfter` sets, takes both away and then
 * runs `onClosed`; `stopListening` is the teardown they share. The pointer handler swallows input
 * and turns a completed press into `tapped`, in points. `note` builds a timed passive box of
 * wrapped text, stacked below the notes still open.
 */
#include "platform/NativeOverlay.h"

#include <algorithm>
#include <vector>

#include "platform/KeyboardEvent.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/NativeViews.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/TouchEvent.h"

namespace platform {

namespace {

// Before the game's own listeners on the stage, so that they never see what the view takes.
constexpr int kModalPriority = 1000;

// The back key's code (Escape reports it in the program).
constexpr uint32_t kBackKey = 16777238;

// `open` and `stopListening` walk these same lists, so a type added here is both added and
// removed.
const char* const kPointerEvents[] = {
    MouseEvent::MOUSE_DOWN,  MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP, MouseEvent::MOUSE_WHEEL,
    TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_MOVE, TouchEvent::TOUCH_END};
const char* const kKeyEvents[] = {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP};

} // namespace

NativeOverlay::NativeOverlay(Input input) : mInput(input) {}

NativeOverlay::~NativeOverlay() {
    // The scheduled callback holds only a weak reference, so it would find nothing once the view
    // is gone; cancelling keeps the main loop from holding a dead timer.
    if (mCloseTimer) MainLoop::instance().cancel(mCloseTimer);
}

bool NativeOverlay::open() {
    Stage* stage = NativeViews::stage();
    if (!stage) return false;
    // Reopening closes first, so listeners are never added twice and `onClosed` runs for the
    // earlier showing.
    if (isOpen()) close();
    // The view draws in points: at a scale of 2, a 100-point box covers 200 stage pixels.
    const double scale = NativeViews::pixelsPerPoint();
    setScaleX(scale);
    setScaleY(scale);
    // The stage's child list holds a counted reference, which keeps the view alive while shown
    // even after the caller drops its own.
    stage->addChild(Ref<DisplayObject>(this));
    mStage = stage;
    // A press left over from an earlier showing must not count as begun on this one.
    mPressed = false;
    if (mInput == Input::Modal) {
        for (const char* type : kPointerEvents)
            stage->addEventListener(type, EventListener::bind<&NativeOverlay::onPointer>(this),
                                    kModalPriority, true);
        for (const char* type : kKeyEvents)
            stage->addEventListener(type, EventListener::bind<&NativeOverlay::onKey>(this), kModalPriority,
                                    true);
    }
    return true;
}

void NativeOverlay::close() {
    Ref<Stage> stage = mStage.lock();
    // `stopListening` resets `mStage`, so a second close, or a close on a view never opened, stops
    // here and `onClosed` runs once per showing.
    if (!stage) return;
    // Held: the stage may hold the last reference.
    Ref<NativeOverlay> self(this);
    stopListening();
    if (parent()) parent()->removeChild(this);
    // This runs last, with `isOpen` already false, so the callback may reopen the view or drop its
    // last outside reference; `self` keeps it alive until return.
    if (onClosed) onClosed();
}

void NativeOverlay::stopListening() {
    if (mCloseTimer) {
        MainLoop::instance().cancel(mCloseTimer);
        mCloseTimer = 0;
    }
    // Only a modal view added listeners, and they are taken off with the same bindings `open`
    // made.
    if (Ref<Stage> stage = mStage.lock(); stage && mInput == Input::Modal) {
        for (const char* type : kPointerEvents)
            stage->removeEventListener(type, EventListener::bind<&NativeOverlay::onPointer>(this));
        for (const char* type : kKeyEvents)
            stage->removeEventListener(type, EventListener::bind<&NativeOverlay::onKey>(this));
    }
    // Clearing the weak stage is what makes `isOpen` false.
    mStage.reset();
}

void NativeOverlay::closeAfter(double milliseconds) {
    // A second call replaces the earlier deadline instead of adding one.
    if (mCloseTimer) MainLoop::instance().cancel(mCloseTimer);
    Weak<NativeOverlay> weak(this);
    // The weak capture keeps the timer from holding the view alive.
    mCloseTimer = MainLoop::instance().schedule(milliseconds, [weak] {
        if (Ref<NativeOverlay> overlay = weak.lock()) {
            // Cleared first, so the `stopListening` call inside `close` does not cancel the timer
            // that is running.
            overlay->mCloseTimer = 0;
            overlay->close();
        }
    });
}

Ref<NativeOverlay> NativeOverlay::note(const std::string& text, double milliseconds) {
    // Notes shown at once stack downwards instead of covering one another.
    static std::vector<Weak<NativeOverlay>> sNotes;
    double top = 8;
    // Drops notes that were destroyed or closed, so only notes still on screen push the new one
    // down.
    std::erase_if(sNotes, [](const Weak<NativeOverlay>& note) {
        Ref<NativeOverlay> open = note.lock();
        return !open || !open->isOpen();
    });
    // Each `lock` succeeds because the prune above left only live notes; with one open note ending
    // at 44, the new one starts at 50.
    for (const Weak<NativeOverlay>& note : sNotes)
        top = std::max(top, note.lock()->mBottom + 6);

    auto view = make<NativeOverlay>(Input::Passive);
    const double width = NativeViews::width();
    // A line wider than the note (a long folder path) wraps instead of being cut at its edges;
    // the box, under the text, grows with the lines.
    TextField* field = view->addText(text, 16, top + 5, width - 32, 0, 12, 0xffffff, "center");
    field->setWordWrap(true);
    // Two wrapped lines give 12 + 32 = 44 points of box, with the text field 6 shorter.
    const double height = 12 + 16 * std::max(1, field->numLines());
    field->setHeight(height - 6);
    view->addBox(8, top, width - 16, height, 0x1c2733, 0.94);
    // The box was added after the text, at index 1; moving it to index 0 puts it under the text.
    view->addChildAt(Ref<DisplayObject>(view->getChildAt(1)), 0);
    view->mBottom = top + height;
    // Without a stage the note is never registered or timed.
    if (!view->open()) return nullptr;
    view->closeAfter(milliseconds);
    sNotes.push_back(view);
    return view;
}

void NativeOverlay::addBox(double x, double y, double width, double height, uint32_t color, double alpha) {
    auto box = make<Shape>();
    box->graphics().beginFill(color, alpha);
    box->graphics().drawRect(x, y, width, height);
    box->graphics().endFill();
    addChild(box);
}

TextField* NativeOverlay::addText(const std::string& text, double x, double y, double width, double height,
                                  double size, uint32_t color, const std::string& align, bool bold) {
    auto field = make<TextField>();
    field->setDefaultTextFormat(TextFormat("DejaVu Sans", size, color, bold, false, false, align));
    field->setWidth(width);
    field->setHeight(height);
    field->setText(text);
    field->setX(x);
    field->setY(y);
    addChild(field);
    return field.get();
}

void NativeOverlay::tapped(double, double) {
    close();
}

void NativeOverlay::backPressed() {
    close();
}

void NativeOverlay::onPointer(Event& event) {
    const std::string& type = event.type();
    const bool begins = type == MouseEvent::MOUSE_DOWN || type == TouchEvent::TOUCH_BEGIN;
    const bool ends = type == MouseEvent::MOUSE_UP || type == TouchEvent::TOUCH_END;
    // A press that began before the view opened ends where it began, so the game below does not
    // keep a finger down for ever.
    if (ends && !mPressed) return;
    // Every other pointer event stops here, including moves, so listeners of lower priority never
    // see it.
    event.stopImmediatePropagation();
    if (begins) mPressed = true;
    if (!ends) return;
    mPressed = false;
    double x = 0;
    double y = 0;
    // Stage coordinates are in pixels: 300 at scale 2 becomes 150 points. An event of neither
    // class reports 0, 0.
    if (auto* mouse = dynamic_cast<MouseEvent*>(&event)) {
        x = mouse->stageX();
        y = mouse->stageY();
    } else if (auto* touch = dynamic_cast<TouchEvent*>(&event)) {
        x = touch->stageX();
        y = touch->stageY();
    }
    const double scale = NativeViews::pixelsPerPoint();
    tapped(x / scale, y / scale);
}

void NativeOverlay::onKey(Event& event) {
    event.stopImmediatePropagation();
    auto* key = dynamic_cast<KeyboardEvent*>(&event);
    // Key down is swallowed but ignored, so one press of the back key acts once, on release.
    if (key && event.type() == KeyboardEvent::KEY_UP && key->keyCode() == kBackKey) backPressed();
}

} // namespace platform
