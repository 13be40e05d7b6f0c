#include <gtest/gtest.h>

#include "platform/RateBox.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;
using zolvane::GameMode;

// The dialog on a 320 × 480 screen: its 220 × 175 window centred, the rate area 50 points right
// of and 95 below the window's corner, 120 × 55.
class RateTest : public ScreensFixture {
protected:
    zolvane::Game& withService() {
        zolvane::Game& g = startAtMenu();
        g.mainmenu->hide();
        shell.rateBoxService = platform::make<platform::RateBox>();
        return g;
    }

    // Brings the game to `mode` as a player does: the menu shown; a run under way; that run
    // lost, its pair dying; or its shrink over too.
    void reach(GameMode mode) {
        zolvane::Game& g = game();
        if (mode == GameMode::Menu) {
            g.mainmenu->show();
        } else {
            g.mainmenu->hide();
            g.startRun(zolvane::PlayMode::Classic);
            if (mode != GameMode::Playing) g.lose();
            if (mode == GameMode::GameOver) runFor(0.6);
        }
        ASSERT_EQ(g.mode(), mode);
    }

    const platform::Point rateArea{160, 275};
    const platform::Point windowFrame{60, 160};
    const platform::Point outside{20, 20};
};

TEST_F(RateTest, ClosingGivesBackTheModeItCovered) {
    zolvane::Game& g = withService();
    struct Case {
        const char* name;
        GameMode before;
        // Game time under the dialog.
        double seconds;
        GameMode after;
    } cases[] = {
        {"during a run", GameMode::Playing, 0, GameMode::Playing},
        {"at game over", GameMode::GameOver, 0, GameMode::GameOver},
        {"under the menu", GameMode::Menu, 0, GameMode::Menu},
        // Closed while the pair still dies: the lost run goes on ending, and is not played on.
        {"while losing", GameMode::Losing, 0, GameMode::Losing},
        // The pair's shrink ended the run under the dialog: the finished run stays finished.
        {"losing, the shrink ends meanwhile", GameMode::Losing, 0.6, GameMode::GameOver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reach(c.before);
        log.clear();
        g.rateBox->show();
        EXPECT_TRUE(g.rateBox->visible());
        EXPECT_EQ(g.mode(), GameMode::Modal);
        runFor(c.seconds);
        EXPECT_EQ(g.mode(), GameMode::Modal);
        tapAt(outside);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode(), c.after);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "game mode before rate: " + std::to_string(code(c.before)));
    }
    EXPECT_EQ(shell.rateBoxService->laterPresses(), 5);
}

// Back in a lost run before its pair has shrunk away, a tap on the play field neither steps the
// pair nor loses the run a second time.
TEST_F(RateTest, ALostRunClosedBeforeItsEndIsCountedOnce) {
    zolvane::Game& g = withService();
    reach(GameMode::Losing);
    g.rateBox->show();
    tapAt(outside);
    ASSERT_EQ(g.mode(), GameMode::Losing);
    // Over nothing: a step now would lose.
    g.world->duet->spiner->setX(-500);
    tapAt({160, 240});
    EXPECT_EQ(g.stats()["plays"], 1);
    EXPECT_EQ(g.mode(), GameMode::Losing);
    runFor(0.6);
    EXPECT_EQ(g.mode(), GameMode::GameOver);
    EXPECT_EQ(g.stats()["plays"], 1);
}

TEST_F(RateTest, ARunThatEndsUnderTheDialogStaysEnded) {
    zolvane::Game& g = withService();
    reach(GameMode::Losing);
    g.rateBox->show();
    // The circling dancer's shrink ends behind the dialog, which still covers the game.
    runFor(0.6);
    EXPECT_EQ(g.world->duet->spiner->scale(), 0);
    EXPECT_EQ(g.mode(), GameMode::Modal);
    tapAt(outside);
    EXPECT_EQ(g.mode(), GameMode::GameOver);
    EXPECT_EQ(g.stats()["plays"], 1);
}

TEST_F(RateTest, ASecondShowWhileOpenKeepsTheModeToReturnTo) {
    zolvane::Game& g = withService();
    reach(GameMode::Playing);
    g.rateBox->show();
    g.rateBox->show();
    EXPECT_EQ(g.mode(), GameMode::Modal);
    tapAt(outside);
    EXPECT_EQ(g.mode(), GameMode::Playing);
}

TEST_F(RateTest, TheRateAreaOpensTheRatingPageAndAnyOtherTouchSaysLater) {
    zolvane::Game& g = withService();
    platform::RateBox& service = *shell.rateBoxService;
    struct Case {
        const char* name;
        platform::Point from;
        platform::Point to;
        bool rate;
    } cases[] = {
        {"the rate area", rateArea, rateArea, true},
        // A touch keeps the target it began on.
        {"from the rate area to outside", rateArea, outside, true},
        {"the window's frame", windowFrame, windowFrame, false},
        {"outside the window", outside, outside, false},
        {"from outside onto the rate area", outside, rateArea, false},
    };
    reach(GameMode::Playing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int pagesBefore = service.ratingPagesOpened();
        const int laterBefore = service.laterPresses();
        g.rateBox->show();
        platform::SoundPlayCapture sounds;

        // The click as the touch begins, the decision as it ends.
        press(c.from.x, c.from.y);
        ASSERT_EQ(sounds.plays().size(), 1u);
        EXPECT_EQ(sounds.plays()[0].sound, zolvane::R::clickSound);
        EXPECT_TRUE(g.rateBox->visible());
        moveTo(c.to.x, c.to.y);
        release(c.to.x, c.to.y);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode(), GameMode::Playing);
        EXPECT_EQ(service.ratingPagesOpened() - pagesBefore, c.rate ? 1 : 0);
        EXPECT_EQ(service.laterPresses() - laterBefore, c.rate ? 0 : 1);
        EXPECT_EQ(sounds.plays().size(), 1u);
    }
    EXPECT_EQ(service.inlineRatingPagesOpened(), 0);
}

TEST_F(RateTest, WithoutTheServiceBothAreasOnlyClose) {
    zolvane::Game& g = startAtMenu();
    reach(GameMode::GameOver);
    shell.calls.clear();
    for (const platform::Point at : {rateArea, outside}) {
        g.rateBox->show();
        tapAt(at);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode(), GameMode::GameOver);
    }
    EXPECT_TRUE(shell.calls.empty());
}

} // namespace
