#include "platform/Worker.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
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

} // namespace
