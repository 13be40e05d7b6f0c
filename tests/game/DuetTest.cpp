/*
 * Tests the dancing pair through a seeded game: losing by hesitation or by a stray tap, swapping
 * roles and scoring on a landing, what each tile flag does, the bird moving on, dying and
 * reviving, and background changes. DuetFixture strips every flag from the next landable tile, so
 * a test sets only the flag it wants. It then lands there with overNextTile and fix and waits out
 * the landing's tweens. secondsToLoss steps the world directly in frames of 1/60 s, so times are
 * measured to within a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "game/Birdie.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "screens/Toolbar.h"
#include "tests/game/GameFixture.h"

namespace {

using zolvane::GameMode;
using enum zolvane::PlayMode;

using testing_support::GameFixture;
using zolvane::Tile;

class DuetFixture : public GameFixture {
protected:
    void SetUp() override { Random::seed(21); }

    zolvane::World& world() { return *game().world; }
    zolvane::Duet& duet() { return *world().duet; }

    // The first landable tile after the stand, with only the given flags.
    Tile& nextPlainTile() {
        // The loop has no end bound: map.at throws if no landable tile lies ahead, rather than
        // reading past the map.
        for (std::size_t i = duet().lastStand->index() + 1;; ++i) {
            Tile& tile = *world().map.at(i);
            // Gaps and tiles still sliding in (not alive) cannot be landed on.
            if (tile.empty || !tile.alive) continue;
            tile.reverse = tile.slow = tile.fast = tile.expander = tile.solid = false;
            tile.setMoving("");
            return tile;
        }
    }

    // Lands on the next tile, made `flag`'s kind (or plain), and lets the landing's tweens end.
    Tile& land(bool Tile::*flag = nullptr) {
        Tile& tile = nextPlainTile();
        if (flag) tile.*flag = true;
        overNextTile();
        game().fix();
        // 0.3 s lets the landing's tweens finish before the next landing begins.
        runFor(0.3);
        return tile;
    }

    // Seconds of frames of 1/60 s until the run is lost, up to `limit`.
    double secondsToLoss(double limit) {
        const double dt = 1.0 / 60;
        double t = 0;
        // Stops as soon as the mode leaves Playing or the limit is reached, and returns the
        // elapsed time in whole frames.
        while (game().mode() == GameMode::Playing && t < limit) {
            world().update(dt);
            t += dt;
        }
        return t;
    }

    using Random = zolvane::Random;
};

TEST_F(DuetFixture, HesitatingShrinksTheCirclingDancerAfterAFreeTurnInClassicAndAtOnceInDark) {
    // Expected seconds to a loss: 8/3 in classic and 4/3 in dark. A slow tile doubles this to
    // 16/3, a fast tile divides it by 1.35, a radius of 64 doubles the dark time to 8/3, and speed
    // 1.5 divides it by 1.5. A value of -1 means a solid stand never loses within 20 s.
    struct Case {
        const char* name;
        zolvane::PlayMode playmode;
        bool slow, fast, solid;
        double radius, speed;
        double seconds;
    } cases[] = {
        {"classic", Classic, false, false, false, 32, 1, 8.0 / 3},
        {"dark", Dark, false, false, false, 32, 1, 4.0 / 3},
        {"classic, slow", Classic, true, false, false, 32, 1, 16.0 / 3},
        {"classic, fast", Classic, false, true, false, 32, 1, 8.0 / 3 / 1.35},
        {"dark, wide circle", Dark, false, false, false, 64, 1, 8.0 / 3},
        {"dark, speed 1.5", Dark, false, false, false, 32, 1.5, 4.0 / 3 / 1.5},
        {"classic, solid", Classic, false, false, true, 32, 1, -1},
        {"dark, solid", Dark, false, false, true, 32, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolvane::Game& g = startRun(c.playmode);
        Tile& stand = nextPlainTile();
        stand.slow = c.slow;
        stand.fast = c.fast;
        stand.solid = c.solid;
        duet().placeToTile(&stand);
        duet().setRadius(c.radius);
        // Zeroing the angle and the start angle starts every case from the same point on the
        // circle, so the times are comparable.
        duet().spiner->angle = duet().spiner->startAngle = 0;
        g.speed = c.speed;
        log.clear();

        const double t = secondsToLoss(20);
        if (c.seconds < 0) {
            EXPECT_EQ(g.mode(), GameMode::Playing);
            EXPECT_EQ(duet().spiner->scale(), 1);
            continue;
        }
        // The loss must come within one frame of the expected time.
        EXPECT_NEAR(t, c.seconds, 1.0 / 60);
        EXPECT_EQ(g.mode(), GameMode::Losing);
        // The dancer keeps its last size and shrinks from there; the loss was a hesitation.
        EXPECT_GT(duet().spiner->scale(), 0);
        EXPECT_EQ(g.toolbar->newBest->text(), "Do not hesitate!\nTap to restart");
    }
}

TEST_F(DuetFixture, UnderTheMenuThePairKeepsCirclingUnharmed) {
    zolvane::Game& g = startRun();
    Tile& stand = nextPlainTile();
    duet().placeToTile(&stand);
    g.mainmenu->show();
    const double angle = duet().spiner->angle;
    runFor(10);
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_EQ(duet().spiner->scale(), 1);
    // Under the menu the dancer turns more than 10 radians in 10 s, keeps its full size, and no
    // play is counted.
    EXPECT_GT(duet().spiner->angle, angle + 10);
    EXPECT_EQ(g.stats()["plays"], 0);
}

TEST_F(DuetFixture, ALandingSwapsRolesScoresAndPlaysTheSoundOfTheFirstFlag) {
    zolvane::Game& g = startRun();
    platform::SoundPlayCapture sounds;
    // Each flag is paired with the sound its landing must play; a plain tile plays the step sound.
    const std::pair<bool Tile::*, platform::Ref<platform::Sound>*> cases[] = {
        {nullptr, &zolvane::R::stepSound},           {&Tile::solid, &zolvane::R::solidSound},
        {&Tile::reverse, &zolvane::R::reverseSound}, {&Tile::fast, &zolvane::R::fastSound},
        {&Tile::expander, &zolvane::R::jumpSound},   {&Tile::slow, &zolvane::R::slowSound},
    };
    int score = 0;
    for (const auto& [flag, sound] : cases) {
        zolvane::Dancer* circling = duet().spiner;
        const std::size_t laid = world().map.size();
        sounds.clear();
        Tile& tile = nextPlainTile();
        if (flag) tile.*flag = true;
        // Solid comes before slow.
        if (flag == &Tile::solid) tile.slow = true;
        overNextTile();
        g.fix();
        ++score;
        EXPECT_EQ(g.scores(), score);
        // The dancer that was circling becomes the waiter and stands at the landed tile's x.
        EXPECT_EQ(duet().waiter, circling);
        EXPECT_EQ(duet().lastStand.get(), &tile);
        EXPECT_EQ(duet().waiter->x(), tile.x());
        // Each landing lays at least one new tile.
        EXPECT_GE(world().map.size(), laid + 1);
        ASSERT_FALSE(sounds.plays().empty());
        EXPECT_EQ(sounds.plays().back().sound, *sound);
        runFor(0.3);
    }
}

TEST_F(DuetFixture, TheDancerThatBeganToShrinkGrowsBackOnceItLands) {
    startRun();
    zolvane::Dancer* circling = duet().spiner;
    circling->setScale(0.6);
    land();
    ASSERT_EQ(duet().waiter, circling);
    // Half a second to grow back, eased: most of the way after 0.3 s, all of it after 0.5 s.
    EXPECT_GT(circling->scale(), 0.8);
    EXPECT_LT(circling->scale(), 1);
    runFor(0.25);
    EXPECT_DOUBLE_EQ(circling->scale(), 1);
}

TEST_F(DuetFixture, TheBirdMovesOnWhenThePathHasGrownTenTilesPastItsLastPoint) {
    startRun();
    zolvane::Birdie& bird = *world().bird;
    // The first landing of a run sends it on at once: it starts from tile 0.
    land();
    const unsigned first = bird.lastTileIndex;
    EXPECT_GT(first, 10u);
    // Lands again until the map's last index passes first + 10; until then the bird's point does
    // not change.
    while (world().map.back()->index() <= first + 10) {
        EXPECT_EQ(bird.lastTileIndex, first);
        land();
    }
    EXPECT_GT(bird.lastTileIndex, first + 10);
    EXPECT_LE(bird.lastTileIndex, world().map.back()->index());
}

TEST_F(DuetFixture, ReverseTilesFlipTheSpinAndExpandersWidenTheCircle) {
    startRun();
    land(&Tile::reverse);
    EXPECT_EQ(duet().dir, -1);
    land(&Tile::reverse);
    EXPECT_EQ(duet().dir, 1);

    // An expander widens the circle to 64, a second one keeps it at 64, and a plain landing brings
    // it back to 32.
    const double radii[] = {64, 64, 32};
    bool Tile::*flags[] = {&Tile::expander, &Tile::expander, nullptr};
    EXPECT_EQ(duet().radius(), 32);
    for (int i = 0; i < 3; ++i) {
        land(flags[i]);
        EXPECT_EQ(duet().radius(), radii[i]) << i;
    }
}

TEST_F(DuetFixture, AJumpOverAGapScoresTheNonEmptyTilesAndLaysOneForEach) {
    zolvane::Game& g = startRun();
    Tile& stand = nextPlainTile();
    duet().placeToTile(&stand);
    const unsigned s = stand.index();
    Tile& gap = *world().map[s + 1];
    gap.empty = true;
    Tile& beyond = *world().map[s + 2];
    beyond.empty = false;
    ASSERT_TRUE(beyond.alive);
    const std::size_t before = world().map.size();
    g.setScores(7);

    // The circling dancer is put over tile s + 2, jumping the gap. The score goes from 7 to 8,
    // since the gap is empty and only the tile beyond counts.
    duet().spiner->setX(beyond.x());
    duet().spiner->setY(beyond.y());
    g.fix();
    EXPECT_EQ(g.scores(), 8);
    EXPECT_TRUE(stand.falling());
    EXPECT_TRUE(gap.falling());
    EXPECT_FALSE(beyond.falling());
    // Two tiles laid, and one more after each new gap.
    int newGaps = 0;
    for (std::size_t i = before; i < world().map.size(); ++i)
        newGaps += world().map[i]->empty ? 1 : 0;
    // Two tiles are laid for the jump, plus one more for each new gap among the laid tiles.
    EXPECT_EQ(world().map.size(), before + 2 + newGaps);
}

TEST_F(DuetFixture, ATapOverTheStandAGapOrASlidingTileLosesWithoutASwap) {
    struct Case {
        const char* name;
        int offset;
        bool gap, sliding;
    } cases[] = {
        {"the stand", 0, false, false},
        {"a gap", 1, true, false},
        {"a tile sliding in", 1, false, true},
        {"the abyss", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zolvane::Game& g = startRun();
        zolvane::Dancer* circling = duet().spiner;
        Tile& stand = *duet().lastStand;
        // An offset of -1 uses the stand's own index for the target tile, but puts the dancer at
        // (-500, -500), far from every tile.
        Tile& target = *world().map[stand.index() + (c.offset > 0 ? c.offset : 0)];
        if (c.gap) target.empty = true;
        if (c.sliding) target.fadeIn(1);
        duet().spiner->setX(c.offset < 0 ? -500 : target.x());
        duet().spiner->setY(c.offset < 0 ? -500 : target.y());
        g.fix();
        EXPECT_EQ(g.mode(), GameMode::Losing);
        EXPECT_EQ(g.scores(), 0);
        EXPECT_EQ(duet().spiner, circling);
        EXPECT_EQ(duet().lastStand.get(), &stand);
        EXPECT_EQ(g.toolbar->newBest->text(), "Do not stray from the path!\nTap to restart");
    }
}

TEST_F(DuetFixture, DyingShrinksTheDancerThenEndsTheGameUnlessItIsGoneAlready) {
    zolvane::Game& g = startRun();
    // The loss makes the pair die.
    g.lose();
    EXPECT_EQ(g.mode(), GameMode::Losing);
    // The shrink ends between 0.45 s and 0.55 s, and its end sets GameOver.
    runFor(0.45);
    EXPECT_EQ(g.mode(), GameMode::Losing);
    runFor(0.1);
    EXPECT_EQ(g.mode(), GameMode::GameOver);
    EXPECT_EQ(duet().spiner->scaleX(), 0);

    // Gone already: the game is over at once.
    g.reset();
    // A dancer whose x scale is 0 already counts as gone.
    duet().spiner->setScaleX(0);
    g.lose();
    EXPECT_EQ(g.mode(), GameMode::GameOver);

    // A shrink that ends once the menu is shown leaves the menu's mode alone.
    g.reset();
    g.lose();
    g.mainmenu->show();
    runFor(0.6);
    EXPECT_EQ(g.mode(), GameMode::Menu);
}

TEST_F(DuetFixture, ReviveRestoresTheCircleButKeepsTheRoles) {
    zolvane::Game& g = startRun();
    land(&Tile::reverse);
    land(&Tile::expander);
    ASSERT_EQ(duet().radius(), 64);
    ASSERT_EQ(duet().dir, -1);
    zolvane::Dancer* circling = duet().spiner;
    duet().spiner->setScale(0.4);
    duet().waiter->setFace(zolvane::Face::Left);
    duet().setVisible(false);

    // reset restores the radius, direction, scale, angle, body pieces and visibility, and returns
    // the stand to the map's first tile, but it keeps which dancer circles.
    g.reset();
    EXPECT_EQ(duet().spiner, circling);
    EXPECT_EQ(duet().radius(), 32);
    EXPECT_EQ(duet().dir, 1);
    EXPECT_TRUE(duet().visible());
    for (zolvane::Dancer* dancer : {duet().dancer1.get(), duet().dancer2.get()}) {
        EXPECT_EQ(dancer->scaleX(), 1);
        EXPECT_EQ(dancer->scaleY(), 1);
        EXPECT_EQ(dancer->angle, 0);
        EXPECT_TRUE(dancer->bodyTop->visible());
        EXPECT_FALSE(dancer->bodyLeft->visible() || dancer->bodyRight->visible());
    }
    EXPECT_EQ(duet().lastStand, world().map.front());
}

TEST_F(DuetFixture, ALandingOnEveryTenthTileChangesTheBackgroundByTheScore) {
    zolvane::Game& g = startRun();
    const auto showing = [&](const char* name) {
        return world().bg->texture() == zolvane::R::atlas->getTexture(name).get();
    };
    EXPECT_TRUE(showing("bg_1"));
    // Tiles 9 to 11 are made non-empty so that both landings can take place.
    for (unsigned i : {9u, 10u, 11u})
        world().map[i]->empty = false;
    duet().placeToTile(world().map[9].get());
    g.setScores(10);
    // Tile 10 at a score of 11: image int(11 / 10) + 1 = 2 of the cycle, which starts at bg_1.
    overNextTile();
    g.fix();
    runFor(0.6);
    // The landing on tile 10, a tenth tile, changes the background. The landing on tile 11 leaves
    // it as it is.
    EXPECT_TRUE(showing("bg_3"));
    overNextTile();
    g.fix();
    EXPECT_EQ(duet().lastStand->index(), 11u);
    runFor(0.6);
    EXPECT_TRUE(showing("bg_3"));
}

} // namespace
