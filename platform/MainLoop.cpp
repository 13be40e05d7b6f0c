#include "platform/MainLoop.h"

#include "platform/Error.h"
#include "platform/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

bool headlessEnvironment() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "offscreen") == 0;
}

template <class F> void runGuarded(F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        logUncaughtError(error);
    }
}

} // namespace

MainLoop& MainLoop::instance() {
    // Never destroyed: objects released during static destruction may still cancel timers.
    static auto* loop = new MainLoop;
    return *loop;
}

MainLoop::MainLoop() : mVirtual(headlessEnvironment()), mRealStart(std::chrono::steady_clock::now()) {}

void MainLoop::useVirtualClock() {
    mVirtual = true;
    reset();
}

void MainLoop::useRealClock() {
    mVirtual = false;
    mRealStart = std::chrono::steady_clock::now();
    reset();
}

double MainLoop::now() const {
    if (mVirtual) return mVirtualNow;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mRealStart).count();
}

void MainLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mQueueMutex);
        mQueue.push_back(std::move(task));
    }
    mQueueSignal.notify_one();
    // A window's hook may be replaced on the main thread meanwhile: the lock keeps it whole
    // until this call returns.
    std::lock_guard lock(mWakeMutex);
    if (mWake) mWake();
}

void MainLoop::drainQueue() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mQueueMutex);
            if (mQueue.empty()) return;
            task = std::move(mQueue.front());
            mQueue.pop_front();
        }
        runGuarded(task);
    }
}

void MainLoop::runDueTimers() {
    // Only the timers due when the turn started: one that schedules itself again with no delay
    // runs in the next turn, so a turn always ends.
    std::vector<uint32_t> due = std::move(mDueTimers);
    due.clear();
    double time = now();
    for (const auto& [key, id] : mTimerOrder) {
        if (key.first > time) break;
        due.push_back(id);
    }
    for (uint32_t id : due) {
        auto it = mTimers.find(id);
        if (it == mTimers.end()) continue;
        std::function<void()> callback = std::move(it->second.callback);
        mTimerOrder.erase({it->second.due, it->second.order});
        mTimers.erase(it);
        runGuarded(callback);
        drainQueue();
    }
    due.clear();
    mDueTimers = std::move(due);
}

void MainLoop::runPending() {
    if (mPump) runGuarded(mPump);
    drainQueue();
    runDueTimers();
    EventDispatcher::collectWeakListeners();
}

bool MainLoop::runDueFrames() {
    bool ran = false;
    double time = now();
    // A client may leave (or join) while its frame runs: walk a copy and check membership.
    std::vector<FrameClient*> due = std::move(mDueFrames);
    due.clear();
    for (const Frames& frames : mFrames) {
        if (frames.next <= time) due.push_back(frames.client);
    }
    for (FrameClient* client : due) {
        auto it = std::find_if(mFrames.begin(), mFrames.end(),
                               [client](const Frames& f) { return f.client == client; });
        if (it == mFrames.end()) continue;
        double interval = client->frameInterval();
        it->next += interval;
        // A real clock that fell behind does not try to catch up with the frames it missed.
        if (!mVirtual && it->next < time) it->next = time;
        runGuarded([client] { client->enterFrame(); });
        drainQueue();
        ran = true;
    }
    due.clear();
    mDueFrames = std::move(due);
    if (ran) EventDispatcher::collectWeakListeners();
    return ran;
}

double MainLoop::nextDue() const {
    double next = mTimerOrder.empty() ? kNever : mTimerOrder.begin()->first.first;
    for (const Frames& frames : mFrames)
        next = std::min(next, frames.next);
    return next;
}

void MainLoop::setTime(double time) {
    if (time > mVirtualNow) mVirtualNow = time;
}

void MainLoop::advance(double milliseconds) {
    if (!mVirtual) throw IllegalOperationError("MainLoop.advance needs the virtual clock");
    if (!(milliseconds >= 0))
        throw RangeError("MainLoop.advance needs a time of 0 or more, not " + std::to_string(milliseconds));
    double target = mVirtualNow + milliseconds;
    runPending();
    // Timers that keep scheduling themselves without delay would hold virtual time still for
    // ever; such a loop is reported instead of hanging the test.
    double lastTime = -1.0;
    int turnsAtSameTime = 0;
    for (;;) {
        double next = nextDue();
        if (next > target) break;
        turnsAtSameTime = next <= lastTime ? turnsAtSameTime + 1 : 0;
        lastTime = std::max(lastTime, next);
        if (turnsAtSameTime > 100000) {
            throw IllegalOperationError("MainLoop.advance: timers keep falling due at " +
                                        std::to_string(mVirtualNow) + " ms");
        }
        setTime(next);
        runPending();
        runDueFrames();
    }
    setTime(target);
    runPending();
}

void MainLoop::advanceFrame() {
    if (!mVirtual) throw IllegalOperationError("MainLoop.advanceFrame needs the virtual clock");
    if (mFrames.empty()) throw IllegalOperationError("MainLoop.advanceFrame needs a stage that runs frames");
    double next = kNever;
    for (const Frames& frames : mFrames)
        next = std::min(next, frames.next);
    advance(std::max(0.0, next - mVirtualNow));
}

void MainLoop::runFrames(int count) {
    for (int i = 0; i < count && !mQuit; ++i)
        advanceFrame();
}

void MainLoop::run() {
    while (!mQuit) {
        if (mVirtual) {
            if (mFrames.empty()) return;
            advanceFrame();
            continue;
        }
        runPending();
        runDueFrames();
        if (mQuit) break;
        double wait = nextDue() - now();
        {
            std::unique_lock lock(mQueueMutex);
            if (!mQueue.empty()) continue;
        }
        if (wait <= 0) continue;
        int milliseconds = wait == kNever ? 100 : std::max(1, static_cast<int>(std::ceil(wait)));
        if (mWait) {
            mWait(milliseconds);
        } else {
            std::unique_lock lock(mQueueMutex);
            mQueueSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return !mQueue.empty(); });
        }
    }
}

uint32_t MainLoop::schedule(double delay, std::function<void()> callback) {
    if (!(delay >= 0)) delay = 0;
    uint32_t id = mNextTimerID++;
    if (mNextTimerID == 0) mNextTimerID = 1;
    Timer timer{now() + delay, mNextOrder++, std::move(callback)};
    mTimerOrder[{timer.due, timer.order}] = id;
    mTimers.emplace(id, std::move(timer));
    return id;
}

void MainLoop::cancel(uint32_t id) {
    auto it = mTimers.find(id);
    if (it == mTimers.end()) return;
    mTimerOrder.erase({it->second.due, it->second.order});
    // The callback may own the last reference to something whose destructor cancels timers.
    std::function<void()> callback = std::move(it->second.callback);
    mTimers.erase(it);
}

void MainLoop::addFrameClient(FrameClient* client) {
    removeFrameClient(client);
    mFrames.push_back({client, now() + client->frameInterval()});
}

void MainLoop::removeFrameClient(FrameClient* client) {
    std::erase_if(mFrames, [client](const Frames& f) { return f.client == client; });
}

void MainLoop::rescheduleFrames(FrameClient* client) {
    for (Frames& frames : mFrames) {
        if (frames.client == client) frames.next = now() + client->frameInterval();
    }
}

void MainLoop::setInputHooks(std::function<void()> pump, std::function<void(int)> wait,
                             std::function<void()> wake) {
    mPump = std::move(pump);
    mWait = std::move(wait);
    {
        std::lock_guard lock(mWakeMutex);
        mWake.swap(wake);
    }
    // The replaced hook is destroyed outside the lock, as `wake` goes: what it owns may post.
}

void MainLoop::reset() {
    std::deque<std::function<void()>> queue;
    {
        std::lock_guard lock(mQueueMutex);
        queue.swap(mQueue);
    }
    auto timers = std::move(mTimers);
    mTimers.clear();
    mTimerOrder.clear();
    mQuit = false;
    if (mVirtual) mVirtualNow = 0.0;
    for (Frames& frames : mFrames)
        frames.next = now() + frames.client->frameInterval();
    // Destroying the dropped callbacks may release objects that cancel timers: done last.
    queue.clear();
    timers.clear();
}

} // namespace platform
