#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Capabilities.h"
#include "platform/KeyboardEvent.h"
#include "platform/SoundMixer.h"
#include "platform/SoundTransform.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/TutorLayer.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;
using testing_support::GameFixture;
using zolvane::GameMode;

constexpr std::uint32_t kBack = 16777238;

// The game on the stage, its keys pressed on the native stage as the window delivers them.
class Keys : public GameFixture {
protected:
    Keys() : mDebugger(platform::Capabilities::isDebugger()) {}
    ~Keys() override { platform::Capabilities::setDebugger(mDebugger); }

    void release(std::uint32_t keyCode, std::uint32_t charCode = 0, std::uint32_t location = 0) {
        nativeStage->deliverEvent(
            platform::make<platform::KeyboardEvent>("keyUp", true, true, charCode, keyCode, location));
    }
    static double volume() { return platform::SoundMixer::soundTransform()->volume(); }

private:
    bool mDebugger;
};

TEST_F(Keys, EveryReleaseIsLoggedAndMSwitchesTheSoundAndSavesIt) {
    zolvane::Game& g = start();
    log.clear();
    release(77, 109);
    EXPECT_EQ(log.lines().front(), "77 109 0");
    EXPECT_TRUE(g.muted);
    EXPECT_EQ(volume(), 0);
    EXPECT_EQ(savedRecord()["muted"], true);
    release(77, 109);
    EXPECT_FALSE(g.muted);
    EXPECT_EQ(volume(), 1.1);
    EXPECT_EQ(savedRecord()["muted"], false);
}

TEST_F(Keys, TheBackKeyClosesOverlaysAndLeavesARunForTheMenu) {
    zolvane::Game& g = start();
    // From a run, with the tutorial open: the menu, and the tutorial closed.
    g.mainmenu->startClassic();
    g.tutorial->setVisible(true);
    release(kBack);
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_TRUE(g.mainmenu->visible());
    EXPECT_FALSE(g.tutorial->visible());

    // In the menu it only closes what is open.
    g.authorsLayer->setVisible(true);
    release(kBack);
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_FALSE(g.authorsLayer->visible());

    // After a run, and over the rating dialog, which gives back the mode it covered.
    const auto reach = [&](GameMode mode) {
        g.mainmenu->hide();
        g.startRun(zolvane::PlayMode::Classic);
        if (mode == GameMode::GameOver) {
            g.lose();
            runFor(0.6);
        }
        ASSERT_EQ(g.mode(), mode);
    };
    for (GameMode covered : {GameMode::GameOver, GameMode::Playing}) {
        SCOPED_TRACE(code(covered));
        reach(covered);
        release(kBack);
        EXPECT_EQ(g.mode(), GameMode::Menu);
        reach(covered);
        g.rateBox->show();
        ASSERT_EQ(g.mode(), GameMode::Modal);
        release(kBack);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode(), covered);
    }
}

// C, R, space and the volume keys belong to the developer: without a debugging runtime they
// only log their release.
class DebugKeys : public Keys, public testing::WithParamInterface<bool> {};

TEST_P(DebugKeys, WorkOnlyOnADebuggingRuntime) {
    const bool debugger = GetParam();
    platform::Capabilities::setDebugger(debugger);
    zolvane::Game& g = start();
    stats()["best"] = 40;
    stats()["best_dark"] = 12;
    stats()["unlocked_patterns"] = {"p1", "p2"};
    g.storeStats();

    release(82);
    EXPECT_EQ(g.mode(), debugger ? GameMode::Playing : GameMode::Menu);
    release(107);
    release(109);
    release(109);
    EXPECT_DOUBLE_EQ(volume(), debugger ? 0.9 : 1.1);
    release(67);
    EXPECT_EQ(stats()["best"], debugger ? 0 : 40);
    EXPECT_EQ(stats()["best_dark"], debugger ? 0 : 12);
    EXPECT_EQ(stats()["unlocked_patterns"].size(), debugger ? 0u : 2u);
    // The record is out of the store until the next run end puts it back.
    EXPECT_EQ(savedRecord()["stats"].is_null(), debugger);
}

TEST_P(DebugKeys, SpaceStepsThePairOnlyOnADebuggingRuntime) {
    const bool debugger = GetParam();
    platform::Capabilities::setDebugger(debugger);
    zolvane::Game& g = startRun();
    ASSERT_NE(overNextTile(), nullptr);
    release(32, 32);
    EXPECT_EQ(g.scores(), debugger ? 1 : 0);
    EXPECT_EQ(g.mode(), GameMode::Playing);
}

INSTANTIATE_TEST_SUITE_P(Runtimes, DebugKeys, testing::Bool(), [](const testing::TestParamInfo<bool>& param) {
    return param.param ? "Debugger" : "Release";
});

TEST_F(Keys, TheVolumeKeysStayWithinSilenceAndTheGamesLevel) {
    platform::Capabilities::setDebugger(true);
    start();
    release(107);
    EXPECT_EQ(volume(), 1.1);
    for (int press = 0; press < 11; ++press)
        release(109);
    EXPECT_NEAR(volume(), 0, 1e-9);
    EXPECT_GE(volume(), 0);
    release(109);
    EXPECT_EQ(volume(), 0);
    EXPECT_EQ(log.lines().back(), "volume: 0");
    release(107);
    EXPECT_DOUBLE_EQ(volume(), 0.1);
}

} // namespace
