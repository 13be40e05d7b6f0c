/*
 * Checks that a game juggler loses time given while paused: a call due after one second fires only
 * once one second of unpaused time has passed.
 */
#include <gtest/gtest.h>

#include "game/GameJuggler.h"
#include "platform/Object.h"

namespace {

TEST(GameJuggler, TimeGivenWhilePausedIsLost) {
    auto juggler = platform::make<zolvane::GameJuggler>();
    int calls = 0;
    juggler->delayCall(platform::Callable([&calls] { ++calls; }), 1.0);
    juggler->advanceTime(0.5);
    juggler->setPaused(true);
    juggler->advanceTime(5);
    EXPECT_EQ(calls, 0);
    juggler->setPaused(false);
    juggler->advanceTime(0.25);
    EXPECT_EQ(calls, 0);
    juggler->advanceTime(0.25);
    EXPECT_EQ(calls, 1);
}

} // namespace
