#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/PathPatterns.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "screens/MenuLayer.h"
#include "screens/Toolbar.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;
using zolvane::Face;
using zolvane::Pattern;
using zolvane::PlayMode;
using zolvane::Random;
using zolvane::Tile;
using zolvane::World;
using Lines = std::vector<std::string>;

// The draw that picks pattern k of the table.
double pick(int k) {
    return (k + 0.5) / 52;
}

// A started game with its map built from a fixed seed.
class PathFixture : public GameFixture {
protected:
    void SetUp() override {
        Random::seed(11);
        start();
        log.clear();
    }

    World& world() { return *game().world; }

    // Ends the map with a plain tile on `face`, so that the next step is laid from a known tile.
    Tile& endOn(Face face) {
        const Tile& last = *world().map.back();
        auto tile = platform::make<Tile>(last.index() + 1, face);
        tile->setPosition(last.baseX(), last.baseY() - 200);
        world().mapHolder->addChild(tile);
        world().map.push_back(tile);
        return *tile;
    }

    // The next tile laid from step `position` (1 for the first) of pattern k.
    Tile& layStep(int k, unsigned position, bool demo = false) {
        world().path = &World::mapPatterns()[static_cast<std::size_t>(k)];
        world().pathPointer = position - 1;
        return *world().nextTile(demo);
    }

    // The random value the next draw gives: shows whether the step drew.
    static double nextDraw() { return Random::next(); }
};

bool shows(const engine::DisplayObject* object, const std::string& name) {
    const auto* image = dynamic_cast<const engine::Image*>(object);
    return image && image->texture() == zolvane::R::atlas->getTexture(name).get();
}

TEST_F(PathFixture, ADrawSkipsPatternsWhoseConditionsFailAndSaysWhy) {
    zolvane::Game& g = game();
    g.startRun(PlayMode::Dark);
    log.clear();
    g.stats()["best"] = 0;
    world().path = nullptr;
    // maxQueue 3, minBest 15, minBest 20 before dark mode, dark-only exclusion, then "g stairs".
    Random::script({pick(20), pick(23), pick(24), pick(7), pick(0), 0.9, 0.5});
    Tile& tile = *world().nextTile();
    EXPECT_EQ(log.lines(), (Lines{"pattern condition maxQueue not met yet, skip it",
                                  "pattern condition minBest not met yet, skip it",
                                  "pattern condition minBest not met yet, skip it",
                                  "pattern doesnt fit current playmode, skip it", "next path: 0"}));
    EXPECT_EQ(world().path, &World::mapPatterns()[0]);
    EXPECT_EQ(world().pathPointer, 1u);
    EXPECT_EQ(tile.index(), world().map.size() - 1);
    EXPECT_EQ(nextDraw(), 0.5);

    // The classic best unlocks a pattern also for a dark run.
    g.stats()["best"] = 620;
    world().path = nullptr;
    log.clear();
    Random::script({pick(51), pick(49), 0.9});
    world().nextTile();
    EXPECT_EQ(log.lines(), (Lines{"pattern doesnt fit current playmode, skip it", "next path: 49"}));
}

TEST_F(PathFixture, RandomSpecialsFallInTheirBandsOnEligibleTilesOnly) {
    struct Case {
        const char* name;
        int pattern;
        unsigned step;
        double u;
        bool reverse, slow, fast;
        // The step makes no special draw: the value is left for the next draw.
        bool leavesDraw = false;
        bool demo = false;
    } cases[] = {
        {"u 0", 0, 1, 0, false, false, false},
        {"just above 0", 0, 1, 0.0001, true, false, false},
        {"u 0.015", 0, 1, 0.015, true, false, false},
        {"just above 0.015", 0, 1, std::nextafter(0.015, 1.0), false, true, false},
        {"u 0.03", 0, 1, 0.03, false, true, false},
        {"just above 0.03", 0, 1, std::nextafter(0.03, 1.0), false, false, true},
        {"u 0.045", 0, 1, 0.045, false, false, true},
        {"just above 0.045", 0, 1, std::nextafter(0.045, 1.0), false, false, false},
        {"u 0.05", 0, 1, 0.05, false, false, false},
        {"moving, slow band", 5, 2, 0.02, false, false, false},
        {"moving, fast band", 5, 2, 0.04, false, false, false},
        {"moving, reverse band", 5, 2, 0.01, true, false, false},
        {"solid and decorated", 31, 1, 0.02, false, true, false},
        {"a fast step", 4, 3, 0.01, false, false, true, true},
        {"an expander", 32, 2, 0.01, false, false, false, true},
        {"a reverse step", 16, 3, 0.02, true, false, false, true},
        {"a demonstration", 0, 1, 0.01, false, false, false, true, true},
        // The tile laid after the gap makes the draw.
        {"a gap", 32, 3, 0.01, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endOn(Face::Top);
        // The value after the special draw stands for the decoration's and the next step's draws.
        Random::script({c.u, 0.5, 0.5, 0.5, pick(0), 0.9});
        const Tile& tile = layStep(c.pattern, c.step, c.demo);
        EXPECT_EQ(tile.reverse, c.reverse);
        EXPECT_EQ(tile.slow, c.slow);
        EXPECT_EQ(tile.fast, c.fast);
        if (c.leavesDraw) {
            EXPECT_EQ(nextDraw(), c.u);
        }
        Random::reset();
        Random::seed(3);
    }
}

TEST_F(PathFixture, DecorationsTakeTheirNamesAndPivotsFromTheDraws) {
    struct Case {
        const char* name;
        PlayMode playmode;
        std::vector<double> draws;
        const char* ground;
        const char* placed;
    } cases[] = {
        {"small draw: one big piece", PlayMode::Classic, {0.2, 0}, nullptr, "decor_big_1"},
        {"small draw, top name", PlayMode::Classic, {0.2, 0.9999999}, nullptr, "decor_big_11"},
        {"just above 0.2: ground and plant",
         PlayMode::Classic,
         {std::nextafter(0.2, 1.0), 0, 0},
         "decor_found_full_1",
         "decor_1"},
        {"top names", PlayMode::Classic, {0.9999999, 0.9999999, 0.9999999}, "decor_found_full_3", "decor_9"},
        {"dark, lowest", PlayMode::Dark, {0}, nullptr, "decor_m_1"},
        {"dark, highest", PlayMode::Dark, {0.9999999}, nullptr, "decor_m_7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().startRun(c.playmode);
        endOn(Face::Top);
        // No special, then the decoration's draws, then a marker.
        std::vector<double> draws{0.9};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        draws.push_back(0.125);
        Random::script(draws);
        // "smalljump" starts with 2:D1u1: one step up-right on the top face, behind the tile.
        const Tile& tile = layStep(3, 1);
        EXPECT_EQ(nextDraw(), 0.125);
        ASSERT_TRUE(tile.decor);
        EXPECT_EQ(tile.getChildIndex(tile.decor.get()), 0);
        ASSERT_EQ(tile.decor->numChildren(), c.ground ? 2 : 1);
        if (c.ground) {
            const engine::DisplayObject& ground = *tile.decor->getChildAt(0);
            EXPECT_TRUE(shows(&ground, c.ground));
            EXPECT_EQ(ground.pivotX(), std::trunc(ground.width() / 2));
            EXPECT_EQ(ground.pivotY(), 16);
        }
        const engine::DisplayObject& placed = *tile.decor->getChildAt(c.ground ? 1 : 0);
        EXPECT_TRUE(shows(&placed, c.placed));
        EXPECT_EQ(placed.pivotX(), std::trunc(placed.width() / 2));
        EXPECT_EQ(placed.pivotY(), placed.height() - 16);
        EXPECT_EQ(tile.decor->x(), 27.5);
        EXPECT_EQ(tile.decor->y(), -16);
        Random::reset();
        Random::seed(3);
    }

    // Over the picture when not under, two steps down-right.
    game().startRun(PlayMode::Classic);
    endOn(Face::Top);
    Random::script({0.9, 0.1, 0.5});
    const Tile& reactor = layStep(23, 1);
    EXPECT_GT(reactor.getChildIndex(reactor.decor.get()), reactor.getChildIndex(reactor.img.get()));
    EXPECT_EQ(reactor.decor->x(), 55);
    EXPECT_EQ(reactor.decor->y(), 32);
}

TEST_F(PathFixture, AStepIsLaidFromThePreviousTilesBasePositionInItsDrawingOrder) {
    Tile& prev = endOn(Face::Left);
    prev.setMoving("left");
    prev.update(1);
    ASSERT_NE(prev.y(), prev.baseY());
    const int prevAt = world().mapHolder->getChildIndex(&prev);
    // "eyemaze": 1 1t 1t ...; from a left tile 1t turns up-right onto the top face, in front.
    Random::script({0.9});
    const Tile& turned = layStep(1, 2);
    EXPECT_EQ(turned.face(), Face::Top);
    EXPECT_EQ(turned.x(), prev.baseX() + 13.75);
    EXPECT_EQ(turned.y(), prev.baseY() - 24);
    EXPECT_EQ(world().mapHolder->getChildIndex(&turned), prevAt + 1);
    // Then 1t from the top face goes to the left face, up: behind again; 4 from there is in front.
    Random::script({0.9, 0.9});
    const Tile& up = *world().nextTile();
    EXPECT_EQ(up.face(), Face::Left);
    EXPECT_EQ(world().mapHolder->getChildIndex(&up) + 1, world().mapHolder->getChildIndex(&turned));
    const Tile& front = layStep(0, 4);
    EXPECT_EQ(front.face(), Face::Left);
    EXPECT_EQ(world().mapHolder->getChildIndex(&front), world().mapHolder->getChildIndex(&up) + 1);
}

TEST_F(PathFixture, AGapIsFollowedAtOnceEvenWhenItEndsItsPattern) {
    const Pattern endsInGap{zolvane::PatternHeader{.id = "test"}, zolvane::PathPatterns::parseSteps("1 1:E")};
    endOn(Face::Top);
    world().path = &endsInGap;
    world().pathPointer = 1;
    const std::size_t before = world().map.size();
    Random::script({pick(0), 0.9});
    const Tile& gap = *world().nextTile();
    EXPECT_TRUE(gap.empty);
    EXPECT_FALSE(gap.img->visible());
    ASSERT_EQ(world().map.size(), before + 2);
    const Tile& after = *world().map.back();
    EXPECT_EQ(after.index(), gap.index() + 1);
    EXPECT_FALSE(after.empty);
    EXPECT_EQ(world().path, &World::mapPatterns()[0]);
    EXPECT_EQ(world().pathPointer, 1u);
    EXPECT_EQ(log.lines(), Lines{"next path: 0"});
}

TEST_F(PathFixture, UnlocksComeOnceEachInTableOrderWithTheNextThreshold) {
    nlohmann::json& stats = game().stats();
    stats["best"] = 35;
    const std::vector<zolvane::UnlockRecord> first = world().checkForUnlocks();
    ASSERT_EQ(first.size(), 3u);
    const zolvane::UnlockRecord expected[] = {
        {"reactor", 23, 20}, {"guilotines", 24, 30}, {"relax road", 25, 40}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].id, expected[i].id);
        EXPECT_EQ(first[i].index, expected[i].index);
        EXPECT_EQ(first[i].nextAt, expected[i].nextAt);
    }
    EXPECT_EQ(stats["unlocked_patterns"], (nlohmann::json{"reactor", "guilotines", "relax road"}));
    EXPECT_TRUE(world().checkForUnlocks().empty());

    stats["best"] = 620;
    const std::vector<zolvane::UnlockRecord> rest = world().checkForUnlocks();
    ASSERT_EQ(rest.size(), 26u);
    EXPECT_EQ(rest.front().id, "gate");
    EXPECT_EQ(rest.back().id, "islands");
    EXPECT_EQ(rest.back().index, 51);
    EXPECT_EQ(rest.back().nextAt, -1);
    EXPECT_EQ(stats["unlocked_patterns"].size(), 29u);
}

TEST_F(PathFixture, AnUnlockShowsThePatternAloneAndIgnoresTapsForASecondAndAHalf) {
    zolvane::Game& g = game();
    g.mainmenu->hide();
    g.startRun(PlayMode::Classic);
    g.lose();
    runFor(0.6);
    ASSERT_EQ(g.mode(), zolvane::GameMode::GameOver);
    g.unlocks = {{"leap", 32, 110}};
    platform::SoundPlayCapture sounds;
    // A landing's camera glide is still under way when the demonstration starts.
    world().focusCamera(world().map.back().get());

    world().showUnlock(26, "gate", "a message");
    // "gate": 1 2t 4:E 1t 1:E 4t 3t 1, its gaps single, after the solid first tile.
    ASSERT_EQ(world().map.size(), 9u);
    ASSERT_EQ(world().mapHolder->numChildren(), 9);
    for (std::size_t i = 0; i < 9; ++i) {
        const Tile& tile = *world().map[i];
        EXPECT_EQ(tile.empty, i == 3 || i == 5) << i;
        EXPECT_FALSE(tile.reverse || tile.slow || tile.fast) << i;
        EXPECT_FALSE(tile.alive) << i;
    }
    EXPECT_FALSE(world().duet->visible());
    EXPECT_TRUE(g.toolbar->newUnlock->visible());
    EXPECT_EQ(g.toolbar->newUnlock->text(), "a message");
    ASSERT_EQ(sounds.plays().size(), 1u);
    EXPECT_EQ(sounds.plays()[0].sound, zolvane::R::unlockedSound);

    runFor(1.0);
    EXPECT_EQ(world().camSpace->x(), 160);
    EXPECT_EQ(world().camSpace->y(), 210);
    tap(160, 240);
    EXPECT_EQ(g.unlocks.size(), 1u);
    runFor(0.5);
    tap(160, 240);
    EXPECT_TRUE(g.unlocks.empty());

    // The next run's map starts from an unshifted holder, with the pair shown.
    g.reset();
    EXPECT_EQ(world().mapHolder->pivotX(), 0);
    EXPECT_EQ(world().mapHolder->pivotY(), 0);
    EXPECT_TRUE(world().duet->visible());
    EXPECT_FALSE(g.toolbar->newUnlock->visible());
}

// Many maps from many seeds, laid as a perfect player would walk them, checked against the
// patterns the log says were drawn.
TEST_F(PathFixture, LongMapsFollowTheirPatternsAndStayAhead) {
    zolvane::Game& g = game();
    g.mainmenu->hide();
    const std::vector<Pattern>& patterns = World::mapPatterns();
    for (int best : {0, 700}) {
        for (PlayMode playmode : {PlayMode::Classic, PlayMode::Dark}) {
            for (std::uint64_t seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE("best " + std::to_string(best) + " playmode " + std::to_string(code(playmode)) +
                             " seed " + std::to_string(seed));
                g.stats()["best"] = best;
                Random::seed(seed);
                log.clear();
                g.startRun(playmode);
                std::vector<Tile*> map;
                for (const auto& tile : world().map)
                    map.push_back(tile.get());

                // Only the 20 tiles that a step returned slide in; those after gaps stand at once.
                int sliding = 0;
                for (const Tile* tile : map)
                    sliding += tile->alive ? 0 : 1;
                ASSERT_EQ(sliding, 20);
                ASSERT_TRUE(map.front()->solid);

                unsigned stand = 0;
                for (int landing = 0; landing < 150; ++landing) {
                    unsigned target = stand + 1;
                    while (world().map[target]->empty)
                        ++target;
                    for (unsigned i = stand; i < target; ++i) {
                        world().nextTile();
                        ASSERT_FALSE(world().map.back()->empty);
                    }
                    stand = target;
                    ASSERT_GE(world().map.size() - 1 - stand, 20u);
                }

                // Every tile is the next step of the patterns drawn, in draw order.
                std::vector<const zolvane::PatternStep*> steps;
                for (const std::string& line : log.lines()) {
                    if (line.rfind("next path: ", 0) != 0) continue;
                    const Pattern& p = patterns[std::stoul(line.substr(11))];
                    const zolvane::PatternHeader& h = p.header;
                    EXPECT_FALSE(h.maxQueue) << h.id;
                    EXPECT_LE(h.minBest.value_or(0), best) << h.id;
                    if (h.notForModes) {
                        EXPECT_NE(playmode, PlayMode::Dark) << h.id;
                    }
                    for (const auto& step : p.steps)
                        steps.push_back(&step);
                }
                const auto& tiles = world().map;
                ASSERT_LE(tiles.size() - 1, steps.size());
                for (std::size_t i = 1; i < tiles.size(); ++i) {
                    const Tile& tile = *tiles[i];
                    const Tile& prev = *tiles[i - 1];
                    const zolvane::PatternStep& step = *steps[i - 1];
                    const auto& e = World::tileShift(prev.face()).entry(step.code, step.turn);
                    ASSERT_EQ(tile.index(), i);
                    ASSERT_EQ(tile.face(), e.face);
                    ASSERT_EQ(tile.baseX(), prev.baseX() + e.dx);
                    ASSERT_EQ(tile.baseY(), prev.baseY() + e.dy);
                    const zolvane::StepOptions o = step.options.value_or(zolvane::StepOptions{});
                    ASSERT_EQ(tile.empty, o.empty);
                    ASSERT_EQ(tile.expander, o.expander);
                    ASSERT_EQ(tile.solid, o.solid);
                    ASSERT_EQ(tile.moving(), o.moving);
                    ASSERT_EQ(tile.decorInfo, o.decorInfo);
                    // At most one special, and only where the step set none of the flags.
                    const bool eligible = !(o.empty || o.expander || o.fast || o.reverse);
                    const int specials = (tile.reverse && !o.reverse) + tile.slow + (tile.fast && !o.fast);
                    ASSERT_LE(specials, eligible ? 1 : 0) << i;
                    if (tile.slow || (tile.fast && !o.fast)) {
                        ASSERT_TRUE(o.moving.empty()) << i;
                    }
                    if (tile.decor) {
                        // Only classic trees have a second image.
                        ASSERT_LE(tile.decor->numChildren(), playmode == PlayMode::Classic ? 2 : 1);
                    }
                }
            }
        }
    }
}

} // namespace
