/*
 * Tests the bird through a seeded game: where it appears when a tree is found, how fast it flies
 * and where to, when it leaves, and that it stays hidden in dark play. BirdFixture makes a tile a
 * tree by adding decoration and setting its second child's pivot, and clearTrees removes every
 * tree. This lets each test decide exactly which tiles are trees before it calls findNewPoint.
 * Random::script supplies the next random draw, which sets the side the bird enters from or leaves
 * toward.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Birdie.h"
#include "scene/MovieClip.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;
using zolvane::GameMode;
using zolvane::Tile;
using Lines = std::vector<std::string>;

class BirdFixture : public GameFixture {
protected:
    // A fixed seed gives the same map layout and the same random choices on every run.
    void SetUp() override { zolvane::Random::seed(41); }

    zolvane::World& world() { return *game().world; }
    zolvane::Birdie& bird() { return *world().bird; }

    // Makes tile i a tree whose perch is 30 points above the decoration's origin.
    Tile& plantTree(std::size_t i) {
        Tile& tile = *world().map.at(i);
        // Decoration is added only to a tile that has none, so planting the same tile twice just
        // sets the perch pivot again.
        if (!tile.decor) {
            tile.addDecor("decor_found_full_1", true);
            tile.addDecor("decor_1", true);
        }
        // Child 1 is the second decoration added. The perching test checks its pivot of 30 as tree
        // y plus decoration y minus 30.
        tile.decor->getChildAt(1)->setPivotY(30);
        return tile;
    }

    // No tile of the map is a tree.
    void clearTrees() {
        for (const auto& tile : world().map)
            if (tile->decor) tile->decor->removeChildren();
    }
};

TEST_F(BirdFixture, ABirdWithNoTreeStaysHiddenThenEntersFromTheSide) {
    startRun();
    clearTrees();
    zolvane::Birdie& b = bird();
    b.reset();
    EXPECT_TRUE(b.flyAway);
    EXPECT_FALSE(b.target());
    // After reset the bird has no target, and neither of its clips shows.
    EXPECT_FALSE(b.clipFly->visible() || b.clipIdle->visible());

    Tile& tree = plantTree(12);
    const zolvane::Dancer& waiter = *world().duet->waiter;
    log.clear();
    // Below one half: from the right.
    zolvane::Random::script({0.25});
    // With the scripted draw of 0.25 the bird starts at the waiting dancer's height, 300 points to
    // its right, and is bound for tile 12.
    b.findNewPoint();
    EXPECT_EQ(b.y(), waiter.y());
    EXPECT_EQ(b.x(), waiter.x() + 300);
    EXPECT_FALSE(b.flyAway);
    EXPECT_EQ(b.tile.get(), &tree);
    EXPECT_EQ(log.lines(), Lines{"found new tree for the bird!"});
    // Flying left it faces left, and perches so.
    EXPECT_EQ(b.clipFly->scaleX(), -1);
    // Ten seconds is enough for the flight to end and for the bird to switch to its perched clip.
    runFor(10);
    EXPECT_FALSE(b.target());
    EXPECT_TRUE(b.clipIdle->visible());
    EXPECT_FALSE(b.clipFly->visible());
    EXPECT_EQ(b.clipIdle->scaleX(), -1);
    EXPECT_DOUBLE_EQ(b.y(), tree.y() + tree.decor->y() - 30);
}

TEST_F(BirdFixture, AFlightTakesItsDistanceAtAHundredPointsASecond) {
    start();
    zolvane::Birdie& b = bird();
    b.setX(0);
    b.setY(0);
    // This flight covers a distance of 250 (a 150 by 200 triangle), which takes 2.5 s at 100
    // points a second.
    b.setTarget(150, 200);
    // Not interrupted without asking.
    b.setTarget(-500, 0);
    // At 2.4 s the bird is still under way; 0.15 s more carries it past 2.5 s, so it lands exactly
    // on the target.
    runFor(2.4);
    ASSERT_TRUE(b.target());
    EXPECT_LT(b.y(), 200);
    runFor(0.15);
    EXPECT_FALSE(b.target());
    EXPECT_EQ(b.x(), 150);
    EXPECT_EQ(b.y(), 200);
    EXPECT_EQ(b.clipIdle->scaleX(), 1);
}

TEST_F(BirdFixture, WithNoTreeLeftThePerchedBirdFliesAwayOnce) {
    startRun();
    zolvane::Birdie& b = bird();
    clearTrees();
    plantTree(10);
    b.findNewPoint();
    runFor(10);
    ASSERT_TRUE(b.clipIdle->visible());
    clearTrees();
    const double x = b.x();
    log.clear();
    // A draw of 0.75, above one half, sends the bird off to the left, as the flying clip's scale
    // of -1 shows. The second findNewPoint checks that the departure is logged only once.
    zolvane::Random::script({0.75});
    b.findNewPoint();
    b.findNewPoint();
    EXPECT_EQ(log.lines(), Lines{"fly away little bird!"});
    EXPECT_TRUE(b.flyAway);
    EXPECT_EQ(b.clipFly->scaleX(), -1);
    runFor(7);
    // Once it has left, the bird is 600 points left of its perch, and both clips are hidden.
    EXPECT_EQ(b.x(), x - 600);
    EXPECT_FALSE(b.clipIdle->visible() || b.clipFly->visible());
}

TEST_F(BirdFixture, ATreeThatSlidesAwaySendsTheBirdOnAtOnce) {
    startRun();
    zolvane::Birdie& b = bird();
    clearTrees();
    Tile& old = plantTree(8);
    b.findNewPoint();
    Tile& newer = plantTree(14);
    ASSERT_EQ(b.tile.get(), &old);
    // Starting a fade-out on the bird's tree moves it at once to the other planted tree, with no
    // frame run in between.
    old.fadeOut(1);
    EXPECT_EQ(b.tile.get(), &newer);
}

TEST_F(BirdFixture, ANewMapEndsTheFlightOfTheLastOne) {
    zolvane::Game& g = startRun();
    zolvane::Birdie& b = bird();
    b.setTarget(b.x() + 800, b.y(), world().map[3].get(), true);
    runFor(1);
    ASSERT_TRUE(b.target());
    // Starting a new run clears the current flight at once, and afterwards the bird is not shown
    // again.
    g.startRun(zolvane::PlayMode::Dark);
    EXPECT_FALSE(b.target());
    runFor(10);
    EXPECT_FALSE(b.clipIdle->visible());
    EXPECT_FALSE(b.clipFly->visible());
}

TEST_F(BirdFixture, InDarkModeTheBirdIsNeverSeen) {
    zolvane::Game& g = startRun(zolvane::PlayMode::Dark);
    // Up to 40 landings, each followed by ten frames of 1/60 s in which neither clip may show. The
    // score check proves the run really moved on.
    for (int landing = 0; landing < 40 && g.mode() == GameMode::Playing; ++landing) {
        ASSERT_TRUE(overNextTile());
        g.fix();
        for (int frame = 0; frame < 10; ++frame) {
            runFor(1.0 / 60);
            ASSERT_FALSE(bird().clipIdle->visible() || bird().clipFly->visible()) << landing;
        }
    }
    EXPECT_EQ(g.mode(), GameMode::Playing);
    EXPECT_GT(g.scores(), 30);
}

} // namespace
