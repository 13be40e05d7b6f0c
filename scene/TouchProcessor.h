#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "scene/TouchEvent.h"

namespace platform {
class Event;
}

namespace engine {

class DisplayObject;
class KeyboardEvent;
class Stage;
class TouchMarker;

// Turns queued pointer input into touches and "touch" events. Input is queued as it arrives
// (the mouse is touch 0) and reaches the display tree only in `advanceTime`, once per frame, in
// arrival order.
//
// A frame's queue is worked through in passes. A pass applies at most one entry per touch id,
// hit-tests the touches that hover or begin, and dispatches one event carrying every current
// touch: to the objects a hovering pointer has left, then along each updated touch's chain.
// The processor also counts multi-taps, simulates a second finger mirrored around the stage
// centre while control (or command) is held, and ends every touch when the application is
// deactivated.
//
// Passes must not nest: a touch listener that advances a processor gets an
// IllegalOperationError.
class TouchProcessor : public platform::Object {
public:
    explicit TouchProcessor(Ref<Stage> stage);
    ~TouchProcessor() override;

    // Stops listening to the stage and the application; disposes the marker (left on the stage).
    virtual void dispose();
    // Adds `passedTime` seconds to the processor's clock, forgets old taps and works through
    // the queue.
    virtual void advanceTime(double passedTime);
    // One dispatch pass over the touches updated in it.
    virtual void processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown);

    // Queues an entry, newest last. While control is held with simulation on, an entry for the
    // mouse also moves the markers and queues the mirrored touch 1 in the same phase.
    virtual void enqueue(std::int32_t touchID, const std::string& phase, double globalX, double globalY,
                         double pressure = 1.0, double width = 1.0, double height = 1.0);
    // Queues a hover of the mouse just outside the stage edge nearest to it, so that the object
    // under the pointer hears that it was left. Only a hovering mouse does so.
    virtual void enqueueMouseLeftStage();

    // Applies one entry to the current touch of that id, made when there is none.
    virtual Touch* createOrUpdateTouch(std::int32_t touchID, const std::string& phase, double globalX,
                                       double globalY, double pressure = 1.0, double width = 1.0,
                                       double height = 1.0);
    // Counts a began touch as a repeat of a recent tap near it, or as a first tap.
    virtual void updateTapCount(Touch* touch);
    // Replaces any current touch of the same id.
    virtual void addCurrentTouch(Ref<Touch> touch);
    virtual Touch* getCurrentTouch(std::int32_t touchID) const;
    static bool containsTouchWithID(const TouchList& touches, std::int32_t touchID);

    // On: a marker lies (hidden until control is pressed) on top of the stage's children.
    bool simulateMultitouch() const noexcept { return mTouchMarker != nullptr; }
    virtual void setSimulateMultitouch(bool value);
    // How long (seconds) and how near (points) a tap counts as a repeat of an earlier one.
    double multitapTime() const noexcept { return mMultitapTime; }
    void setMultitapTime(double value) noexcept { mMultitapTime = value; }
    double multitapDistance() const noexcept { return mMultitapDistance; }
    void setMultitapDistance(double value) noexcept { mMultitapDistance = value; }
    // The object hit-tested for targets, in stage coordinates; none finds no targets.
    DisplayObject* root() const noexcept { return mRoot.get(); }
    void setRoot(DisplayObject* value) { mRoot = value; }
    Stage* stage() const noexcept { return mStage.get(); }
    int numCurrentTouches() const noexcept { return static_cast<int>(mCurrentTouches->size()); }
    TouchMarker* touchMarker() const noexcept { return mTouchMarker.get(); }

    // Listeners: the stage's key events, the application's "deactivate".
    virtual void onKey(KeyboardEvent* event);
    virtual void monitorInterruptions(bool enable);
    virtual void onInterruption(platform::Event& event);

private:
    struct QueuedTouch {
        std::int32_t id = 0;
        std::string phase;
        double x = 0;
        double y = 0;
        double pressure = 1.0;
        double width = 1.0;
        double height = 1.0;
    };
    // A hovering touch with the target and chain it had before this pass's hit test.
    struct HoverRecord {
        Ref<Touch> touch;
        Ref<DisplayObject> target;
        std::vector<Ref<EventDispatcher>> chain;
    };

    void pushEntry(std::int32_t touchID, const std::string& phase, double x, double y, double pressure = 1.0,
                   double width = 1.0, double height = 1.0);
    Ref<TouchEvent> eventForPass(bool shiftDown, bool ctrlDown);
    void endInterruptedTouches();
    static void releaseHoverRecords();

    Ref<Stage> mStage;
    Ref<DisplayObject> mRoot;
    double mElapsedTime = 0;
    Ref<TouchMarker> mTouchMarker;
    TouchList mLastTaps;
    bool mShiftDown = false;
    bool mCtrlDown = false;
    double mMultitapTime = 0.3;
    double mMultitapDistance = 25.0;
    // Oldest first.
    std::vector<QueuedTouch> mQueue;
    // Shared with the events of the passes, which read the touches as they are.
    std::shared_ptr<TouchList> mCurrentTouches;
    // The last pass's event, used again when no listener kept it.
    Ref<TouchEvent> mEvent;

    // Scratch lists shared by every processor; they keep their storage between passes.
    static TouchList sUpdatedTouches;
    static std::vector<HoverRecord> sHoveringTouchData;
    static std::size_t sHoverCount;
    static bool sInPass;
};

} // namespace engine
