/*
 * Tests Tile, the map block. It covers projectedDelta, which maps a distance along a face to a
 * screen offset, the landing hit test, icon choice, the swing scaled by game speed, sliding in and
 * away, and carrying the waiting dancer, decorations and the perched bird. Most tests first start
 * the game through GameFixture so that the atlas, game speed and world exist, and they use runFor
 * to advance the tweens.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "game/Birdie.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/MovieClip.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;
using zolvane::Face;
using zolvane::Tile;

// True only if the image exists and its texture is the very atlas texture stored under that name.
bool shows(const engine::Image* image, const std::string& name) {
    return image && image->texture() == zolvane::R::atlas->getTexture(name).get();
}

// top gives (0, val). left gives (val·cos 30°, −val·sin 30°), so 300 gives 259.807… and −149.999…,
// the floating-point form of −150. right mirrors x. The comparisons are exact, so the expected
// values are written as the exact doubles.
TEST(TileAxis, ProjectedDeltaPointsIntoTheBlockAlongEachFace) {
    struct Case {
        double val;
        const char* dir;
        double x, y;
    } cases[] = {
        {100, "top", 0, 100},
        {300, "left", 259.8076211353316, -149.99999999999997},
        {300, "right", -259.8076211353316, -149.99999999999997},
        {-22, "top", 0, -22},
    };
    for (const Case& c : cases) {
        const platform::Point p = Tile::projectedDelta(c.val, c.dir);
        EXPECT_EQ(p.x, c.x) << c.dir;
        EXPECT_EQ(p.y, c.y) << c.dir;
    }
    // A name that is no face gives the last result again.
    Tile::projectedDelta(100, "top");
    EXPECT_EQ(Tile::projectedDelta(5, "front"), platform::Point(0, 100));
}

// Each tile sits at (100, 50) and each case tests an offset from there. Top accepts x up to about
// ±30.94 and y up to ±18. The point (15.5, 9.1) lies within both limits yet is outside, so the
// area is not a rectangle. Left and right are slanted, mirror images of each other.
TEST_F(GameFixture, TheLandingTestCoversTheTileWithALittleMargin) {
    start();
    struct Case {
        Face face;
        double dx, dy;
        bool inside;
    } cases[] = {
        {Face::Top, 0, 0, true},
        {Face::Top, 30, 0, true},
        {Face::Top, 0, 18, true},
        {Face::Top, -30.9375, 0, true},
        {Face::Top, 31, 0, false},
        {Face::Top, 0, 19, false},
        {Face::Top, 0, -19, false},
        {Face::Top, 15.5, 9.1, false},
        {Face::Left, 0, 0, true},
        {Face::Left, 0, 18, true},
        {Face::Left, 0, 20, false},
        {Face::Left, 15.46875, 27, true},
        {Face::Left, 16, 0, false},
        {Face::Right, 0, 18, true},
        {Face::Right, 0, 20, false},
        {Face::Right, 15.46875, -27, true},
        {Face::Right, -15.46875, -27, false},
    };
    for (const Case& c : cases) {
        auto tile = platform::make<Tile>(1, c.face);
        tile->setPosition(100, 50);
        EXPECT_EQ(tile->pointInside(100 + c.dx, 50 + c.dy), c.inside)
            << zolvane::faceName(c.face) << " " << c.dx << "," << c.dy;
    }
}

// When several flags are set, the icon comes from the last one in the order reverse, solid, slow,
// fast, expander. empty only hides the picture. With no icon, the picture stays the only child.
// Dark runs use the picture "p_left_m" and add "_2" to the icon name.
TEST_F(GameFixture, TheIconIsTheLastFlagInItsOrderAndAGapHidesThePicture) {
    zolvane::Game& g = start();
    struct Case {
        const char* name;
        bool reverse, solid, slow, fast, expander, empty;
        const char* icon;
    } cases[] = {
        {"reverse and fast", true, false, false, true, false, false, "fast_left"},
        {"solid and slow", false, true, true, false, false, false, "slow_left"},
        {"everything", true, true, true, true, true, false, "expand_left"},
        {"reverse alone", true, false, false, false, false, false, "rev_left"},
        {"a plain gap", false, false, false, false, false, true, nullptr},
        {"nothing", false, false, false, false, false, false, nullptr},
    };
    for (zolvane::PlayMode playmode : {zolvane::PlayMode::Classic, zolvane::PlayMode::Dark}) {
        // Tiles made after startRun pick the pictures of that run's play mode.
        g.startRun(playmode);
        const bool dark = playmode == zolvane::PlayMode::Dark;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " classic"));
            auto tile = platform::make<Tile>(1, Face::Left);
            EXPECT_TRUE(shows(tile->img.get(), dark ? "p_left_m" : "p_left"));
            tile->reverse = c.reverse;
            tile->solid = c.solid;
            tile->slow = c.slow;
            tile->fast = c.fast;
            tile->expander = c.expander;
            tile->empty = c.empty;
            // addIcon is called after all the flags are set, because the flags decide the icon it
            // picks.
            tile->addIcon();
            EXPECT_EQ(tile->img->visible(), !c.empty);
            if (!c.icon) {
                EXPECT_FALSE(tile->icon);
                EXPECT_EQ(tile->numChildren(), 1);
                continue;
            }
            EXPECT_TRUE(shows(tile->icon.get(), std::string(c.icon) + (dark ? "_2" : "")));
            // The icon is added as the last child, so it is drawn above the picture.
            EXPECT_EQ(tile->getChildAt(tile->numChildren() - 1), tile->icon.get());
        }
    }
}

// update adds its argument to the tile's lifetime, and the swing is 22·speed·sin(lifetime) away
// from the base. With speed 2, the lifetimes 0, π/2 and 3π/2 give y = 20, 20+44 = 64 and 20−44 =
// −24. An empty direction never moves, and baseY stays 20.
TEST_F(GameFixture, AMovingTileSwingsFromItsBasePositionScaledByTheGameSpeed) {
    zolvane::Game& g = start();
    g.speed = 2;
    auto swinging = platform::make<Tile>(3, Face::Top);
    swinging->setPosition(10, 20);
    swinging->setMoving("top");
    auto still = platform::make<Tile>(4, Face::Top);
    still->setPosition(10, 20);
    still->setMoving("");

    swinging->update(0);
    EXPECT_EQ(swinging->y(), 20);
    swinging->update(std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(swinging->y(), 64);
    swinging->update(std::numbers::pi);
    EXPECT_DOUBLE_EQ(swinging->y(), -24);
    EXPECT_EQ(swinging->x(), 10);
    still->update(1);
    EXPECT_EQ(still->y(), 20);
    EXPECT_EQ(still->baseY(), 20);

    // A side face swings up and across; still sliding in, a tile neither swings nor ages.
    auto side = platform::make<Tile>(5, Face::Left);
    side->setPosition(0, 0);
    side->setMoving("right");
    side->fadeIn(1);
    side->update(0.5);
    // While the slide-in tween runs, update leaves lifetime at 0 and the tile is not alive.
    EXPECT_EQ(side->lifetime, 0);
    EXPECT_FALSE(side->alive);
    runFor(1.1);
    ASSERT_TRUE(side->alive);
    side->update(std::numbers::pi / 2);
    // After 1.1 s the tile is alive and the lifetime is π/2, so the side swing is 44 times (−cos
    // 30°, −sin 30°).
    EXPECT_NEAR(side->x(), -22 * 2 * std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(side->y(), -22 * 2 * 0.5, 1e-9);
}

// fadeIn makes the tile visible and puts it 300 points down its face, at y 340, then slides it to
// 40, where it becomes alive. fadeOut takes away alive at once, falls back to 340 and then hides
// the tile.
TEST_F(GameFixture, SlidingInAndAwayMovesThreeHundredPointsAlongTheFace) {
    start();
    auto tile = platform::make<Tile>(2, Face::Top);
    tile->setPosition(40, 40);
    tile->setVisible(false);
    tile->fadeIn(0.5);
    EXPECT_TRUE(tile->visible());
    EXPECT_FALSE(tile->alive);
    EXPECT_EQ(tile->y(), 340);
    runFor(0.55);
    EXPECT_TRUE(tile->alive);
    EXPECT_EQ(tile->y(), 40);

    tile->fadeOut(0.5);
    EXPECT_FALSE(tile->alive);
    EXPECT_TRUE(tile->falling());
    runFor(0.55);
    EXPECT_EQ(tile->y(), 340);
    EXPECT_FALSE(tile->visible());
    EXPECT_FALSE(tile->alive);
}

// Lifetime π/2 at speed 1 puts the stand at y 22, and the waiting dancer takes the same y. While
// the stand falls after fadeOut, the waiter keeps following it.
TEST_F(GameFixture, TheStandTileCarriesTheWaitingDancerAlongWhileItSwingsAndFalls) {
    zolvane::Game& g = start();
    zolvane::Duet& duet = *g.world->duet;
    Tile& stand = *g.world->map.front();
    stand.setMoving("top");
    stand.update(std::numbers::pi / 2);
    EXPECT_EQ(duet.waiter->y(), stand.y());
    EXPECT_DOUBLE_EQ(duet.waiter->y(), 22);

    stand.fadeOut(1);
    runFor(0.5);
    EXPECT_FALSE(stand.alive);
    EXPECT_GT(stand.y(), 22);
    EXPECT_EQ(duet.waiter->y(), stand.y());
}

TEST_F(GameFixture, ADecorationBobsOnTheTopGridAndCarriesThePerchedBird) {
    zolvane::Game& g = start();
    auto tile = platform::make<Tile>(7, Face::Right);
    tile->setPosition(0, 0);
    tile->decorInfo = zolvane::StepOptions::DecorInfo{2, true, 3};
    // Both decorations go into the tile's decor holder. The second one's pivot of 30 sets how high
    // the bird perches.
    tile->addDecor("decor_found_full_1", true);
    tile->addDecor("decor_1", true);
    tile->decor->getChildAt(1)->setPivotY(30);
    // Decorations lie below the picture.
    EXPECT_EQ(tile->getChildAt(0), tile->decor.get());

    // Direction 2 rests three top-face steps up (dy -16 each) and bobs with phase 2.
    tile->update(1);
    // With lifetime 1 this is 4·sin(3) − 48, about −47.44. Decorations do not move along x.
    EXPECT_DOUBLE_EQ(tile->decor->y(), 4 * std::sin(1.0 + 2) - 48);
    EXPECT_EQ(tile->decor->x(), 0);

    zolvane::Birdie& bird = *g.world->bird;
    // The bird perches once its tile is this one and its idle clip is showing. The next update
    // puts it 30 above the decoration.
    bird.tile = tile;
    bird.clipIdle->setVisible(true);
    tile->update(0.5);
    EXPECT_DOUBLE_EQ(bird.y(), tile->decor->y() - 30);
}

} // namespace
