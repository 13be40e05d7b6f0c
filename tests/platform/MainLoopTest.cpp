#include "platform/MainLoop.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Timer.h"
#include "platform/TimerEvent.h"
#include "tests/support/HttpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using platform::EventListener;
using platform::MainLoop;
using testing::ElementsAre;

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override { loop.useVirtualClock(); }
    void TearDown() override { loop.reset(); }
    MainLoop& loop = MainLoop::instance();
    std::vector<std::string> log;
};

TEST_F(MainLoopTest, QueuedTasksRunAfterTheCallerReturnedInOrder) {
    loop.post([&] {
        log.push_back("a");
        loop.post([&] { log.push_back("c"); });
    });
    loop.post([&] { log.push_back("b"); });
    log.push_back("caller");
    loop.runPending();
    EXPECT_THAT(log, ElementsAre("caller", "a", "b", "c"));
}

TEST_F(MainLoopTest, TimersRunInTimeOrderThenCreationOrderAsTheClockAdvances) {
    platform::setTimeout([&] { log.push_back("30 @" + std::to_string(platform::getTimer())); }, 30);
    platform::setTimeout([&] { log.push_back("10a @" + std::to_string(platform::getTimer())); }, 10);
    platform::setTimeout(
        [&] {
            log.push_back("10b @" + std::to_string(platform::getTimer()));
            // Queued by a timer: delivered before the next timer of the same instant.
            loop.post([&] { log.push_back("posted"); });
            platform::setTimeout([&] { log.push_back("nested @" + std::to_string(platform::getTimer())); },
                                 5);
        },
        10);
    uint32_t cancelled = platform::setTimeout([&] { log.push_back("cancelled"); }, 20);
    platform::clearTimeout(cancelled);
    loop.advance(9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(platform::getTimer(), 9);
    loop.advance(100);
    EXPECT_THAT(log, ElementsAre("10a @10", "10b @10", "posted", "nested @15", "30 @30"));
    EXPECT_EQ(platform::getTimer(), 109);
}

TEST_F(MainLoopTest, ZeroDelayTimeoutWaitsForTheNextTurn) {
    platform::setTimeout([&] { log.push_back("timeout"); });
    log.push_back("caller");
    loop.runPending();
    EXPECT_THAT(log, ElementsAre("caller", "timeout"));
}

TEST_F(MainLoopTest, AnErrorInATaskIsLoggedAndTheNextTaskRuns) {
    platform::LogCapture capture;
    capture.setQuiet(true);
    loop.post([] { throw platform::Error("task failed"); });
    loop.post([&] { log.push_back("next"); });
    loop.runPending();
    EXPECT_THAT(log, ElementsAre("next"));
    EXPECT_THAT(capture.lines(), ElementsAre("Error: task failed"));
}

TEST_F(MainLoopTest, TimerRepeatsThenCompletes) {
    auto timer = platform::make<platform::Timer>(100, 3);
    timer->addEventListener(platform::TimerEvent::TIMER, EventListener::keyed(this, [&] {
                                log.push_back("timer " + std::to_string(timer->currentCount()) + " @" +
                                              std::to_string(platform::getTimer()));
                            }));
    timer->addEventListener(platform::TimerEvent::TIMER_COMPLETE,
                            EventListener::keyed(this, [&] { log.push_back("complete"); }));
    timer->start();
    loop.advance(1000);
    EXPECT_THAT(log, ElementsAre("timer 1 @100", "timer 2 @200", "timer 3 @300", "complete"));
    EXPECT_FALSE(timer->running());
    // A finished timer does not start again until it is reset.
    timer->start();
    EXPECT_FALSE(timer->running());
    timer->reset();
    timer->start();
    EXPECT_TRUE(timer->running());
}

TEST_F(MainLoopTest, TimerStoppedByItsListenerFiresNoMore) {
    auto timer = platform::make<platform::Timer>(50);
    timer->addEventListener(platform::TimerEvent::TIMER, EventListener::keyed(this, [&] {
                                log.push_back("timer");
                                if (timer->currentCount() == 2) timer->stop();
                            }));
    timer->start();
    loop.advance(500);
    EXPECT_THAT(log, ElementsAre("timer", "timer"));
    EXPECT_EQ(timer->currentCount(), 2);
    EXPECT_THROW(timer->setDelay(-1), platform::RangeError);
}

TEST_F(MainLoopTest, RunningTimerLivesWithoutAnOwner) {
    int fired = 0;
    {
        auto timer = platform::make<platform::Timer>(10, 2);
        timer->addEventListener(platform::TimerEvent::TIMER, EventListener::keyed(this, [&] { ++fired; }));
        timer->start();
    }
    loop.advance(100);
    EXPECT_EQ(fired, 2);
}

struct CountingClient : MainLoop::FrameClient {
    double frameInterval() const override { return 1000.0 / 50; }
    void enterFrame() override { times.push_back(platform::getTimer()); }
    std::vector<int> times;
};

TEST_F(MainLoopTest, FramesComeAtTheFrameRateInterleavedWithTimers) {
    CountingClient client;
    loop.addFrameClient(&client);
    platform::setTimeout([&] { client.times.push_back(-30); }, 30);
    loop.advance(60);
    loop.runFrames(2);
    loop.removeFrameClient(&client);
    EXPECT_THAT(client.times, ElementsAre(20, -30, 40, 60, 80, 100));
}

TEST_F(MainLoopTest, SelfReschedulingZeroDelayTimerIsReportedNotHung) {
    std::function<void()> again = [&] { platform::setTimeout(again); };
    platform::setTimeout(again);
    EXPECT_THROW(loop.advance(10), platform::IllegalOperationError);
}

// What one wake hook touches, as a window's or a test waiter's does: its own lock, signal and
// count, gone as soon as the hook is replaced.
struct WakeHookState {
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    bool replaced = false;
};

// Network and watcher threads post at any moment, also while the main thread opens or closes the
// window and so replaces the wake hook: a replaced hook must be neither half-replaced when it is
// called nor called once its replacement has returned, since its state goes right after.
TEST_F(MainLoopTest, AWakeHookIsDoneWithOnceReplacedWhileOtherThreadsPost) {
    std::atomic<bool> stop{false};
    std::atomic<int> lateWakes{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
        posters.emplace_back([&] {
            while (!stop)
                loop.post([] {});
        });
    }
    for (int round = 0; round < 300; ++round) {
        auto state = std::make_unique<WakeHookState>();
        loop.setInputHooks(nullptr, nullptr, [&lateWakes, hook = state.get()] {
            {
                std::lock_guard lock(hook->mutex);
                if (hook->replaced) ++lateWakes;
                ++hook->wakes;
            }
            hook->woken.notify_all();
        });
        // Replaced only once wakes are coming, so that the replacement meets calls in flight.
        {
            std::unique_lock lock(state->mutex);
            state->woken.wait(lock, [&] { return state->wakes > 0; });
        }
        loop.setInputHooks(nullptr, nullptr, nullptr);
        {
            std::lock_guard lock(state->mutex);
            state->replaced = true;
        }
        state.reset();
        // Dropped rather than run: one thread running tasks never catches up with four posting.
        loop.reset();
    }
    stop = true;
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(lateWakes, 0);
}

// A hook may own what posts as it is destroyed (a counted object whose last release cancels or
// queues): the replaced hook goes after the new one is in place, and not under the wake's lock.
TEST_F(MainLoopTest, AReplacedWakeHookMayPostAsItGoes) {
    struct PostsWhenGone {
        explicit PostsWhenGone(std::vector<std::string>& into) : log(into) {}
        std::vector<std::string>& log;
        ~PostsWhenGone() {
            MainLoop::instance().post([&lines = log] { lines.push_back("posted as the old hook went"); });
        }
    };
    int wakes = 0;
    loop.setInputHooks(nullptr, nullptr, [owned = std::make_shared<PostsWhenGone>(log)] {});
    loop.setInputHooks(nullptr, nullptr, [&] { ++wakes; });
    EXPECT_EQ(wakes, 1);
    loop.runPending();
    EXPECT_THAT(log, ElementsAre("posted as the old hook went"));
    loop.setInputHooks(nullptr, nullptr, nullptr);
}

// A fixture's waiter may come and go inside a test's own: the outer one still hears what other
// threads post afterwards.
TEST_F(MainLoopTest, AWaiterStillWakesAfterAnotherWaiterMadeInsideItWent) {
    testing_support::MainLoopWaiter outer;
    { testing_support::MainLoopWaiter inner; }
    std::thread poster;
    bool delivered = false;
    // Posted only once the wait has begun, so that only a wake can bring it.
    EXPECT_TRUE(outer.waitUntil(
        [&] {
            if (!poster.joinable()) poster = std::thread([&] { loop.post([&] { delivered = true; }); });
            return delivered;
        },
        std::chrono::seconds(5)));
    poster.join();
}

} // namespace
