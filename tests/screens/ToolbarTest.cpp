/*
 * Tests the toolbar overlay against the real game. They check where its parts sit for two button
 * sizes and how its buttons slide in at game over, with slide lengths taken from values scripted
 * into `zolvane::Random`. They also check that a new game hides the row, that taps on the row
 * reach the shell's services, the sound setting and the store links. The fixture's `atGameOver`
 * and `rowCentres` give most tests the same start: a lost classic run with its slides finished,
 * and the row's resting centres in the toolbar's own space, used as the reference positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameJuggler.h"
#include "game/Random.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Button.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/Strings.h"
#include "screens/Toolbar.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/FakeTexture.h"

namespace {

using platform::Point;
using testing_support::ScreensFixture;
using zolvane::GameMode;
using Calls = std::vector<std::string>;

class ToolbarTest : public ScreensFixture {
protected:
    // The game at game over: the row shown and its slides finished.
    zolvane::Game& atGameOver() {
        zolvane::Game& g = startAtMenu();
        g.mainmenu->hide();
        g.startRun(zolvane::PlayMode::Classic);
        g.lose();
        // The pair's shrink ends the run.
        runFor(1);
        EXPECT_EQ(g.mode(), GameMode::GameOver);
        // The log of shell calls is cleared here, so tests built on this state see only the calls
        // their own taps cause.
        shell.calls.clear();
        return g;
    }

    // Takes the bounds in the coordinates of `space` and returns their midpoint; a 48 × 48 box at
    // (10, 10) gives (34, 34).
    static Point centreIn(engine::DisplayObject& object, engine::DisplayObject& space) {
        const platform::Rectangle bounds = object.getBounds(&space);
        return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    }

    // Every place of the row at rest.
    std::vector<Point> rowCentres(zolvane::Toolbar& toolbar) {
        // The order follows `toolbar.buttons`: index 0 more games, 1 sound, 2 credits, 3
        // leaderboards, 4 Facebook, 5 Twitter, as the later tests use them.
        std::vector<Point> centres;
        for (const auto& b : toolbar.buttons)
            centres.push_back(centreIn(*b, toolbar));
        return centres;
    }
};

TEST_F(ToolbarTest, LayoutAt320x480) {
    zolvane::Game& g = startAtMenu();
    // Buttons of 48 × 48 points, as well as the game's own art of 55 × 64.
    auto square =
        platform::make<engine::TextureAtlas>(platform::make<testing_support::FakeTexture>(512, 512));
    // Every region is the same 48 × 48 rectangle of the fake texture, because only its size
    // matters to the layout.
    for (const char* name : {"btn_back", "btn_quelm", "btn_sound_on", "btn_sound_off", "btn_authors",
                             "btn_leaderboards", "btn_fb", "btn_twitter"})
        square->addRegion(name, platform::Rectangle(0, 0, 48, 48));
    // The toolbar takes its art from the global atlas while it is built, so the square atlas is
    // swapped in only around its construction and the game's art is put back at once for
    // everything else.
    const platform::Ref<engine::TextureAtlas> gameArt = zolvane::R::atlas;
    zolvane::R::atlas = square;
    const auto squareToolbar = platform::make<zolvane::Toolbar>();
    zolvane::R::atlas = gameArt;

    struct Case {
        const char* name;
        zolvane::Toolbar* toolbar;
        // More games, sound, credits, leaderboards, Facebook, Twitter.
        std::vector<Point> row;
        double bestWidth;
        double hintWidth;
    } cases[] = {
        {"48 x 48",
         squareToolbar.get(),
         {{53.75, 340}, {77.75, 388}, {266.25, 340}, {242.25, 388}, {29.75, 276}, {290.25, 276}},
         159,
         200},
        {"55 x 64",
         g.toolbar.get(),
         {{57.25, 340}, {84.75, 388}, {262.75, 340}, {235.25, 388}, {29.75, 276}, {290.25, 276}},
         145,
         191},
    };
    // Both sizes expect the same centres for the score texts, the hint and the back button; only
    // the row and the two text widths change with the art.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolvane::Toolbar& toolbar = *c.toolbar;
        const std::vector<Point> row = rowCentres(toolbar);
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_DOUBLE_EQ(row[i].x, c.row[i].x) << i;
            EXPECT_DOUBLE_EQ(row[i].y, c.row[i].y) << i;
        }
        EXPECT_EQ(centreIn(*toolbar.scores, toolbar), Point(160, 37));
        EXPECT_EQ(centreIn(*toolbar.tapAnywhere, toolbar), Point(160, 405));
        EXPECT_EQ(centreIn(*toolbar.newUnlock, toolbar), Point(160, 60));
        EXPECT_EQ(centreIn(*toolbar.bestScores, toolbar), Point(160, 340));
        EXPECT_EQ(centreIn(*toolbar.newBest, toolbar), Point(160, 312));
        EXPECT_EQ(toolbar.bestScores->width(), c.bestWidth);
        EXPECT_EQ(toolbar.tapAnywhere->width(), c.hintWidth);
        const platform::Rectangle back = toolbar.backButton->getBounds(&toolbar);
        // For the back button the top-left corner of its bounds is pinned, not its centre.
        EXPECT_EQ(Point(back.x, back.y), Point(10, 10));
    }
}

TEST_F(ToolbarTest, GameOverSlidesTheButtonsInAndPlayingHidesTheRow) {
    zolvane::Game& g = startAtMenu();
    zolvane::Toolbar& toolbar = *g.toolbar;
    // The built state lasted only until the game reached the stage.
    EXPECT_FALSE(toolbar.buttonHolder->visible());
    EXPECT_TRUE(toolbar.scores->visible());
    const std::vector<Point> home = rowCentres(toolbar);

    // `newBest` is made visible here only so the check after `hideMenu` shows that hiding the row
    // hides it too.
    toolbar.newBest->setVisible(true);
    // One value for each of the six buttons; each sets the length of that button's slide, here 0.5
    // s.
    zolvane::Random::script({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    toolbar.showMenu();
    EXPECT_TRUE(toolbar.buttonHolder->visible());
    EXPECT_FALSE(toolbar.scores->visible());
    // Each starts 100 points out along its face's axis: Facebook from the left and above,
    // Twitter from the right and above, the others from below.
    const std::vector<Point> out = rowCentres(toolbar);
    // 100·cos(30°) ≈ 86.60 is the sideways part of a 100-point start offset at 30° from the
    // horizontal; its vertical part, 100·sin(30°), is the 50 below.
    const double across = 100 * std::cos(std::acos(-1) / 6);
    // The first four buttons start straight below their resting place, 100 points lower, with the
    // same x.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(out[i].x, home[i].x) << i;
        EXPECT_DOUBLE_EQ(out[i].y, home[i].y + 100) << i;
    }
    EXPECT_NEAR(out[4].x, home[4].x - across, 1e-9);
    EXPECT_NEAR(out[4].y, home[4].y - 50, 1e-9);
    EXPECT_NEAR(out[5].x, home[5].x + across, 1e-9);
    EXPECT_NEAR(out[5].y, home[5].y - 50, 1e-9);

    // Playing again before the slides end: the row goes, the slides go on unseen.
    runFor(0.25);
    toolbar.hideMenu();
    EXPECT_FALSE(toolbar.buttonHolder->visible());
    EXPECT_TRUE(toolbar.scores->visible());
    EXPECT_FALSE(toolbar.newBest->visible());
    // 0.25 s plus 0.5 s is more than the 0.5 s slides, so by now every slide has finished even
    // though the row was hidden mid-way.
    runFor(0.5);
    EXPECT_EQ(rowCentres(toolbar), home);
}

TEST_F(ToolbarTest, ASlideCutShortByTheNextGameOverStillEndsInPlace) {
    zolvane::Game& g = startAtMenu();
    zolvane::Toolbar& toolbar = *g.toolbar;
    const std::vector<Point> home = rowCentres(toolbar);
    // Each round restarts the slides 0.3 s into a 0.9 s slide. The final 1 s outlasts the last
    // slide, so ending exactly at `home` shows that each restart slides back to the first resting
    // place rather than to where the cut-short slide stopped.
    for (int round = 0; round < 3; ++round) {
        // Slides of 0.9 s, each cut short by the next game over.
        zolvane::Random::script(std::vector<double>(6, 0.9));
        toolbar.showMenu();
        runFor(0.3);
    }
    runFor(1);
    EXPECT_EQ(rowCentres(toolbar), home);
}

// A button outside the row rests where it stood when it was first given: it starts 100 points
// out along the face's axis, and a second slide that cuts the first short still ends there.
TEST_F(ToolbarTest, AButtonOutsideTheRowSlidesBackToWhereItWasFirstGiven) {
    zolvane::Game& g = startAtMenu();
    zolvane::Toolbar& toolbar = *g.toolbar;
    // A button that is in no layer, placed at (40, 50); that position is its resting place.
    const auto loose = platform::make<engine::Button>(zolvane::R::atlas->getTexture("btn_back"));
    loose->setX(40);
    loose->setY(50);
    const double across = 100 * std::cos(std::acos(-1) / 6);
    struct Case {
        const char* name;
        engine::Button* button;
        const char* face;
        Point home;
        Point out;
    } cases[] = {
        {"the back button from below", toolbar.backButton.get(), "top", {10, 70}, {10, 170}},
        {"the back button from the left", toolbar.backButton.get(), "left", {10, 70}, {10 + across, 20}},
        {"the back button from the right", toolbar.backButton.get(), "right", {10, 70}, {10 - across, 20}},
        {"a button of no layer", loose.get(), "top", {40, 50}, {40, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two values, one for each `showButton` call below; each makes a 0.9 s slide.
        zolvane::Random::script({0.9, 0.9});
        toolbar.showButton(c.button, c.face);
        EXPECT_NEAR(c.button->x(), c.out.x, 1e-9);
        EXPECT_NEAR(c.button->y(), c.out.y, 1e-9);
        runFor(0.3);
        // 0.3 s into a 0.9 s slide, the button is still away from home.
        EXPECT_NE(Point(c.button->x(), c.button->y()), c.home);
        // A second call jumps back to the same start offset, computed from the first resting
        // place, not from the button's current position.
        toolbar.showButton(c.button, c.face);
        EXPECT_NEAR(c.button->x(), c.out.x, 1e-9);
        EXPECT_NEAR(c.button->y(), c.out.y, 1e-9);
        runFor(1);
        EXPECT_EQ(Point(c.button->x(), c.button->y()), c.home);
    }
}

TEST_F(ToolbarTest, TheBackButtonShowsTheMenuOverThePlayingState) {
    zolvane::Game& g = atGameOver();
    // (12, 12) falls just inside the back button, whose bounds start at (10, 10).
    tapAt({12, 12});
    EXPECT_TRUE(g.mainmenu->visible());
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_FALSE(g.toolbar->buttonHolder->visible());
    EXPECT_TRUE(g.toolbar->scores->visible());
}

TEST_F(ToolbarTest, TheRowsButtonsReachTheirServices) {
    zolvane::Game& g = atGameOver();
    zolvane::Toolbar& toolbar = *g.toolbar;
    struct Case {
        std::size_t button;
        Calls calls;
    } cases[] = {
        {3, {"showLeaderboard"}},
        {4, {"saveScreenshot Facebook", "sendAchievement share"}},
        {5, {"saveScreenshot Twitter", "sendAchievement share"}},
    };
    for (const Case& c : cases) {
        shell.calls.clear();
        tapAt(centreOf(*toolbar.buttons[c.button]));
        EXPECT_EQ(shell.calls, c.calls) << c.button;
    }
    // Credits has no shell call, so it is checked on its own, by the authors layer becoming
    // visible.
    tapAt(centreOf(*toolbar.buttons[2]));
    EXPECT_TRUE(g.authorsLayer->visible());
    // None of those taps reached the play field, where one would have started a run.
    EXPECT_EQ(g.mode(), GameMode::GameOver);
}

TEST_F(ToolbarTest, TheRowsSoundButtonSwitchesTheSoundAndBothPictures) {
    // The saved record starts muted, so the row's sound button is built showing the "off" picture.
    writeRecord(R"({"muted": true})");
    zolvane::Game& g = atGameOver();
    engine::Texture* on = zolvane::R::atlas->getTexture("btn_sound_on").get();
    engine::Texture* off = zolvane::R::atlas->getTexture("btn_sound_off").get();
    ASSERT_EQ(g.toolbar->buttons[1]->upState(), off);
    tapAt(centreOf(*g.toolbar->buttons[1]));
    EXPECT_FALSE(g.muted);
    // The tap writes the new setting to the saved record and updates the main menu's sound button
    // as well as the row's.
    EXPECT_EQ(savedRecord()["muted"], false);
    EXPECT_EQ(g.toolbar->buttons[1]->upState(), on);
    EXPECT_EQ(g.mainmenu->buttons[1]->upState(), on);
}

TEST_F(ToolbarTest, TheMoreGamesButtonsOpenTheSiblingsStorePageByPlatform) {
    zolvane::Game& g = atGameOver();
    g.mainmenu->show();
    struct Case {
        unsigned os;
        std::vector<std::string> links;
    } cases[] = {
        {2, {zolvane::Strings::str("quelm_link_ios")}},
        {3, {zolvane::Strings::str("quelm_link_ios")}},
        {4, {zolvane::Strings::str("quelm_link_android")}},
        {0, {}},
    };
    for (const Case& c : cases) {
        shell.platformCode = c.os;
        // The menu's button, then the row's under it.
        for (engine::Button* button : {g.mainmenu->buttons[0].get(), g.toolbar->buttons[0].get()}) {
            // Navigation is cleared before each tap, so each button's links are checked alone.
            platform::Navigation::clear();
            tapAt(centreOf(*button));
            EXPECT_EQ(links(), c.links) << c.os;
            // Hiding the menu after its button lets the next tap reach the row's button
            // underneath; the menu is shown again for the next case.
            g.mainmenu->hide();
        }
        g.mainmenu->show();
    }
}

} // namespace
