/*
 * Exercises DelayedCall alone and through a Juggler: how its delay is stored, how one long time
 * step runs several intervals while repeatCount counts down, and how finished calls are dropped
 * and, when the juggler made them, reused from the pool.
 */
#include "scene/DelayedCall.h"

#include <vector>

#include <gtest/gtest.h>

#include "scene/Internal.h"
#include "scene/Juggler.h"

namespace {

using namespace engine;
using platform::Callable;
using platform::make;

TEST(DelayedCall, OwnCallIsDroppedByItsJugglerButNotPooled) {
    Internal key;
    Ref<Juggler> juggler = make<Juggler>();
    int calls = 0;
    Ref<DelayedCall> call = make<DelayedCall>(Callable([&] { ++calls; }), -1.0);
    // A negative delay is stored as 0.0001.
    EXPECT_EQ(call->totalTime(), 0.0001);
    juggler->add(call.get());
    std::size_t spare = DelayedCall::poolSize(key);

    juggler->advanceTime(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(call->isComplete());
    EXPECT_FALSE(juggler->contains(call.get()));
    // The pool size is unchanged: a call made with make is dropped by the juggler but never
    // pooled.
    EXPECT_EQ(DelayedCall::poolSize(key), spare);
    call->advanceTime(1);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedCall, CountsDownOncePerIntervalOfALongStep) {
    Ref<DelayedCall> call;
    std::vector<int> seen;
    call = make<DelayedCall>(Callable([&] { seen.push_back(call->repeatCount()); }), 0.1);
    call->setRepeatCount(3);
    // 0.35 s holds three 0.1 intervals, so the callback runs three times, reading 3, 2 and 1.
    call->advanceTime(0.35);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(call->isComplete());

    // A negative count is the last call, as 1 is.
    seen.clear();
    call->reset(Callable([&] { seen.push_back(call->repeatCount()); }), 0.1);
    call->setRepeatCount(-2);
    call->advanceTime(1);
    EXPECT_EQ(seen, (std::vector<int>{-2}));
}

TEST(DelayedCall, TheLastCallMayStartAnotherFromThePool) {
    Ref<Juggler> juggler = make<Juggler>();
    std::vector<int> calls;
    DelayedCall* second = nullptr;
    DelayedCall* first = juggler->delayCall(Callable([&](int n) {
                                                calls.push_back(n);
                                                second = juggler->delayCall(
                                                    Callable([&](int m) { calls.push_back(m); }), 0.5, 2);
                                            }),
                                            1.0, 1);
    juggler->advanceTime(1.25);
    // The call made inside the last callback is the same object that was finishing, taken back
    // from the pool; its trailing argument 2 reaches the new callback.
    EXPECT_EQ(second, first);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_TRUE(juggler->contains(second));
    juggler->advanceTime(0.5);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

} // namespace
