#include "platform/Worker.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// The cores this process may run on (what `taskset` leaves it), less the main thread's, one at
// least and two at most: the start-up's jobs are a handful of decodes.
size_t threadCount() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int available = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return static_cast<size_t>(std::clamp(available - 1, 1, 2));
}

} // namespace

Worker& Worker::shared() {
    // Never destroyed, like the main loop: futures of dropped jobs may outlive static
    // destruction. The threads themselves stop at exit.
    static Worker* worker = [] {
        auto* made = new Worker(systemThread);
        std::atexit([] { shared().stop(); });
        return made;
    }();
    return *worker;
}

Worker::Worker(ThreadStarter start) : mStart(std::move(start)) {}

Worker::~Worker() {
    stop();
}

void Worker::post(std::function<void()> job) {
    std::unique_lock lock(mMutex);
    if (mStopping) return;
    if (mThreads.empty()) startThreads();
    if (mThreads.empty()) {
        // Nothing is queued without a thread, so running it now keeps the order of the jobs. The
        // lock is let go first: the job may give the worker jobs of its own.
        lock.unlock();
        job();
        return;
    }
    mJobs.push_back(std::move(job));
    mWake.notify_one();
}

void Worker::startThreads() {
    const size_t wanted = threadCount();
    // Room first: a thread made and then not kept would end the program.
    mThreads.reserve(wanted);
    for (size_t i = wanted; i > 0; --i) {
        try {
            mThreads.push_back(mStart([this] { loop(); }));
        } catch (const std::system_error&) {
            // The threads made so far do the work; with none, the caller does.
            return;
        }
    }
}

void Worker::loop() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
        if (mStopping) {
            // SDL keeps per-thread state (its error text) that it frees only for threads of its
            // own making; the jobs' sound decoding set it on this one.
            SDL_TLSCleanup();
            return;
        }
        std::function<void()> job = std::move(mJobs.front());
        mJobs.pop_front();
        lock.unlock();
        job();
        // Whatever the job held goes before the next one starts.
        job = nullptr;
        lock.lock();
    }
}

void Worker::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        dropped.swap(mJobs);
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
    mThreads.clear();
}

} // namespace platform
