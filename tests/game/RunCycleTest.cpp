/*
 * Drives whole runs through GameFixture and checks what a run start, each step and a run end
 * change: the tap hint, dark-mode speed, the rating dialog or interstitial, stats saved and
 * reported to the shell, the label under the score, achievements and pending unlocks.
 * RunFixture::play starts the game, hides the main menu, starts a run and clears the recorded
 * shell calls. Several tests loop over cases on one game, calling reset and adjusting stats()
 * before each case, so the order of steps inside a loop matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "render/TextField.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/Toolbar.h"
#include "tests/game/GameFixture.h"

namespace {

using nlohmann::json;
using testing_support::GameFixture;
using zolvane::GameMode;
using Strings = std::vector<std::string>;

// A game under way: the menu put away and a run started in the play mode.
class RunFixture : public GameFixture {
protected:
    // Clearing shell.calls last drops everything recorded while starting, so expectations see only
    // what the test itself triggers.
    zolvane::Game& play(zolvane::PlayMode playmode = zolvane::PlayMode::Classic) {
        zolvane::Game& g = start();
        g.mainmenu->hide();
        g.startRun(playmode);
        shell.calls.clear();
        return g;
    }
};

// Each landed step lowers the hint's alpha by 0.2; after five steps a tiny positive remainder is
// left instead of 0, and the hint goes only at the sixth.
TEST_F(RunFixture, TheTapHintFadesInDoubleStepsAndGoesAtTheSixthTap) {
    zolvane::Game& g = play();
    engine::TextField& hint = *g.toolbar->tapAnywhere;
    EXPECT_TRUE(hint.visible());
    EXPECT_EQ(hint.alpha(), 1);
    // The new map slides in first; every step then lands.
    runFor(0.5);
    for (int tap = 1; tap <= 5; ++tap) {
        ASSERT_TRUE(overNextTile());
        g.fix();
        EXPECT_TRUE(hint.visible()) << tap;
    }
    // What 0.2 taken five times from 1 leaves in double precision.
    EXPECT_GT(hint.alpha(), 0);
    EXPECT_LT(hint.alpha(), 1e-15);
    ASSERT_TRUE(overNextTile());
    g.fix();
    EXPECT_EQ(g.mode(), GameMode::Playing);
    EXPECT_FALSE(hint.visible());
}

// The hint is hidden by hand first, so the check shows that reset does not turn it back on once
// best is 30.
TEST_F(RunFixture, NoTapHintOnceTheClassicBestReaches30) {
    zolvane::Game& g = start();
    g.mainmenu->hide();
    g.toolbar->tapAnywhere->setVisible(false);
    g.stats()["best"] = 30;
    g.reset();
    EXPECT_FALSE(g.toolbar->tapAnywhere->visible());
}

// From the cases: each fixed step adds 0.1 divided by the score set before it, so 1 becomes 1.1,
// then 1.15 (0.1 / 2), then 1.15 + 0.1 / 3, about 1.18333.
TEST_F(RunFixture, DarkModeSpeedsUpByATenthOverTheScoreReached) {
    zolvane::Game& g = play(zolvane::PlayMode::Dark);
    struct Step {
        int score;
        double speed;
    };
    // A step that scored nothing leaves the speed alone instead of dividing by zero.
    const Step steps[] = {{0, 1}, {1, 1.1}, {2, 1.15}, {3, 1.15 + 0.1 / 3}, {0, 1.15 + 0.1 / 3}};
    for (const Step& step : steps) {
        g.setScores(step.score);
        g.fix();
        EXPECT_DOUBLE_EQ(g.speed, step.speed) << step.score;
    }
    EXPECT_NEAR(g.speed, 1.18333, 1e-5);
    g.reset();
    EXPECT_EQ(g.speed, 1);

    // In the classic mode the speed stays 1 whatever the score.
    g.startRun(zolvane::PlayMode::Classic);
    g.setScores(5);
    g.fix();
    EXPECT_EQ(g.speed, 1);
}

// From the cases: without a rating service an interstitial shows when plays is a multiple of
// banner_freq (0 and 4, not 3). With a service not due the same rule holds except at 0 plays, and
// a due rating opens the dialog instead of any interstitial and leaves the game modal.
TEST_F(RunFixture, ARunStartShowsTheRatingDialogOrEveryFourthRunAnInterstitial) {
    zolvane::Game& g = play();
    struct Case {
        const char* name;
        bool service;
        bool due;
        int plays;
        int bannerFreq;
        bool interstitial;
        bool dialog;
    };
    const Case cases[] = {
        {"no service, first run", false, false, 0, 4, true, false},
        {"no service, after 3 runs", false, false, 3, 4, false, false},
        {"no service, after 4 runs", false, false, 4, 4, true, false},
        {"service not due, first run", true, false, 0, 4, false, false},
        {"service not due, after 4 runs", true, false, 4, 4, true, false},
        {"service not due, after 5 runs", true, false, 5, 4, false, false},
        {"service not due, after 8 runs", true, false, 8, 4, true, false},
        {"every third run", true, false, 6, 3, true, false},
        {"rating due after 4 runs", true, true, 4, 4, false, true},
        {"rating due, first run", true, true, 0, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.rateBoxService = c.service ? platform::make<platform::RateBox>() : nullptr;
        if (c.service) shell.rateBoxService->setConditionsMet(c.due);
        // From the end of the last run, the dialog it may have opened closed.
        g.rateBox->hide();
        // lose and then endLoss bring the run to the game-over mode, which is where the reset
        // under test starts.
        g.lose();
        g.endLoss();
        ASSERT_EQ(g.mode(), GameMode::GameOver);
        g.stats()["plays"] = c.plays;
        g.stats()["banner_freq"] = c.bannerFreq;
        shell.calls.clear();

        g.reset();
        EXPECT_EQ(shell.calls, c.interstitial ? Strings{"showAdmobBig"} : Strings{});
        EXPECT_EQ(g.rateBox->visible(), c.dialog);
        EXPECT_EQ(g.mode(), c.dialog ? GameMode::Modal : GameMode::Playing);
        if (c.service) {
            // Each reset made with a service records exactly one event on it.
            EXPECT_EQ(shell.rateBoxService->events(), 1);
        }
    }
}

// lose is ignored under a cover and under the menu: no mode change, no play counted or saved, no
// shell calls, no sounds. Calling it again while losing or after game over also counts no second
// play.
TEST_F(RunFixture, LoseActsOnlyDuringARun) {
    zolvane::Game& g = play();
    {
        platform::SoundPlayCapture sounds;
        // Under a cover and under the menu.
        g.rateBox->show();
        g.lose(true);
        EXPECT_EQ(g.mode(), GameMode::Modal);
        g.rateBox->hide();
        EXPECT_EQ(g.mode(), GameMode::Playing);
        g.mainmenu->show();
        g.lose(true);
        EXPECT_EQ(g.mode(), GameMode::Menu);
        EXPECT_EQ(g.stats()["plays"], 0);
        EXPECT_EQ(savedRecord()["stats"]["plays"], 0);
        EXPECT_TRUE(shell.calls.empty());
        EXPECT_TRUE(sounds.plays().empty());
    }
    // A run already lost, while its pair dies and once it is over.
    g.mainmenu->hide();
    g.reset();
    g.lose();
    for (GameMode mode : {GameMode::Losing, GameMode::GameOver}) {
        ASSERT_EQ(g.mode(), mode);
        shell.calls.clear();
        g.lose(true);
        EXPECT_EQ(g.mode(), mode);
        EXPECT_EQ(g.stats()["plays"], 1);
        EXPECT_TRUE(shell.calls.empty());
        // 0.6 seconds is enough to move from losing to game over, which the next pass asserts.
        runFor(0.6);
    }
}

// Expected after the run: plays 19 to 20, steps 100 + 35 = 135, best 10 to 35, the saved record
// equal to stats(), and the shell calls in this order.
TEST_F(RunFixture, AClassicNewBestIsCountedSavedAndReported) {
    zolvane::Game& g = play();
    shell.analyticsPresent = true;
    shell.iadPresent = true;
    g.stats()["plays"] = 19;
    g.stats()["steps"] = 100;
    g.stats()["best"] = 10;
    g.setScores(35);
    platform::SoundPlayCapture sounds;

    g.lose();
    EXPECT_EQ(g.mode(), GameMode::Losing);
    EXPECT_EQ(g.stats()["plays"], 20);
    EXPECT_EQ(g.stats()["steps"], 135);
    EXPECT_EQ(g.stats()["best"], 35);
    EXPECT_EQ(savedRecord()["stats"], g.stats());
    EXPECT_TRUE(g.toolbar->newBest->visible());
    EXPECT_EQ(g.toolbar->newBest->text(), "new best!");
    EXPECT_EQ(g.toolbar->bestScores->text(), "best: 35");
    EXPECT_FALSE(g.toolbar->tapAnywhere->visible());
    EXPECT_EQ(shell.calls,
              (Strings{"design new best 35 ''", "design end journey 35 ''", "sendScores 35", "showBanner"}));
    ASSERT_EQ(sounds.plays().size(), 1u);
    EXPECT_EQ(sounds.plays()[0].sound, zolvane::R::gameoverSound);
    // Played once: no repeat after the first play.
    EXPECT_EQ(sounds.plays()[0].loops, 0);
}

// A dark run writes best_dark, leaves best alone, ends with steps at 5 and clears the pending
// unlocks; the label shows the dark best.
TEST_F(RunFixture, ADarkRunEndKeepsItsOwnBestAndNeverUnlocks) {
    zolvane::Game& g = play(zolvane::PlayMode::Dark);
    shell.analyticsPresent = true;
    g.stats()["plays"] = 30;
    g.stats()["best"] = 50;
    g.stats()["best_dark"] = 3;
    g.stats()["nextUnlockAt"] = 60;
    g.unlocks = {{"abyss", 0, 40}};
    g.setScores(5);

    g.lose();
    EXPECT_EQ(g.stats()["best_dark"], 5);
    EXPECT_EQ(g.stats()["best"], 50);
    EXPECT_EQ(g.stats()["plays"], 31);
    EXPECT_EQ(g.stats()["steps"], 5);
    EXPECT_TRUE(g.unlocks.empty());
    EXPECT_EQ(g.toolbar->newBest->text(), "new best!");
    EXPECT_EQ(g.toolbar->bestScores->text(), "best: 5");
    // No new-best event and no banner request without an ad client.
    EXPECT_EQ(shell.calls, (Strings{"design end journey 5 ''", "sendScores 5"}));
}

// From the cases: through the 15th run with best under 30 the label gives a hint chosen by the
// flag passed to lose; after that, or with best 30, it names the next unlock score, hides when
// nextUnlockAt is 0, and says all are unlocked when it is -1.
TEST_F(RunFixture, TheLabelUnderTheScoreHintsEarlyPlayersThenShowsTheNextUnlock) {
    zolvane::Game& g = play();
    struct Case {
        const char* name;
        int playsBefore;
        int best;
        int nextUnlockAt;
        bool hesitate;
        bool visible;
        std::string text;
    };
    const Case cases[] = {
        {"15th run, best 29", 14, 29, 40, false, true, "Do not stray from the path!\nTap to restart"},
        {"15th run, hesitated", 14, 29, 40, true, true, "Do not hesitate!\nTap to restart"},
        {"16th run, an unlock ahead", 15, 29, 40, false, true, "Score 40 to unlock a new pattern!"},
        {"16th run, nothing unlocked yet", 15, 29, 0, false, false, ""},
        {"every pattern unlocked", 15, 29, -1, false, true, "You have unlocked all patterns!"},
        {"early run, best 30", 2, 30, 40, false, true, "Score 40 to unlock a new pattern!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.reset();
        g.stats()["plays"] = c.playsBefore;
        g.stats()["best"] = c.best;
        g.stats()["nextUnlockAt"] = c.nextUnlockAt;
        g.setScores(1);
        g.lose(c.hesitate);
        EXPECT_EQ(g.toolbar->newBest->visible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(g.toolbar->newBest->text(), c.text);
        }
    }
}

// From the cases: steps500 once steps after the run reach 500 (480 + 40 = 520, not 499), resent at
// each later run end; pattern at one unlocked pattern and patterns10 at ten or more; persist when
// plays reach 100.
TEST_F(RunFixture, AchievementsAreReportedAtEveryRunEndWhoseCountsReachThem) {
    zolvane::Game& g = play();
    struct Case {
        const char* name;
        int playsBefore;
        int stepsBefore;
        int patterns;
        int score;
        Strings reported;
    };
    const Case cases[] = {
        {"steps from 480 to 520", 50, 480, 0, 40, {"sendAchievement steps500"}},
        {"a later run end", 50, 520, 0, 0, {"sendAchievement steps500"}},
        {"steps 499", 50, 499, 0, 0, {}},
        {"one pattern", 50, 0, 1, 0, {"sendAchievement pattern"}},
        {"twelve patterns", 50, 0, 12, 0, {"sendAchievement pattern", "sendAchievement patterns10"}},
        {"the 100th run end", 99, 0, 0, 0, {"sendAchievement persist"}},
        {"the 99th run end", 98, 0, 0, 0, {}},
        {"everything",
         200,
         9990,
         10,
         10,
         {"sendAchievement persist", "sendAchievement steps500", "sendAchievement steps1500",
          "sendAchievement steps2500", "sendAchievement steps5000", "sendAchievement steps10000",
          "sendAchievement pattern", "sendAchievement patterns10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.reset();
        g.stats()["plays"] = c.playsBefore;
        g.stats()["steps"] = c.stepsBefore;
        // A fresh array each case, so patterns from the previous case do not add up.
        g.stats()["unlocked_patterns"] = json::array();
        for (int i = 0; i < c.patterns; ++i)
            g.stats()["unlocked_patterns"].push_back("p" + std::to_string(i));
        g.setScores(c.score);
        shell.calls.clear();
        g.lose();
        EXPECT_EQ(shell.callsStartingWith("sendAchievement"), c.reported);
    }
}

// Each tap after game over shows the next pending unlock and removes it; once none is left a tap
// starts a new run. An unlock's third value is the next score named, and -1 gives the all-unlocked
// line.
TEST_F(RunFixture, TapsAfterTheEndShowEachPendingUnlockThenRestart) {
    zolvane::Game& g = play();
    shell.analyticsPresent = true;
    g.lose();
    runFor(0.6);
    ASSERT_EQ(g.mode(), GameMode::GameOver);
    g.unlocks = {{"abyss", 0, 40}, {"abyss_l", 1, -1}};
    g.toolbar->newBest->setText("");
    shell.calls.clear();

    tap(160, 240);
    EXPECT_EQ(g.mode(), GameMode::GameOver);
    EXPECT_EQ(g.unlocks.size(), 1u);
    EXPECT_EQ(g.toolbar->newBest->text(), "new best!");
    EXPECT_EQ(
        g.toolbar->newUnlock->text(),
        "Congratulations!\nYou have unlocked a new pattern:\nabyss 1!\nScore 40 to unlock a new pattern!");
    // Each demonstration ignores taps for its first 1.5 seconds.
    runFor(1.5);
    tap(160, 240);
    EXPECT_TRUE(g.unlocks.empty());
    // The last pattern has no next one.
    EXPECT_EQ(
        g.toolbar->newUnlock->text(),
        "Congratulations!\nYou have unlocked a new pattern:\nabyss 2!\nYou have unlocked all patterns!");
    EXPECT_EQ(shell.calls, (Strings{"design unlock 0 ''", "design unlock 1 ''"}));
    runFor(1.5);
    tap(160, 240);
    EXPECT_EQ(g.mode(), GameMode::Playing);
}

// Only a touch that begins is a step: a mouse move is not, and taps under the menu mode, a cover
// or the losing mode change neither the mode nor the hint. A tap over the next tile then lowers
// the alpha to 0.8.
TEST_F(RunFixture, OnlyABeganTouchDuringARunSteps) {
    zolvane::Game& g = play();
    engine::TextField& hint = *g.toolbar->tapAnywhere;
    // Hovering is a touch too, but not a tap.
    nativeStage->deliverEvent(
        platform::make<platform::MouseEvent>(platform::MouseEvent::MOUSE_MOVE, 100, 100, false));
    platform::MainLoop::instance().advanceFrame();
    EXPECT_EQ(hint.alpha(), 1);
    // Under the menu's mode (the menu itself put away), under a cover, and while the pair dies.
    const auto cover = platform::make<engine::Sprite>();
    // Each case enters a mode and leaves it back to playing, so the next case starts from a run.
    const struct {
        GameMode mode;
        std::function<void()> enter;
        std::function<void()> leave;
    } cases[] = {
        {GameMode::Menu,
         [&] {
             g.mainmenu->show();
             g.mainmenu->hide();
         },
         [&] { g.reset(); }},
        {GameMode::Modal, [&] { g.openCover(*cover); }, [&] { g.closeCover(*cover); }},
        {GameMode::Losing, [&] { g.lose(); }, [&] { g.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(code(c.mode));
        c.enter();
        tap(160, 240);
        EXPECT_EQ(g.mode(), c.mode);
        EXPECT_EQ(hint.alpha(), 1);
        c.leave();
        ASSERT_EQ(g.mode(), GameMode::Playing);
    }
    runFor(0.5);
    ASSERT_TRUE(overNextTile());
    tap(160, 240);
    EXPECT_EQ(g.mode(), GameMode::Playing);
    EXPECT_NEAR(hint.alpha(), 0.8, 1e-12);
}

} // namespace
