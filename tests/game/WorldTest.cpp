/*
 * Tests World, the play field. It covers the display layout, background cross-fades in each play
 * mode, how taps are routed during a fade, render passes, nearestTile, the collapse, ambient
 * sound, the camera glide and the reset at the start of a run. WorldFixture seeds Random with 31
 * before each test, so every run builds the same map. Tests drive time with runFor, and many wait
 * 0.6 s so that a background fade can end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Birdie.h"
#include "game/DigitPanel.h"
#include "platform/Context3D.h"
#include "platform/MainLoop.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;
using zolvane::GameMode;
using zolvane::Tile;

class WorldFixture : public GameFixture {
protected:
    void SetUp() override { zolvane::Random::seed(31); }

    zolvane::World& world() { return *game().world; }

    // Background pictures are the atlas textures named "bg_" followed by their number.
    bool showing(const engine::Image& image, unsigned number) {
        return image.texture() == zolvane::R::atlas->getTexture("bg_" + std::to_string(number)).get();
    }

    // The background images among the world's children.
    int backgrounds() {
        // Counts the world's direct children that are Images: two while a fade runs, one
        // otherwise.
        int count = 0;
        for (int i = 0; i < world().numChildren(); ++i)
            count += dynamic_cast<engine::Image*>(world().getChildAt(i)) ? 1 : 0;
        return count;
    }
};

// Children from back to front: background, camera space, score panel. The camera space holds the
// map, the duet and the bird, and it ignores touches. The background fills the 320×480 stage.
TEST_F(WorldFixture, ThePlayFieldIsLaidOutOverTheStage) {
    start();
    runFor(0.6);
    zolvane::World& w = world();
    ASSERT_EQ(w.numChildren(), 3);
    EXPECT_EQ(w.getChildAt(0), w.bg.get());
    EXPECT_EQ(w.getChildAt(1), w.camSpace.get());
    EXPECT_EQ(w.getChildAt(2), w.scorePanel.get());
    EXPECT_EQ(w.camSpace->getChildAt(0), w.mapHolder.get());
    EXPECT_EQ(w.camSpace->getChildAt(1), w.duet.get());
    EXPECT_EQ(w.camSpace->getChildAt(2), w.bird.get());
    EXPECT_FALSE(w.camSpace->touchable());
    EXPECT_EQ(w.bg->width(), 320);
    EXPECT_EQ(w.bg->height(), 480);
    EXPECT_EQ(w.scorePanel->x(), 160);
    EXPECT_EQ(w.scorePanel->y(), 168);
}

// Classic shows picture asset mod 18 + 1, so 17 gives 18, 18 gives 1 and 37 gives 2. Dark shows 19
// + asset mod 2, so 0 gives 19, 1 gives 20 and 2 gives 19.
TEST_F(WorldFixture, BackgroundsCycleThroughEighteenInClassicAndTwoInDark) {
    zolvane::Game& g = start();
    runFor(0.6);
    using enum zolvane::PlayMode;
    struct Case {
        zolvane::PlayMode playmode;
        unsigned asset, number;
    } cases[] = {{Classic, 0, 1},  {Classic, 1, 2}, {Classic, 17, 18}, {Classic, 18, 1},
                 {Classic, 37, 2}, {Dark, 0, 19},   {Dark, 1, 20},     {Dark, 2, 19}};
    for (const Case& c : cases) {
        // A dark run, its own first fade over.
        if (g.playmode() != c.playmode) {
            g.startRun(c.playmode);
            runFor(0.6);
        }
        // The Ref keeps the old image alive so the test can still check its alpha and parent after
        // the world has dropped it.
        const platform::Ref<engine::Image> old = world().bg;
        world().applyColors(c.asset);
        // The new image waits behind the old one, which fades away and leaves.
        EXPECT_EQ(world().getChildAt(1), old.get());
        EXPECT_TRUE(showing(static_cast<engine::Image&>(*world().getChildAt(0)), c.number));
        // Halfway through the fade the old image is partly transparent. After 0.6 s in all it has
        // been removed and only the new background is left.
        runFor(0.3);
        EXPECT_GT(old->alpha(), 0);
        EXPECT_LT(old->alpha(), 1);
        runFor(0.3);
        EXPECT_TRUE(showing(*world().bg, c.number)) << c.asset;
        EXPECT_EQ(world().getChildAt(0), world().bg.get());
        EXPECT_EQ(old->parent(), nullptr);
        EXPECT_EQ(backgrounds(), 1);
    }
}

// Starting a dark run does not add a third image. A change while a fade runs ends the first fade
// and settles on dark picture 20 at full alpha.
TEST_F(WorldFixture, ASecondBackgroundChangeDuringAFadeFinishesTheFirst) {
    zolvane::Game& g = start();
    // The start's own fade to image 1 is still running when a run starts.
    EXPECT_EQ(backgrounds(), 2);
    g.startRun(zolvane::PlayMode::Dark);
    EXPECT_EQ(backgrounds(), 2);
    runFor(0.1);
    world().applyColors(1);
    runFor(0.6);
    EXPECT_EQ(backgrounds(), 1);
    EXPECT_TRUE(showing(*world().bg, 20));
    EXPECT_EQ(world().bg->alpha(), 1);
    // And the background goes on changing.
    world().applyColors(2);
    runFor(0.6);
    EXPECT_TRUE(showing(*world().bg, 19));
    EXPECT_EQ(backgrounds(), 1);
}

TEST_F(WorldFixture, ATapDuringAFadeReachesTheGameOnceThroughTheImageOnTop) {
    zolvane::Game& g = startRun();
    // One tap is made in the middle of a fade (0.1 s) and one after a fade (0.6 s). Each must add
    // exactly one to the score and keep the game playing.
    for (double wait : {0.1, 0.6}) {
        SCOPED_TRACE(wait);
        world().applyColors(5);
        runFor(wait);
        const int score = g.scores();
        ASSERT_TRUE(overNextTile());
        tap(160, 240);
        // A second delivery would find the dancer over nothing and lose the run.
        EXPECT_EQ(g.scores(), score + 1);
        EXPECT_EQ(g.mode(), GameMode::Playing);
        runFor(0.6);
    }
}

// The background covers the stage with an opaque sky: it is drawn without blending and in
// place of the frame's clear, and while one sky fades over the next the two take one pass.
TEST_F(WorldFixture, TheBackgroundTakesOnePassAlsoWhileItFades) {
    startRun();
    platform::Context3D& context = *engineObject->context();
    struct Frame {
        std::vector<std::string> clears, blends, draws;
    };
    // Records only the calls made during one advanced frame. Calls recorded earlier are cleared
    // first.
    auto recordFrame = [&] {
        context.setRecording(true);
        context.clearRecordedCalls();
        platform::MainLoop::instance().advanceFrame();
        context.setRecording(false);
        return Frame{context.recordedCalls("clear"), context.recordedCalls("setBlendFactors"),
                     context.recordedCalls("drawTriangles")};
    };
    const Frame steady = recordFrame();
    world().applyColors(3);
    runFor(0.2);
    const Frame fading = recordFrame();
    EXPECT_EQ(backgrounds(), 2);
    for (const Frame* frame : {&steady, &fading}) {
        ASSERT_EQ(frame->clears.size(), 1u);
        // The clear's last argument must be 4294967294 in the steady frame and in the fading one.
        EXPECT_EQ(frame->clears[0].substr(frame->clears[0].rfind(", ") + 2), "4294967294)");
        ASSERT_FALSE(frame->blends.empty());
        EXPECT_EQ(frame->blends[0], "setBlendFactors(one, zero)");
    }
    // The same number of draws while fading shows that the second sky adds no draw of its own.
    EXPECT_EQ(fading.draws.size(), steady.draws.size());
}

TEST_F(WorldFixture, TheTileUnderADancerIsTheFirstLandableOneOtherThanTheStand) {
    startRun();
    zolvane::World& w = world();
    zolvane::Duet& duet = *w.duet;
    const Tile& stand = *duet.lastStand;
    zolvane::Dancer& dancer = *duet.spiner;
    const auto at = [&](const Tile& tile) {
        dancer.setX(tile.x());
        dancer.setY(tile.y());
        return w.nearestTile(&dancer);
    };
    // Standing on the stand gives null. A tile counts only if it is neither empty nor dead.
    EXPECT_EQ(at(stand), nullptr);
    Tile& next = *w.map[1];
    next.empty = false;
    EXPECT_EQ(at(next), &next);
    next.empty = true;
    EXPECT_EQ(at(next), nullptr);
    next.empty = false;
    next.alive = false;
    EXPECT_EQ(at(next), nullptr);
    next.alive = true;

    // Where two tiles overlap, the earlier one.
    Tile& later = *w.map[5];
    later.empty = false;
    later.setX(next.x());
    later.setY(next.y() + 2);
    EXPECT_EQ(at(next), &next);
}

// After 1.2 s every tile is invisible. All of them fall except the one that was already hidden,
// which the collapse leaves alone.
TEST_F(WorldFixture, TheCollapseTakesEveryVisibleTileAwayWithin1Point2Seconds) {
    startRun();
    zolvane::World& w = world();
    Tile& hidden = *w.map[3];
    hidden.setVisible(false);
    w.collapse();
    runFor(1.2);
    for (const auto& tile : w.map) {
        EXPECT_FALSE(tile->visible()) << tile->index();
        EXPECT_EQ(tile->falling(), tile.get() != &hidden) << tile->index();
    }
}

TEST_F(WorldFixture, OneAmbientLoopAtATimeOfThePlayModeItStartedIn) {
    zolvane::Game& g = start();
    platform::SoundPlayCapture sounds;
    // Stopping first means the capture starts with no loop playing, so the first of two plays
    // starts a loop and the second adds nothing.
    world().stopAmbientSound();
    world().playAmbientSound();
    world().playAmbientSound();
    ASSERT_EQ(sounds.plays().size(), 1u);
    EXPECT_EQ(sounds.plays()[0].sound, zolvane::R::ambientSound);
    EXPECT_EQ(sounds.plays()[0].loops, 100499);
    // A dark run starts its own loop again; playing on while it plays changes nothing.
    g.startRun(zolvane::PlayMode::Dark);
    ASSERT_EQ(sounds.plays().size(), 2u);
    EXPECT_EQ(sounds.plays()[1].sound, zolvane::R::ambientDarkSound);
    world().playAmbientSound();
    EXPECT_EQ(sounds.plays().size(), 2u);
}

// Retargeting halfway through continues from where the camera is, staying within 10 points after
// 0.02 s. A full glide then puts the near tile at (160, 335) on the stage.
TEST_F(WorldFixture, TheCameraGlidesTheTargetToItsFocusPointInASecondAndAHalf) {
    startRun();
    zolvane::World& w = world();
    const auto focus = [&](const engine::DisplayObject& target) {
        return platform::Point(w.camSpace->x() + target.x(), w.camSpace->y() + target.y());
    };
    Tile& far = *w.map[15];
    w.focusCamera(&far);
    runFor(0.75);
    // A new target halfway starts from where the camera is.
    const Tile& near = *w.map[0];
    const platform::Point halfway(w.camSpace->x(), w.camSpace->y());
    w.focusCamera(&near);
    runFor(0.02);
    EXPECT_NEAR(w.camSpace->x(), halfway.x, 10);
    EXPECT_NEAR(w.camSpace->y(), halfway.y, 10);
    runFor(1.5);
    EXPECT_EQ(focus(near), platform::Point(160, 335));
}

// Losing fills the score panel with digits. reset clears them and builds a new map whose tiles are
// all in mapHolder, and the old first tile is detached.
TEST_F(WorldFixture, ARunStartClearsTheDigitsAndBuildsAFreshMap) {
    zolvane::Game& g = startRun();
    const platform::Ref<Tile> oldFirst = world().map.front();
    g.lose();
    runFor(0.6);
    EXPECT_GT(world().scorePanel->numChildren(), 0);
    g.reset();
    EXPECT_EQ(world().scorePanel->numChildren(), 0);
    EXPECT_NE(world().map.front(), oldFirst);
    EXPECT_EQ(world().mapHolder->numChildren(), static_cast<int>(world().map.size()));
    EXPECT_EQ(oldFirst->parent(), nullptr);
}

} // namespace
