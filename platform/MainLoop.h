#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

// The runtime's one main-thread loop. Everything asynchronous the platform does (a GPU context
// becoming ready, a timer, input, a reply) is delivered from here, after the call that started
// it has returned, never from inside that call.
//
// The clock is real in the program and virtual in headless runs: with the virtual clock time
// stands still until `advance` moves it, which runs the timers and frames that fall due in time
// order and delivers what they queue, so a test sees the same sequence every run. Headless
// runs (the offscreen video driver) start on the virtual clock.
class MainLoop {
public:
    // Something that wants "enterFrame" at its own frame rate: the native stage.
    class FrameClient {
    public:
        virtual ~FrameClient() = default;
        // Milliseconds between two frames.
        virtual double frameInterval() const = 0;
        virtual void enterFrame() = 0;
    };

    static MainLoop& instance();

    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    bool isVirtual() const noexcept { return mVirtual; }
    // Switches to the virtual clock at time 0, dropping queued tasks and timers.
    void useVirtualClock();
    // Switches to the real clock, counting from now, dropping queued tasks and timers.
    void useRealClock();
    // Milliseconds since the clock started.
    double now() const;

    // Queues a task for the next turn of the loop. Safe to call from any thread.
    void post(std::function<void()> task);
    // One turn at the current time: polls input, delivers queued tasks (and those they queue),
    // then runs the timers already due.
    void runPending();

    // Virtual clock only: moves time forward by `milliseconds`, running every timer and frame
    // that falls due, in time order, each followed by what it queued.
    void advance(double milliseconds);
    // Virtual clock only: advances to the next frame and runs it.
    void advanceFrame();
    void runFrames(int count);

    // Runs until `quit`: in real time, sleeping until the next timer, frame or input; with the
    // virtual clock, frame after frame.
    void run();
    void quit() noexcept { mQuit = true; }
    bool quitRequested() const noexcept { return mQuit; }

    // A one-shot callback `delay` milliseconds from now; returns an id above 0.
    uint32_t schedule(double delay, std::function<void()> callback);
    void cancel(uint32_t id);
    bool isScheduled(uint32_t id) const { return mTimers.count(id) != 0; }

    void addFrameClient(FrameClient* client);
    void removeFrameClient(FrameClient* client);
    // Restarts the client's frame schedule from now (after its frame rate changed).
    void rescheduleFrames(FrameClient* client);

    // Hooks of the window system: `pump` polls native input and `wait` sleeps until input arrives
    // or the time runs out (milliseconds), both on the main thread only; `wake` interrupts a wait,
    // called by `post` on whichever thread posted. A wake runs under a lock of its own, which the
    // replacement takes too: once `setInputHooks` has returned, no call of the hook it replaced is
    // in flight and none begins, so whatever that hook used may go at once. So a wake hook must
    // return promptly and must neither post nor set hooks (it would wait for itself). The loop
    // itself is never destroyed, so a late post always finds it.
    void setInputHooks(std::function<void()> pump, std::function<void(int)> wait, std::function<void()> wake);

    // Drops queued tasks, timers and a quit request; the virtual clock goes back to 0.
    void reset();

private:
    MainLoop();

    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> callback;
    };
    struct Frames {
        FrameClient* client;
        double next;
    };

    void drainQueue();
    void runDueTimers();
    bool runDueFrames();
    double nextDue() const;
    void setTime(double time);

    bool mVirtual = false;
    double mVirtualNow = 0.0;
    std::chrono::steady_clock::time_point mRealStart;
    bool mQuit = false;

    std::mutex mQueueMutex;
    std::condition_variable mQueueSignal;
    std::deque<std::function<void()>> mQueue;

    uint32_t mNextTimerID = 1;
    uint64_t mNextOrder = 0;
    std::unordered_map<uint32_t, Timer> mTimers;
    std::map<std::pair<double, uint64_t>, uint32_t> mTimerOrder;

    std::vector<Frames> mFrames;
    // What falls due in a turn, kept for the next one so that a turn allocates nothing; a turn
    // run from inside another starts with empty ones.
    std::vector<uint32_t> mDueTimers;
    std::vector<FrameClient*> mDueFrames;

    std::function<void()> mPump;
    std::function<void(int)> mWait;
    // Held across every call of `mWake` and across its replacement.
    std::mutex mWakeMutex;
    std::function<void()> mWake;
};

} // namespace platform
