#include <gtest/gtest.h>

#include <algorithm>

#include "game/GameJuggler.h"
#include "render/TextField.h"
#include "scene/Image.h"
#include "screens/MenuLayer.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;
using zolvane::GameMode;

// A beginner's classic run, with the tutorial over it.
class TutorTest : public ScreensFixture {
protected:
    zolvane::Game& beginnersRun() {
        zolvane::Game& g = startAtMenu();
        tapAt(centreOf(*g.mainmenu->playClassic));
        return g;
    }
};

TEST_F(TutorTest, TheFirstTouchClosesItAsItBeginsExceptOnTheTapLine) {
    zolvane::Game& g = beginnersRun();
    zolvane::TutorLayer& tutor = *g.tutorial;
    ASSERT_TRUE(tutor.visible());
    engine::TextField& hint = *g.toolbar->tapAnywhere;
    ASSERT_EQ(hint.alpha(), 1);

    // On the line: it stays, and the touch does not step the run.
    tapAt(centreOf(*tutor.tap));
    EXPECT_TRUE(tutor.visible());

    // On a picture, a text or the bare background: closed by the "began" phase.
    for (const platform::Point at : {centreOf(*tutor.img1), centreOf(*tutor.txt1), platform::Point(5, 380)}) {
        tutor.show();
        press(at.x, at.y);
        EXPECT_FALSE(tutor.visible());
        release(at.x, at.y);
    }
    // None of these touches reached the play field.
    EXPECT_EQ(hint.alpha(), 1);
    EXPECT_EQ(g.mode(), GameMode::Playing);

    // Hidden, it lets the next tap through to the run: the pair lands once the path is in place.
    runFor(0.6);
    ASSERT_TRUE(overNextTile());
    tapAt({160, 200});
    EXPECT_LT(hint.alpha(), 1);
}

TEST_F(TutorTest, ItShowsThePageOfThePlayMode) {
    zolvane::Game& g = startAtMenu();
    zolvane::TutorLayer& tutor = *g.tutorial;
    struct Case {
        zolvane::PlayMode playmode;
        bool classicPage;
        bool darkPage;
    } cases[] = {{zolvane::PlayMode::Classic, true, false},
                 {zolvane::PlayMode::Dark, false, true},
                 {zolvane::PlayMode::Classic, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(code(c.playmode));
        g.startRun(c.playmode);
        tutor.show();
        EXPECT_EQ(tutor.holder->visible(), c.classicPage);
        EXPECT_EQ(tutor.holder_dark->visible(), c.darkPage);
        EXPECT_TRUE(tutor.tap->visible());
    }
    // The menu's dark label: the dark page.
    g.mainmenu->show();
    tutor.hide();
    tapAt(centreOf(*g.mainmenu->playDark));
    EXPECT_TRUE(tutor.visible());
    EXPECT_TRUE(tutor.holder_dark->visible());
    EXPECT_FALSE(tutor.holder->visible());
}

TEST_F(TutorTest, TheTapLineBlinksOnTheGamesJugglerWhetherShownOrNot) {
    zolvane::Game& g = startAtMenu();
    ASSERT_FALSE(g.tutorial->visible());
    engine::TextField& line = *g.tutorial->tap;
    double low = 1;
    double high = 0;
    for (int frame = 0; frame < 200; ++frame) {
        runFor(1.0 / 60);
        low = std::min(low, line.alpha());
        high = std::max(high, line.alpha());
    }
    EXPECT_NEAR(low, 0.2, 0.02);
    EXPECT_NEAR(high, 1, 0.02);
    // One period later it is where it was.
    const double now = line.alpha();
    runFor(1.6);
    EXPECT_NEAR(line.alpha(), now, 0.02);

    // A paused game juggler holds it.
    zolvane::R::juggler->setPaused(true);
    const double held = line.alpha();
    runFor(0.5);
    EXPECT_EQ(line.alpha(), held);
}

} // namespace
