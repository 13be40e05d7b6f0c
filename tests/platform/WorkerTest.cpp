#include "platform/Worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Error.h"

namespace {

using platform::BitmapData;
using platform::Ref;
using platform::Worker;

TEST(Worker, EveryJobsResultOrErrorComesBackThroughItsFuture) {
    Worker& worker = Worker::shared();
    // More jobs than threads, each with its own result.
    std::vector<std::future<int>> squares;
    for (int i = 0; i < 32; ++i)
        squares.push_back(worker.run([i] { return i * i; }));
    auto failing = worker.run([]() -> int { throw platform::Error("Cannot open PNG file: missing.png"); });
    // What a job makes is the main thread's once it is taken.
    auto made = worker.run([] { return platform::make<BitmapData>(2, 2, true, 0xFF00FF00u); });

    const Ref<BitmapData> bitmap = made.get();
    EXPECT_EQ(bitmap->getPixel32(1, 1), 0xFF00FF00u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(squares[static_cast<size_t>(i)].get(), i * i);
    try {
        failing.get();
        ADD_FAILURE() << "the job's error was lost";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Cannot open PNG file: missing.png");
    }
}

// Where the system makes no thread, the caller does the work, and the next job tries again.
TEST(Worker, AJobRunsOnTheCallerWhereNoThreadCanBeMade) {
    struct Case {
        const char* name;
        // Whether the system makes the n-th thread asked for.
        std::function<bool(int)> makes;
        // Where each of two jobs, given one after the other, runs.
        bool firstOnCaller;
        bool secondOnCaller;
    };
    const Case cases[] = {
        {"none at all", [](int) { return false; }, true, true},
        {"none at first", [](int n) { return n > 0; }, true, false},
        // One of two threads is enough.
        {"only the first", [](int n) { return n == 0; }, false, false},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        Worker worker([&](std::function<void()> body) {
            if (!c.makes(asked++))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        });
        auto first = worker.run([] { return std::this_thread::get_id(); });
        auto second = worker.run([] { return std::this_thread::get_id(); });
        EXPECT_EQ(first.get() == caller, c.firstOnCaller);
        EXPECT_EQ(second.get() == caller, c.secondOnCaller);
    }
}

TEST(Worker, AJobOnTheCallerGivesItsResultOrErrorThroughItsFuture) {
    Worker worker([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    // A job may give the worker a job of its own.
    auto nested = worker.run([&worker] { return worker.run([] { return 7; }).get() * 6; });
    auto failing = worker.run([]() -> int { throw platform::Error("Cannot open PNG file: missing.png"); });
    // Done before `run` returned.
    EXPECT_EQ(nested.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(nested.get(), 42);
    try {
        failing.get();
        ADD_FAILURE() << "the job's error was lost";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "Cannot open PNG file: missing.png");
    }
}

} // namespace
