/*
 * Tests the main menu through real touches on the fixture's stage. The two mode labels start a run
 * as soon as the finger lands, and each mode's own best decides whether the tutorial shows.
 * Touches on the background are ignored, and the best lines are rewritten each time the menu is
 * shown. The menu's button row switches sound, opens the credits and achievements, and opens the
 * in-app rating page. SoundPlayCapture records the sounds played while it exists, and shell.calls
 * records the platform calls, which startAtMenu clears first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/RateBox.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;
using zolvane::GameMode;
using Calls = std::vector<std::string>;

class MenuTest : public ScreensFixture {};

TEST_F(MenuTest, AModeLabelStartsARunAndShowsTheTutorialBelowABestOfTen) {
    // Each row names the label to touch, the best to lower and its value, and the run mode and
    // tutorial state expected.
    struct Case {
        const char* label;
        const char* bestField;
        int best;
        zolvane::PlayMode playmode;
        bool tutorial;
    };
    using enum zolvane::PlayMode;
    // A best of 9 shows the tutorial and a best of 10 does not, so the tutorial appears only below
    // a best of ten.
    const Case cases[] = {
        {"classic", "best", 9, Classic, true},
        {"classic", "best", 10, Classic, false},
        {"dark", "best_dark", 9, Dark, true},
        {"dark", "best_dark", 10, Dark, false},
        // The other mode's best does not count.
        {"classic", "best_dark", 0, Classic, false},
        {"dark", "best", 0, Dark, false},
    };
    zolvane::Game& g = startAtMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.bestField + " " + std::to_string(c.best));
        g.mainmenu->show();
        g.tutorial->hide();
        // Both bests are reset to 10 on every pass, so only the field a case names differs from
        // one pass to the next.
        g.stats()["best"] = 10;
        g.stats()["best_dark"] = 10;
        g.stats()[c.bestField] = c.best;
        zolvane::MenuLayer& menu = *g.mainmenu;
        engine::TextField& label = std::string(c.label) == "classic" ? *menu.playClassic : *menu.playDark;
        // Declared inside the loop so it records only this case's sounds.
        platform::SoundPlayCapture sounds;

        // The run starts as the finger lands.
        press(centreOf(label).x, centreOf(label).y);
        EXPECT_EQ(g.mode(), GameMode::Playing);
        EXPECT_EQ(g.playmode(), c.playmode);
        EXPECT_FALSE(menu.visible());
        EXPECT_EQ(g.tutorial->visible(), c.tutorial);
        EXPECT_TRUE(g.toolbar->scores->visible());
        // Other sounds may be recorded as well, but the last one at press time must be the click.
        ASSERT_FALSE(sounds.plays().empty());
        EXPECT_EQ(sounds.plays().back().sound, zolvane::R::clickSound);
        release(centreOf(label).x, centreOf(label).y);
        // Counted after the release, which must add no second click and must neither end nor
        // restart the run.
        int clicks = 0;
        for (const auto& play : sounds.plays())
            clicks += play.sound == zolvane::R::clickSound;
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(g.mode(), GameMode::Playing);
    }
}

TEST_F(MenuTest, ATouchOnTheBackgroundDoesNothing) {
    zolvane::Game& g = startAtMenu();
    platform::SoundPlayCapture sounds;
    const int hintBefore = g.toolbar->tapAnywhere->visible();
    // The three points are expected to fall on the menu's background: left, top and bottom right.
    for (const platform::Point at :
         {platform::Point(20, 300), platform::Point(160, 20), platform::Point(300, 470)})
        tapAt(at);
    EXPECT_TRUE(g.mainmenu->visible());
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_EQ(g.toolbar->tapAnywhere->visible(), hintBefore);
    EXPECT_TRUE(sounds.plays().empty());
    // No platform call either, so the touches did not reach the achievements or rating buttons.
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(MenuTest, ALabelTouchThatEndsElsewhereStartsOneRun) {
    zolvane::Game& g = startAtMenu();
    // A best of 40 keeps the tutorial from showing, so the run starts on its own.
    g.stats()["best"] = 40;
    platform::SoundPlayCapture sounds;
    drag(centreOf(*g.mainmenu->playClassic), {20, 300});
    EXPECT_EQ(g.mode(), GameMode::Playing);
    EXPECT_FALSE(g.mainmenu->visible());
    // One click; the run's start also restarts the ambient loop.
    EXPECT_EQ(std::count_if(sounds.plays().begin(), sounds.plays().end(),
                            [](const auto& play) { return play.sound == zolvane::R::clickSound; }),
              1);
    // The run was started once: the world took no part of that touch.
    EXPECT_EQ(g.toolbar->tapAnywhere->alpha(), 1);
}

TEST_F(MenuTest, ShowWritesTheBestScoresOfBothModes) {
    zolvane::Game& g = startAtMenu();
    // With no stored best, the line is the best template filled with 0.
    EXPECT_EQ(g.mainmenu->bestScores->text(), "best: 0");
    g.stats()["best"] = 12;
    g.stats()["best_dark"] = 7;
    // After a run.
    g.mainmenu->hide();
    g.startRun(zolvane::PlayMode::Classic);
    g.lose();
    g.endLoss();
    ASSERT_EQ(g.mode(), GameMode::GameOver);
    g.mainmenu->show();
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_EQ(g.mainmenu->bestScores->text(), "best: 12");
    EXPECT_EQ(g.mainmenu->bestScoresDark->text(), "best: 7");
}

TEST_F(MenuTest, TheSoundButtonSwitchesTheSoundAndBothPictures) {
    zolvane::Game& g = startAtMenu();
    // Buttons are found by index: in the menu, 1 is sound, 2 credits, 3 achievements and 4 rating;
    // in the toolbar row, 1 is also sound.
    engine::Button& menuSound = *g.mainmenu->buttons[1];
    engine::Button& rowSound = *g.toolbar->buttons[1];
    engine::Texture* on = zolvane::R::atlas->getTexture("btn_sound_on").get();
    engine::Texture* off = zolvane::R::atlas->getTexture("btn_sound_off").get();
    ASSERT_EQ(menuSound.upState(), on);

    tapAt(centreOf(menuSound));
    EXPECT_TRUE(g.muted);
    // The new choice is written to the saved record at once.
    EXPECT_EQ(savedRecord()["muted"], true);
    EXPECT_EQ(menuSound.upState(), off);
    // The game-over row's button shows the same state, though it was not pressed.
    EXPECT_EQ(rowSound.upState(), off);

    tapAt(centreOf(menuSound));
    EXPECT_FALSE(g.muted);
    EXPECT_EQ(savedRecord()["muted"], false);
    EXPECT_EQ(menuSound.upState(), on);
    EXPECT_EQ(rowSound.upState(), on);
}

TEST_F(MenuTest, AMutedPlayerSeesTheSoundOffPictureOnBothButtons) {
    // The record is written before the game starts, so both pictures must come from the stored
    // state.
    writeRecord(R"({"muted": true})");
    zolvane::Game& g = startAtMenu();
    engine::Texture* off = zolvane::R::atlas->getTexture("btn_sound_off").get();
    EXPECT_EQ(g.mainmenu->buttons[1]->upState(), off);
    EXPECT_EQ(g.toolbar->buttons[1]->upState(), off);
}

TEST_F(MenuTest, TheCreditsAndAchievementsButtons) {
    zolvane::Game& g = startAtMenu();
    // Achievements go to the shell as a platform call, while credits open a layer over the menu,
    // which stays up with the game still in menu mode.
    tapAt(centreOf(*g.mainmenu->buttons[3]));
    EXPECT_EQ(shell.calls, Calls{"showAchievements"});
    tapAt(centreOf(*g.mainmenu->buttons[2]));
    EXPECT_TRUE(g.authorsLayer->visible());
    EXPECT_TRUE(g.mainmenu->visible());
    EXPECT_EQ(g.mode(), GameMode::Menu);
}

TEST_F(MenuTest, TheRateButtonOpensTheRatingPageInsideTheApplication) {
    zolvane::Game& g = startAtMenu();
    // Without the service the button does nothing.
    tapAt(centreOf(*g.mainmenu->buttons[4]));
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(g.mode(), GameMode::Menu);

    // Once the service is set, the menu's rate button opens the inline page, not the store page or
    // the rating dialog.
    shell.rateBoxService = platform::make<platform::RateBox>();
    tapAt(centreOf(*g.mainmenu->buttons[4]));
    EXPECT_EQ(shell.rateBoxService->inlineRatingPagesOpened(), 1);
    EXPECT_EQ(shell.rateBoxService->ratingPagesOpened(), 0);
    EXPECT_FALSE(shell.rateBoxService->useInlineStoreView());
    EXPECT_EQ(shell.rateBoxService->laterPresses(), 0);
    EXPECT_FALSE(g.rateBox->visible());
}

} // namespace
