#include <gtest/gtest.h>

#include "platform/RateBox.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;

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

    const platform::Point rateArea{160, 275};
    const platform::Point windowFrame{60, 160};
    const platform::Point outside{20, 20};
};

TEST_F(RateTest, ClosingGivesBackTheModeItCovered) {
    zolvane::Game& g = withService();
    struct Case {
        const char* name;
        unsigned before;
        // The mode the game moves to while the dialog is up (5: it stays covered).
        unsigned meanwhile;
        unsigned after;
    } cases[] = {
        {"during a run", 1, 5, 1},
        {"at game over", 3, 5, 3},
        {"under the menu", 0, 5, 0},
        {"while losing", 2, 5, 1},
        // The pair's shrink ended the run under the dialog: the finished run stays finished.
        {"losing, the shrink ends meanwhile", 2, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        g.mode = c.before;
        g.rateBox->show();
        EXPECT_TRUE(g.rateBox->visible());
        EXPECT_EQ(g.mode, 5u);
        g.mode = c.meanwhile;
        tapAt(outside);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode, c.after);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "game mode before rate: " + std::to_string(c.before == 2 ? 1 : c.before));
    }
    EXPECT_EQ(shell.rateBoxService->laterPresses(), 5);
}

TEST_F(RateTest, ARunThatEndsUnderTheDialogStaysEnded) {
    zolvane::Game& g = withService();
    g.mode = 1;
    g.reset();
    g.lose();
    ASSERT_EQ(g.mode, 2u);
    g.rateBox->show();
    // The circling dancer's shrink ends behind the dialog.
    runFor(0.6);
    EXPECT_EQ(g.mode, 3u);
    tapAt(outside);
    EXPECT_EQ(g.mode, 3u);
}

TEST_F(RateTest, ASecondShowWhileOpenKeepsTheModeToReturnTo) {
    zolvane::Game& g = withService();
    g.mode = 1;
    g.rateBox->show();
    g.rateBox->show();
    EXPECT_EQ(g.mode, 5u);
    tapAt(outside);
    EXPECT_EQ(g.mode, 1u);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int pagesBefore = service.ratingPagesOpened();
        const int laterBefore = service.laterPresses();
        g.mode = 1;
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
        EXPECT_EQ(g.mode, 1u);
        EXPECT_EQ(service.ratingPagesOpened() - pagesBefore, c.rate ? 1 : 0);
        EXPECT_EQ(service.laterPresses() - laterBefore, c.rate ? 0 : 1);
        EXPECT_EQ(sounds.plays().size(), 1u);
    }
    EXPECT_EQ(service.inlineRatingPagesOpened(), 0);
}

TEST_F(RateTest, WithoutTheServiceBothAreasOnlyClose) {
    zolvane::Game& g = startAtMenu();
    g.mainmenu->hide();
    for (const platform::Point at : {rateArea, outside}) {
        g.mode = 3;
        g.rateBox->show();
        tapAt(at);
        EXPECT_FALSE(g.rateBox->visible());
        EXPECT_EQ(g.mode, 3u);
    }
    EXPECT_TRUE(shell.calls.empty());
}

} // namespace
