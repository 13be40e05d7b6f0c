/*
 * Runs whole headless autoplay games through the harness's main in this process and checks the
 * JSON summaries they write. The fixture gives each test a temporary folder, and run adds the
 * headless flags and a data folder that it wipes before every call, so runs with equal arguments
 * start from the same state. The tests compare two such runs byte for byte, rebuild score and
 * speed from the logged landings, and check that bad flag sets exit with status 2 and one exact
 * error line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/PathPatterns.h"
#include "platform/Log.h"
#include "shell/Harness.h"
#include "shell/HarnessOptions.h"
#include "tests/support/GameModes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Whole runs of the program, played by the harness, in this process.
class AutoplayRun : public ::testing::Test {
protected:
    AutoplayRun() {
        log.setQuiet(true);
        // The process id in the name keeps test processes that run at once out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("zolvane-autoplay-" + std::to_string(getpid()));
        // Clears a folder left by an earlier process that had the same id.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~AutoplayRun() override { fs::remove_all(folder); }

    // Runs the program with these arguments and a fresh data folder; the exit status.
    int run(std::vector<std::string> args) {
        // Each run starts without a stored record, so the "a" and "b" runs below cannot see each
        // other's data.
        fs::remove_all(folder / "data");
        args.insert(args.begin(), {"zolvane", "--headless", "--data-dir", (folder / "data").string()});
        std::vector<char*> argv;
        // The pointers aim into the strings of args, which outlive the call to main; arg.data()
        // gives the non-const char* that argv needs.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        return zolvane::Harness::main(static_cast<int>(argv.size()), argv.data());
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static json summary(const std::string& file) { return json::parse(bytes(file)); }

    platform::LogCapture log;
    fs::path folder;
};

// What every landing of a run holds to: it scores the non-empty tiles it passed, leaves at
// least 20 tiles beyond the stand and sounds the first flag of its tile; every pattern drawn
// fits its header for a best of 0.
void checkLandings(const json& s) {
    // Only the first flag picks the sound; a flag missing from this map makes at() throw and fails
    // the test.
    const std::map<std::string, std::string> soundOf = {{"solid", "drop_solid_mp3"},
                                                        {"reverse", "drop_reverse_mp3"},
                                                        {"fast", "drop_fast_mp3"},
                                                        {"expander", "woosh_mp3"},
                                                        {"slow", "drop_slow_mp3"}};
    ASSERT_FALSE(s["landings"].empty());
    for (const json& landing : s["landings"]) {
        SCOPED_TRACE(landing.dump());
        EXPECT_EQ(landing["scored"], landing["passed"]);
        EXPECT_GE(landing["passed"].get<int>(), 1);
        EXPECT_GE(landing["ahead"].get<int>(), 20);
        const json& flags = landing["flags"];
        EXPECT_EQ(landing["sound"], flags.empty() ? "drop_mp3" : soundOf.at(flags[0].get<std::string>()));
    }
    const auto& patterns = zolvane::PathPatterns::patterns();
    ASSERT_FALSE(s["patterns"].empty());
    for (const json& k : s["patterns"]) {
        // A pattern index beyond the table throws here instead of reading past it.
        const zolvane::PatternHeader& h = patterns.at(k.get<std::size_t>()).header;
        EXPECT_FALSE(h.maxQueue) << h.id;
        EXPECT_FALSE(h.minBest) << h.id;
        // A pattern with this header set is only accepted in playmode 0.
        if (h.notForModes) {
            EXPECT_EQ(s["playmode"], 0) << h.id;
        }
    }
}

TEST_F(AutoplayRun, APerfectClassicRunTo100ThenAMissEndsInGameOverTheSameWayTwice) {
    const std::vector<std::string> args = {"--seed",     "42",      "--screen",      "640x960",
                                           "--autoplay", "perfect", "--until-score", "100",
                                           "--then",     "miss"};
    // Both runs get the same arguments apart from their output names, so any byte difference at
    // the end shows a run that is not repeatable.
    for (const char* name : {"a", "b"}) {
        std::vector<std::string> named = args;
        named.insert(named.end(), {"--summary", path(std::string(name) + ".json"), "--screenshot-at",
                                   "end:" + path(std::string(name) + ".png")});
        ASSERT_EQ(run(named), 0);
    }
    EXPECT_EQ(bytes(path("a.json")), bytes(path("b.json")));
    EXPECT_EQ(bytes(path("a.png")), bytes(path("b.png")));

    const json s = summary(path("a.json"));
    EXPECT_EQ(s["mode"], 3);
    EXPECT_GE(s["score"].get<int>(), 100);
    EXPECT_EQ(s["record"]["stats"]["best"], s["score"]);
    int gameOver = 0;
    for (const json& sound : s["sounds"])
        gameOver += sound == "drop_fail_mp3" ? 1 : 0;
    EXPECT_EQ(gameOver, 1);
    // Both maps laid their 20 tiles, and every tile passed one more.
    int passed = 0;
    for (const json& landing : s["landings"])
        passed += landing["passed"].get<int>();
    EXPECT_EQ(passed, s["score"]);
    // For example, a score of 100 needs at least 140 tiles laid.
    EXPECT_GE(s["tilesLaid"].get<int>(), 40 + passed);
    checkLandings(s);
}

TEST_F(AutoplayRun, ADarkRunSpeedsUpByATenthOverTheScoreOfEveryTap) {
    ASSERT_EQ(run({"--seed", "5", "--screen", "320x480", "--playmode", "dark", "--autoplay", "perfect",
                   "--until-score", "40", "--then", "miss", "--summary", path("dark.json")}),
              0);
    const json s = summary(path("dark.json"));
    EXPECT_EQ(s["mode"], 3);
    EXPECT_EQ(s["playmode"], 1);
    checkLandings(s);
    // Every landing adds a tenth over the score it reached; so does the tap that missed.
    double speed = 1;
    int score = 0;
    for (const json& landing : s["landings"]) {
        score += landing["scored"].get<int>();
        speed += 0.1 / score;
    }
    EXPECT_EQ(score, s["score"]);
    // The missed tap adds one more tenth over the final score.
    speed += 0.1 / score;
    // A small tolerance absorbs the rounding of the summed fractions.
    EXPECT_NEAR(s["speed"].get<double>(), speed, 1e-9);
}

TEST_F(AutoplayRun, ThePlayerReadsItsFlags) {
    using Mode = zolvane::Autoplay::Mode;
    // parse takes the flags alone, without the program name that run puts first.
    const zolvane::HarnessOptions o = zolvane::HarnessOptions::parse(
        {"--headless", "--autoplay", "perfect", "--until-score", "100", "--then", "miss", "--playmode",
         "dark", "--screenshot-at", "end:" + path("end.png"), "--screenshot-at",
         "99999:" + path("late.png")});
    EXPECT_EQ(o.autoplay, Mode::Perfect);
    EXPECT_EQ(o.untilScore, 100);
    EXPECT_EQ(o.then, Mode::Miss);
    EXPECT_EQ(o.playmode, zolvane::PlayMode::Dark);
    // The player ends its run itself.
    EXPECT_FALSE(o.frames);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_TRUE(o.screenshots[0].atEnd);
    EXPECT_EQ(o.screenshots[0].path, path("end.png"));
    // A numeric prefix instead of "end" gives a screenshot that is not taken at the end.
    EXPECT_FALSE(o.screenshots[1].atEnd);
}

TEST_F(AutoplayRun, ThePlayerNeedsItsOwnFlagsInOrder) {
    // Each case pairs a flag set with the exact stderr line it must produce.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--until-score", "5"}, "zolvane: --until-score needs --autoplay"},
        {{"--playmode", "dark"}, "zolvane: --playmode needs --autoplay"},
        {{"--autoplay", "perfect", "--then", "miss"}, "zolvane: --then needs --until-score"},
        {{"--autoplay", "best"},
         "zolvane: bad value \"best\" for --autoplay: expected perfect, miss or idle"},
        {{"--autoplay", "idle", "--playmode", "night"},
         "zolvane: bad value \"night\" for --playmode: expected classic or dark"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Status 2 marks a rejected command line, and the message must be the whole of stderr,
        // ending in one newline.
        EXPECT_EQ(run(c.args), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message + "\n");
    }
}

} // namespace
