/*
 * Starts the game through the fixture and checks its saved record, sound gain, children,
 * cross-promotion panel, frame timing and share calls. Each test has a fresh data folder, so a
 * record written with writeRecord before start is what the game reads, and savedRecord reads back
 * the file the game wrote. The damaged-file test disposes the engine and resets the shared object
 * between cases, so that each start reads the file again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/CrossPromo.h"
#include "game/GameJuggler.h"
#include "game/World.h"
#include "render/TextField.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"
#include "tests/game/GameFixture.h"

namespace {

using nlohmann::json;
using platform::SoundMixer;
using testing_support::GameFixture;
using zolvane::GameMode;

// The stats a first start stores: every counter at zero except one launch, banner_freq 4 and no
// unlocked patterns.
const json kFirstRecord{{"best", 0},         {"best_dark", 0},   {"plays", 0},
                        {"launches", 1},     {"steps", 0},       {"skipped", 0},
                        {"nextUnlockAt", 0}, {"banner_freq", 4}, {"unlocked_patterns", json::array()}};

// True when any captured log line contains part anywhere, not only at its start.
bool logged(const platform::LogCapture& log, const std::string& part) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

TEST_F(GameFixture, FirstStartStoresTheDefaultRecordWithOneLaunch) {
    zolvane::Game& g = start();
    EXPECT_EQ(g.stats(), kFirstRecord);
    EXPECT_EQ(savedRecord()["stats"], kFirstRecord);
    EXPECT_FALSE(g.muted);
    // The unmuted gain is 1.1, above unity, so a muted game shows as 0 and an unmuted one as
    // exactly 1.1.
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 1.1);
    EXPECT_EQ(g.mode(), GameMode::Menu);
    EXPECT_TRUE(g.mainmenu->visible());
    EXPECT_EQ(g.toolbar->bestScores->text(), "best: 0");
    // Children bottom to top.
    ASSERT_EQ(g.numChildren(), 6);
    const engine::DisplayObject* order[] = {g.world.get(),    g.toolbar.get(), g.mainmenu.get(),
                                            g.tutorial.get(), g.rateBox.get(), g.authorsLayer.get()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.getChildAt(i), order[i]) << i;
}

TEST_F(GameFixture, TheLiveRecordIsTheSavedOne) {
    zolvane::Game& g = start();
    g.stats()["best"] = 7;
    // The game's stats object is the one inside the shared object, so a write through stats()
    // shows in the store without storing.
    EXPECT_EQ(platform::SharedObject::getLocal("data")->data()["stats"]["best"], 7);

    // Taken out of the shared object, the record still serves the game until it is stored again.
    g.dropStoredStats();
    EXPECT_EQ(savedRecord()["stats"], nullptr);
    g.stats()["best"] = 8;
    // Launches still being 1 shows the dropped record stayed in memory and was not replaced by
    // defaults.
    EXPECT_EQ(g.stats()["launches"], 1);
    g.storeStats();
    EXPECT_EQ(savedRecord()["stats"]["best"], 8);
    g.stats()["best"] = 9;
    // After storeStats the live record and the stored one are the same object again.
    EXPECT_EQ(platform::SharedObject::getLocal("data")->data()["stats"]["best"], 9);
}

// Keys missing from a stored record take their defaults, launches rises from 4 to 5, and top-level
// keys beside stats, such as crosspromo, are kept.
TEST_F(GameFixture, AStoredRecordIsCompletedAndCountsTheLaunch) {
    writeRecord(
        R"({"stats": {"best": 12, "plays": 3, "launches": 4, "banner_freq": 6, "unlocked_patterns": ["abyss"]},
                    "muted": true, "crosspromo": {"7": 2}})");
    zolvane::Game& g = start();
    json expected = kFirstRecord;
    // update overwrites only the listed keys, so the rest keep kFirstRecord's values.
    expected.update(json{
        {"best", 12}, {"plays", 3}, {"launches", 5}, {"banner_freq", 6}, {"unlocked_patterns", {"abyss"}}});
    EXPECT_EQ(g.stats(), expected);
    EXPECT_TRUE(g.muted);
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 0);
    const json saved = savedRecord();
    EXPECT_EQ(saved["stats"], expected);
    EXPECT_EQ(saved["muted"], true);
    EXPECT_EQ(saved["crosspromo"], (json{{"7", 2}}));
}

TEST_F(GameFixture, ARecordThatIsNotAnObjectGivesTheDefaults) {
    // A stats value that is a number rather than an object is logged and replaced by the default
    // record.
    writeRecord(R"({"stats": 17})");
    zolvane::Game& g = start();
    EXPECT_EQ(g.stats(), kFirstRecord);
    EXPECT_TRUE(logged(log, "saved stats: not a record: 17"));
}

TEST_F(GameFixture, ADamagedRecordFileIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::string valid =
        R"({"stats": {"best": 40, "plays": 20, "launches": 9, "banner_freq": 4, "unlocked_patterns": []}, "muted": true})";
    static const char kGarbage[] = "\x89PNG\r\n\x1a\n\0\0\xff\xfe garbage";
    struct Case {
        const char* name;
        std::string content;
    };
    // Four kinds of damage: text cut in the middle, bytes that are not JSON, an array instead of
    // an object, and 100000 unclosed brackets of nesting.
    const Case cases[] = {
        {"cut in half", valid.substr(0, valid.size() / 2)},
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1)},
        {"a list", "[1, 2, 3]"},
        {"nested without end", std::string(100000, '[')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the aside copy left by the previous case makes the exists check below prove
        // that this case moved its own file.
        std::filesystem::remove(folder / "data.json.damaged");
        writeRecord(c.content);
        log.clear();
        zolvane::Game& g = start();
        EXPECT_EQ(g.stats(), kFirstRecord);
        EXPECT_FALSE(g.muted);
        EXPECT_TRUE(logged(log, "is damaged"));
        EXPECT_TRUE(std::filesystem::exists(folder / "data.json.damaged"));
        // The default record is written back in place of the damaged file.
        EXPECT_EQ(savedRecord()["stats"], kFirstRecord);
        // The next start within this process reads the file again.
        engineObject->dispose();
        engineObject = nullptr;
        platform::SharedObject::reset();
    }
}

TEST_F(GameFixture, MuteSwitchesTheGainAndSavesTheFlagItKeeps) {
    zolvane::Game& g = start();
    // With false as the second argument only the gain goes to 0; the flag and its saved value stay
    // false.
    g.mute(true, false);
    EXPECT_FALSE(g.muted);
    EXPECT_EQ(savedRecord()["muted"], false);
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 0);

    g.mute(true);
    EXPECT_TRUE(g.muted);
    EXPECT_EQ(savedRecord()["muted"], true);

    // Unmuting brings the gain back to 1.1 and saves false.
    g.mute(false, true);
    EXPECT_EQ(savedRecord()["muted"], false);
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 1.1);
}

TEST_F(GameFixture, ContentScaleFactorTwoLoadsTheDoubleResolutionAtlases) {
    // A native size twice the 320 × 480 stage gives a content scale factor of 2.
    shell.fullWidth = 640;
    shell.fullHeight = 960;
    start();
    EXPECT_EQ(zolvane::R::atlas->texture()->scale(), 2);
    EXPECT_EQ(zolvane::R::atlasiface->texture()->scale(), 2);
    // A picture has the same size in points at every resolution.
    EXPECT_EQ(zolvane::R::atlas->getTexture("p_top")->width(), 55);
}

class CountingPanel : public zolvane::CrossPromo {
public:
    int loads = 0;
    // Counts load calls in place of loading anything.
    void load() override { ++loads; }
};

TEST_F(GameFixture, TheCrossPromotionPanelGoesOnTopAndLoads) {
    zolvane::Game& g = start();
    // A null panel adds no child, so the count stays at the six layers.
    g.showCrosspromo(nullptr);
    EXPECT_EQ(g.numChildren(), 6);
    auto panel = platform::make<CountingPanel>();
    g.showCrosspromo(panel);
    EXPECT_EQ(g.getChildAt(g.numChildren() - 1), panel.get());
    EXPECT_EQ(panel->loads, 1);
}

TEST_F(GameFixture, TheGameJugglerAdvancesOncePerFrameWithTheFrameTime) {
    start();
    const double before = zolvane::R::juggler->elapsedTime();
    platform::MainLoop::instance().advanceFrame();
    platform::MainLoop::instance().advanceFrame();
    EXPECT_GT(zolvane::R::juggler->elapsedTime(), before);
    // Two frames at 60 per second add about 2 / 60 ≈ 0.0333 seconds, within 0.002.
    EXPECT_NEAR(zolvane::R::juggler->elapsedTime() - before, 2 / 60.0, 0.002);
}

TEST_F(GameFixture, SharingOpensTheSheetThenReportsTheAchievement) {
    zolvane::Game& g = start();
    g.fbShare();
    g.twitterShare();
    // Each share saves a screenshot named for its network and then reports the share achievement,
    // in call order.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"saveScreenshot Facebook", "sendAchievement share",
                                                     "saveScreenshot Twitter", "sendAchievement share"}));
}

} // namespace
