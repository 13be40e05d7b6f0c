#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/ThreadStarter.h"

namespace platform {

// Threads beside the main one, for work whose result the main thread takes later: the pictures
// and sounds a start needs are decoded there while the window and the GPU get ready. Jobs start
// in the order they were given, on two threads where the process may use three cores or more,
// else on one. A job touches nothing the main thread uses meanwhile; what it makes belongs to
// the main thread once it is taken from the job's future, which also carries the error the job
// raised. Nothing goes through the main loop, so a job changes the order of nothing the program
// observes: the main thread waits where it needs a result that is not there yet.
//
// The threads are made with the first job and stopped when the program exits, after the jobs
// they are running; jobs not begun by then are dropped (their futures report a broken promise).
// Where no thread can be made (the system's limit of threads reached), a job runs on the thread
// that gave it, before `run` returns, its result or error in its future all the same; the next
// job tries again to make threads. One thread, where two could not both be made, is enough.
class Worker {
public:
    static Worker& shared();

    // Tests: a worker of its own, whose threads `start` makes (the shared one makes them as
    // systemThread does). It stops when it goes, as the shared one does at exit.
    explicit Worker(ThreadStarter start);
    ~Worker();

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    template <class Job> std::future<std::invoke_result_t<Job>> run(Job job) {
        using Result = std::invoke_result_t<Job>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        post([task] { (*task)(); });
        return result;
    }

private:
    void post(std::function<void()> job);
    void startThreads();
    void loop();
    void stop();

    ThreadStarter mStart;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

} // namespace platform
