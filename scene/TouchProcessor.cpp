/*
 * Gathers key, pointer and deactivation input into a queue of touch entries, then applies it in
 * `advanceTime`. The queue is split into passes. Each pass updates the touches that moved into a
 * static scratch list and hit-tests the touches that hover or begin. It then dispatches one reused
 * `TouchEvent`: first along the old chains of pointers that left their target, then along each
 * updated touch's chain. The scratch lists and the pass flag are static, so they are shared by
 * every processor; a pass in one processor therefore blocks `advanceTime` on all of them.
 * Control/command and shift drive a `TouchMarker` that adds a mirrored touch 1 to the queue.
 */
#include "scene/TouchProcessor.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/NativeApplication.h"
#include "scene/DisplayObject.h"
#include "scene/Internal.h"
#include "scene/KeyboardEvent.h"
#include "scene/Stage.h"
#include "scene/TouchMarker.h"

namespace engine {

namespace {

// Codes compared with `keyCode()` in `onKey`; the command key counts the same as control.
constexpr std::uint32_t kKeyShift = 16;
constexpr std::uint32_t kKeyControl = 17;
constexpr std::uint32_t kKeyCommand = 15;

// Marks the running pass; an exception from a listener clears the mark on its way out.
class PassGuard {
public:
    // The check comes before the flag is set. A nested call therefore throws while leaving the
    // outer pass's mark in place, and the outer guard clears it later.
    explicit PassGuard(bool& flag) : mFlag(flag) {
        if (mFlag)
            throw platform::IllegalOperationError(
                "Touch processing cannot nest: a touch listener advanced a touch processor");
        mFlag = true;
    }
    // The flag is cleared on every exit from `advanceTime`, whether it returns or throws.
    ~PassGuard() { mFlag = false; }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    bool& mFlag;
};

// Runs a clean-up when the scope is left, also through an exception from a listener.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F function) : mFunction(std::move(function)) {}
    ~ScopeExit() { mFunction(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F mFunction;
};

} // namespace

// Static storage: the lists keep their capacity from frame to frame, and `sInPass` covers all
// processors at once.
TouchList TouchProcessor::sUpdatedTouches;
std::vector<TouchProcessor::HoverRecord> TouchProcessor::sHoveringTouchData;
std::size_t TouchProcessor::sHoverCount = 0;
bool TouchProcessor::sInPass = false;

// The root starts as the stage itself, so hit tests cover the whole display tree until `setRoot`
// changes it.
TouchProcessor::TouchProcessor(Ref<Stage> stage)
    : mStage(std::move(stage)), mRoot(mStage), mCurrentTouches(std::make_shared<TouchList>()) {
    mStage->addEventListener(KeyboardEvent::KEY_DOWN, Listener::bind<&TouchProcessor::onKey>(this));
    mStage->addEventListener(KeyboardEvent::KEY_UP, Listener::bind<&TouchProcessor::onKey>(this));
    monitorInterruptions(true);
}

TouchProcessor::~TouchProcessor() {
    // The stage outlives a processor that was never disposed; its key listeners must not.
    mStage->removeEventListener(KeyboardEvent::KEY_DOWN, Listener::bind<&TouchProcessor::onKey>(this));
    mStage->removeEventListener(KeyboardEvent::KEY_UP, Listener::bind<&TouchProcessor::onKey>(this));
}

void TouchProcessor::dispose() {
    monitorInterruptions(false);
    mStage->removeEventListener(KeyboardEvent::KEY_DOWN, Listener::bind<&TouchProcessor::onKey>(this));
    mStage->removeEventListener(KeyboardEvent::KEY_UP, Listener::bind<&TouchProcessor::onKey>(this));
    if (mTouchMarker) mTouchMarker->dispose();
}

// Passes -----------------------------------------------------------------------------------

void TouchProcessor::advanceTime(double passedTime) {
    // The guard comes before any state changes, so a nested call fails without touching the clock
    // or the queue.
    PassGuard guard(sInPass);
    // The scratch list holds no touch between frames.
    ScopeExit release([] { sUpdatedTouches.clear(); });
    // This clock stamps touches and ages taps. With a multitap time of 0.3 and the clock at 1.0, a
    // tap stamped 0.7 is kept (age exactly 0.3) and one stamped 0.69 is dropped.
    mElapsedTime += passedTime;
    sUpdatedTouches.clear();

    // A record exactly as old as the limit still counts.
    for (std::size_t i = mLastTaps.size(); i-- > 0;)
        if (mElapsedTime - mLastTaps[i]->timestamp() > mMultitapTime) mLastTaps.erase(mLastTaps.begin() + i);

    // Each turn of this loop is one pass. A queue of [0 moved, 0 moved, 1 moved] takes two passes:
    // the first applies only the first entry, the second applies the other two.
    while (!mQueue.empty()) {
        // Touches that began or moved in the previous pass read as stationary unless this pass
        // updates them again; hovering and ended touches keep their phase.
        for (const Ref<Touch>& touch : *mCurrentTouches)
            if (touch->phase() == TouchPhase::BEGAN || touch->phase() == TouchPhase::MOVED)
                touch->setPhase(TouchPhase::STATIONARY);

        // At most one entry per touch: the first repeated id ends the pass's collecting, even
        // with entries of other ids behind it.
        while (!mQueue.empty() && !containsTouchWithID(sUpdatedTouches, mQueue.front().id)) {
            QueuedTouch entry = std::move(mQueue.front());
            mQueue.erase(mQueue.begin());
            // Entries come off the front, so the queue's arrival order is kept; each entry updates
            // or creates the current touch with its id.
            sUpdatedTouches.emplace_back(createOrUpdateTouch(entry.id, entry.phase, entry.x, entry.y,
                                                             entry.pressure, entry.width, entry.height));
        }

        processTouches(sUpdatedTouches, mShiftDown, mCtrlDown);

        TouchList& current = *mCurrentTouches;
        // Ended touches are removed only after the pass has dispatched them, so listeners see each
        // touch end exactly once.
        for (std::size_t i = current.size(); i-- > 0;)
            if (current[i]->phase() == TouchPhase::ENDED) current.erase(current.begin() + i);
        sUpdatedTouches.clear();
    }
}

// A reused event keeps the `mCurrentTouches` list it was made with, so only its flags, timestamp
// and data are refreshed.
Ref<TouchEvent> TouchProcessor::eventForPass(bool shiftDown, bool ctrlDown) {
    // An event nobody kept is as good as a new one and spares an allocation per pass.
    if (mEvent && mEvent->refCount() == 1)
        mEvent->reset(shiftDown, ctrlDown, Internal());
    else
        mEvent = platform::make<TouchEvent>(TouchEvent::TOUCH, mCurrentTouches, shiftDown, ctrlDown, true);
    return mEvent;
}

void TouchProcessor::processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown) {
    Internal key;
    // Starts the pass with no hover records; storage from earlier passes is kept for reuse.
    releaseHoverRecords();
    Ref<TouchEvent> event = eventForPass(shiftDown, ctrlDown);
    // Nothing of this pass stays alive through the scratch objects.
    ScopeExit release([&event, key] {
        releaseHoverRecords();
        event->setCurrentTarget(nullptr, key);
    });

    // Indices rather than iterators: nothing a listener does may invalidate the walk.
    for (std::size_t i = 0; i < touches.size(); ++i) {
        Touch* touch = touches[i].get();
        const std::string& phase = touch->phase();
        // The old target and chain are captured before this pass's hit test replaces them, and
        // only for hovering touches that had a target.
        if (phase == TouchPhase::HOVER && touch->target()) {
            // A slot is added only when every existing slot is in use; slots are reused by index
            // from `sHoverCount`.
            if (sHoverCount == sHoveringTouchData.size()) sHoveringTouchData.emplace_back();
            HoverRecord& record = sHoveringTouchData[sHoverCount++];
            record.touch = touch;
            record.target = touch->target();
            const auto& chain = touch->bubbleChain(key);
            record.chain.assign(chain.begin(), chain.end());
        }
        // Only hovering and beginning touches are hit-tested. Moved and stationary touches keep
        // the target they got when they began, and with no root the target is null.
        if (phase == TouchPhase::HOVER || phase == TouchPhase::BEGAN)
            touch->setTarget(mRoot ? mRoot->hitTest(platform::Point(touch->globalX(), touch->globalY()), true)
                                   : nullptr);
    }

    // The objects a hovering pointer left hear it first, along the chain it had.
    for (std::size_t i = 0; i < sHoverCount && i < sHoveringTouchData.size(); ++i) {
        HoverRecord& record = sHoveringTouchData[i];
        // Dispatching happens only when the target changed. The objects reached here are recorded
        // in the event, so they are not reached again through the touch's own chain below.
        if (record.touch->target() != record.target.get()) event->dispatch(record.chain);
    }

    for (std::size_t i = 0; i < touches.size(); ++i) {
        // The local reference keeps the touch alive while its listeners run, whatever they do to
        // the lists.
        Ref<Touch> touch = touches[i];
        touch->dispatchEvent(event.get());
    }
}

void TouchProcessor::releaseHoverRecords() {
    // Both counts bound the loop, so a stale count can never index past the storage.
    for (std::size_t i = 0; i < sHoverCount && i < sHoveringTouchData.size(); ++i) {
        HoverRecord& record = sHoveringTouchData[i];
        record.touch = nullptr;
        record.target = nullptr;
        record.chain.clear();
    }
    sHoverCount = 0;
}

// Input ------------------------------------------------------------------------------------

void TouchProcessor::pushEntry(std::int32_t touchID, const std::string& phase, double x, double y,
                               double pressure, double width, double height) {
    // Appended at the back: the queue is worked oldest first.
    mQueue.push_back(QueuedTouch{touchID, phase, x, y, pressure, width, height});
}

void TouchProcessor::enqueue(std::int32_t touchID, const std::string& phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    pushEntry(touchID, phase, globalX, globalY, pressure, width, height);

    // The simulated touch is queued after (newer than) the mouse entry it mirrors.
    if (mCtrlDown && mTouchMarker && touchID == 0) {
        // With shift held, the centre moves along with the pointer, so both markers move together
        // instead of mirroring.
        mTouchMarker->moveMarker(globalX, globalY, mShiftDown);
        // The mirrored entry takes the mouse entry's phase and the default pressure and size.
        pushEntry(1, phase, mTouchMarker->mockX(), mTouchMarker->mockY());
    }
}

void TouchProcessor::enqueueMouseLeftStage() {
    Touch* mouse = getCurrentTouch(0);
    // A pressed or absent mouse queues nothing.
    if (!mouse || mouse->phase() != TouchPhase::HOVER) return;

    double width = mStage->stageWidth();
    double height = mStage->stageHeight();
    double x = mouse->globalX();
    double y = mouse->globalY();
    double left = x;
    double right = width - x;
    double top = y;
    double bottom = height - y;
    // On a 400x300 stage with the mouse at (10,150), left is 10 while right is 390 and top and
    // bottom are both 150, so the hover goes to x = -1.
    double nearest = std::min(std::min(left, right), std::min(top, bottom));

    // On a tie the first edge in the order left, right, top, bottom wins.
    if (left == nearest)
        x = -1;
    else if (right == nearest)
        x = width + 1;
    else if (top == nearest)
        y = -1;
    else
        y = height + 1;

    // Going through `enqueue` lets a held control key also mirror this hover onto touch 1.
    enqueue(0, TouchPhase::HOVER, x, y);
}

// Touches ----------------------------------------------------------------------------------

Touch* TouchProcessor::createOrUpdateTouch(std::int32_t touchID, const std::string& phase, double globalX,
                                           double globalY, double pressure, double width, double height) {
    // A touch is created only for an id that has no current touch; otherwise the existing touch is
    // updated in place.
    Touch* touch = getCurrentTouch(touchID);
    if (!touch) {
        Ref<Touch> created = platform::make<Touch>(touchID);
        touch = created.get();
        addCurrentTouch(std::move(created));
    }
    touch->setGlobalX(globalX);
    touch->setGlobalY(globalY);
    touch->setPhase(phase);
    // The timestamp is the processor's clock when the pass runs, not when the entry arrived.
    touch->setTimestamp(mElapsedTime);
    touch->setPressure(pressure);
    touch->setWidth(width);
    touch->setHeight(height);
    // Only a touch that begins is counted as a tap.
    if (phase == TouchPhase::BEGAN) updateTapCount(touch);
    return touch;
}

void TouchProcessor::updateTapCount(Touch* touch) {
    // Squared distances: a NaN position is near nothing, since NaN compares false.
    double limit = mMultitapDistance * mMultitapDistance;
    // The first recorded tap within the distance wins. With a distance of 25 the limit is 625, so
    // a tap 15 and 20 points away (225 + 400 = 625) counts as a repeat.
    auto nearby = std::find_if(mLastTaps.begin(), mLastTaps.end(), [touch, limit](const Ref<Touch>& tap) {
        double dx = tap->globalX() - touch->globalX();
        double dy = tap->globalY() - touch->globalY();
        return dx * dx + dy * dy <= limit;
    });
    if (nearby != mLastTaps.end()) {
        touch->setTapCount((*nearby)->tapCount() + 1);
        // The matching record is removed and replaced below, so taps in one place count 1, 2, 3
        // with a single record.
        mLastTaps.erase(nearby);
    } else {
        touch->setTapCount(1);
    }
    // The list holds what `clone()` returns; its timestamp is what the expiry check in
    // `advanceTime` ages.
    mLastTaps.push_back(touch->clone());
}

void TouchProcessor::addCurrentTouch(Ref<Touch> touch) {
    TouchList& current = *mCurrentTouches;
    // The list is walked backwards so that erasing keeps the indices still to visit valid, and
    // every touch with the same id is dropped before the new one is appended.
    for (std::size_t i = current.size(); i-- > 0;)
        if (current[i]->id() == touch->id()) current.erase(current.begin() + i);
    current.push_back(std::move(touch));
}

Touch* TouchProcessor::getCurrentTouch(std::int32_t touchID) const {
    for (const Ref<Touch>& touch : *mCurrentTouches)
        if (touch->id() == touchID) return touch.get();
    return nullptr;
}

bool TouchProcessor::containsTouchWithID(const TouchList& touches, std::int32_t touchID) {
    return std::any_of(touches.begin(), touches.end(),
                       [touchID](const Ref<Touch>& touch) { return touch->id() == touchID; });
}

// Simulated second touch -------------------------------------------------------------------

void TouchProcessor::setSimulateMultitouch(bool value) {
    // Setting the current value changes nothing and makes no new marker.
    if (value == simulateMultitouch()) return;
    if (value) {
        // The marker is hidden until control is pressed, and it is added last so it draws above
        // the stage's other children.
        mTouchMarker = platform::make<TouchMarker>();
        mTouchMarker->setVisible(false);
        mStage->addChild(mTouchMarker);
    } else {
        mTouchMarker->removeFromParent(true);
        mTouchMarker = nullptr;
    }
}

void TouchProcessor::onKey(KeyboardEvent* event) {
    std::uint32_t code = event->keyCode();
    bool down = event->type() == KeyboardEvent::KEY_DOWN;
    // Shift only sets a flag, which is read when entries are queued and when passes run.
    if (code == kKeyShift) {
        mShiftDown = down;
        return;
    }
    if (code != kKeyControl && code != kKeyCommand) return;

    bool wasDown = mCtrlDown;
    mCtrlDown = down;
    // Marker work happens only when simulation is on and the control state really changed; key
    // repeats of a held key stop here.
    if (!mTouchMarker || wasDown == mCtrlDown) return;

    mTouchMarker->setVisible(mCtrlDown);
    // Each press or release puts the mirror centre back at the middle of the stage.
    mTouchMarker->moveCenter(mStage->stageWidth() / 2.0, mStage->stageHeight() / 2.0);

    Touch* mouse = getCurrentTouch(0);
    Touch* mock = getCurrentTouch(1);
    // The real marker goes to the mouse, so the mock one is mirrored from where the mouse is now.
    if (mouse) mTouchMarker->moveMarker(mouse->globalX(), mouse->globalY());

    // Releasing ends touch 1 if it is present and not ended, hovering included. Pressing starts
    // touch 1: it begins if the mouse is pressed, and hovers otherwise.
    if (wasDown && mock && mock->phase() != TouchPhase::ENDED) {
        pushEntry(1, TouchPhase::ENDED, mock->globalX(), mock->globalY());
    } else if (mCtrlDown && mouse) {
        bool pressed = mouse->phase() != TouchPhase::HOVER && mouse->phase() != TouchPhase::ENDED;
        pushEntry(1, pressed ? TouchPhase::BEGAN : TouchPhase::HOVER, mTouchMarker->mockX(),
                  mTouchMarker->mockY());
    }
}

// Application activity ---------------------------------------------------------------------

void TouchProcessor::monitorInterruptions(bool enable) {
    // Without an application object the processor never hears of deactivation and carries on.
    try {
        platform::NativeApplication* application = platform::NativeApplication::lookup();
        if (!application) return;
        // The same binding is built for adding and removing, so that `removeEventListener` can
        // match the listener that was added.
        auto listener = platform::EventListener::bind<&TouchProcessor::onInterruption>(this);
        if (enable)
            application->addEventListener(platform::Event::DEACTIVATE, listener, 0, true);
        else
            application->removeEventListener(platform::Event::DEACTIVATE, listener);
    } catch (const std::exception&) {
    }
}

void TouchProcessor::onInterruption(platform::Event&) {
    // The touches are ended and dispatched before being cleared. Dropping the queue as well means
    // input from before the deactivation is never applied.
    if (!mCurrentTouches->empty()) endInterruptedTouches();
    mCurrentTouches->clear();
    mQueue.clear();
}

void TouchProcessor::endInterruptedTouches() {
    for (const Ref<Touch>& touch : *mCurrentTouches) {
        const std::string& phase = touch->phase();
        // Hovering touches are not ended; they are only cleared with the rest.
        if (phase == TouchPhase::BEGAN || phase == TouchPhase::MOVED || phase == TouchPhase::STATIONARY)
            touch->setPhase(TouchPhase::ENDED);
    }
    // A copy: the list is emptied right after, whatever the listeners do.
    TouchList touches = *mCurrentTouches;
    // The ended touches go through a normal pass, so listeners hear them end with the usual event.
    processTouches(touches, mShiftDown, mCtrlDown);
}

} // namespace engine
