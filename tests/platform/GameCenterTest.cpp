/*
 * Runs the GameCenter service against scripted answers: GameCenter::script() chooses how sign-in
 * and score reports answer. The ServiceFixture base supplies a data folder, the heard list of
 * event names, hear, runPending, taps and key releases. Every test starts from the same described
 * game, with one leaderboard and three achievements, and most go through signedIn(), which creates
 * the instance, subscribes to its events and runs sign-in. Answers and events arrive only when
 * runPending is called, so tests call it between an action and its checks. The checks cover
 * sign-in outcomes, score keeping per day and per player in gamecenter.json, failed reports,
 * achievement banners and the overlay views.
 */
#include <cstdlib>
#include <fstream>

#include "platform/GameCenterErrorEvent.h"
#include "platform/GameCenterEvent.h"
#include "platform/NativeOverlay.h"
#include "platform/Number.h"
#include "tests/platform/ServiceFixture.h"

namespace {

using platform::GameCenter;
using platform::GameCenterErrorEvent;
using platform::GameCenterEvent;
using platform::ServiceAnswer;
using Lines = std::vector<std::string>;

class GameCenterTest : public ServiceFixture {
protected:
    // Marks the service supported and describes the game before each test: leaderboard board
    // titled Classic, and achievements a1 to a3 titled First, Second and Third.
    GameCenterTest() {
        GameCenter::setSupported(true);
        GameCenter::describeGame({{"board", "Classic"}},
                                 {{"a1", "First"}, {"a2", "Second"}, {"a3", "Third"}});
    }

    // The service made, listened to and signed in (or not, as scripted).
    GameCenter& signedIn() {
        // create takes nullptr here, and the instance is then reached through gameCenter().
        GameCenter::create(nullptr);
        GameCenter& gc = *GameCenter::gameCenter();
        hear(gc, {GameCenterEvent::AUTH_SUCCEEDED, GameCenterErrorEvent::AUTH_FAILED,
                  GameCenterEvent::LEADERBOARD_VIEW_OPENED, GameCenterEvent::LEADERBOARD_VIEW_CLOSED,
                  GameCenterEvent::SCORE_REPORT_SUCCEEDED, GameCenterErrorEvent::SCORE_REPORT_FAILED,
                  GameCenterEvent::ACHIEVEMENT_REPORT_SUCCEEDED,
                  GameCenterErrorEvent::ACHIEVEMENT_REPORT_FAILED});
        // Error messages of failed score reports go to messages, keyed by that vector's address.
        gc.addEventListener(GameCenterErrorEvent::SCORE_REPORT_FAILED,
                            platform::EventListener::keyed(&messages, [this](GameCenterErrorEvent& e) {
                                messages.push_back(e.message());
                            }));
        gc.authenticateLocalUser(false);
        // Sign-in answers only when pending work runs, so with a Later script it is still held on
        // return.
        runPending();
        return gc;
    }

    // Messages of SCORE_REPORT_FAILED events, in the order heard.
    Lines messages;
};

TEST_F(GameCenterTest, SignInAnswersAsScriptedAfterTheCallReturns) {
    struct Case {
        const char* name;
        ServiceAnswer answer;
        Lines heardAtFirst;
        bool signedIn;
    };
    const Case cases[] = {
        {"succeeds", ServiceAnswer::succeed(), {"AUTH_SUCCEEDED"}, true},
        {"fails", ServiceAnswer::fail("No network"), {"AUTH_FAILED"}, false},
        {"answers later", ServiceAnswer::later(), {}, false},
        {"never answers", ServiceAnswer::never(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh services and an empty heard list, and sets support again.
        resetServices();
        heard.clear();
        GameCenter::setSupported(true);
        GameCenter::script().signIn = c.answer;
        GameCenter::create(nullptr);
        GameCenter& gc = *GameCenter::gameCenter();
        hear(gc, {GameCenterEvent::AUTH_SUCCEEDED, GameCenterErrorEvent::AUTH_FAILED});
        gc.authenticateLocalUser(false);
        // No event fires inside authenticateLocalUser; the answer waits for runPending.
        EXPECT_TRUE(heard.empty());
        runPending();
        EXPECT_EQ(heard, c.heardAtFirst);
        EXPECT_EQ(gc.isUserAuthenticated(), c.signedIn);
        // A held sign-in is answered when the test says so; one never answered stays so.
        gc.answerHeld(ServiceAnswer::succeed());
        runPending();
        // Only the Later case held its answer, so only that case becomes signed in here, while a
        // Never answer is not held to be answered.
        EXPECT_EQ(gc.isUserAuthenticated(), c.signedIn || c.answer.kind == ServiceAnswer::Kind::Later);
    }
}

TEST_F(GameCenterTest, WithoutTheServiceNothingIsMade) {
    GameCenter::setSupported(false);
    GameCenter::create(nullptr);
    // When the service is unsupported, create makes nothing and gameCenter() stays null.
    EXPECT_EQ(GameCenter::gameCenter(), nullptr);
}

TEST_F(GameCenterTest, ScoresAreKeptBestFirstAndTodaysAreToday) {
    GameCenter& gc = signedIn();
    for (double score : {12, 40, 7})
        gc.reportScoreForCategory(score, "board", 0);
    runPending();
    EXPECT_EQ(heard, (Lines{"AUTH_SUCCEEDED", "SCORE_REPORT_SUCCEEDED", "SCORE_REPORT_SUCCEEDED",
                            "SCORE_REPORT_SUCCEEDED"}));
    // Today's scores come back highest first.
    EXPECT_EQ(gc.scores("board", true), (std::vector<double>{40, 12, 7}));

    // The next day: yesterday's scores are no longer today's, but they are kept, in the file too.
    platform::WallClock::advance(platform::WallClock::kDay);
    gc.reportScoreForCategory(20, "board", 0);
    runPending();
    // After one day on the wall clock only the new 20 counts as today. The full list keeps all
    // four, best first, and the file holds four entries.
    EXPECT_EQ(gc.scores("board", true), (std::vector<double>{20}));
    EXPECT_EQ(gc.scores("board", false), (std::vector<double>{40, 20, 12, 7}));
    std::ifstream file(folder / "gamecenter.json");
    EXPECT_EQ(nlohmann::json::parse(file)["scores"]["board"].size(), 4u);
}

TEST_F(GameCenterTest, TheBoardShowsEachPlayerOnceWithTheirBestAndKeepsEveryScore) {
    const char* user = std::getenv("USER");
    const std::string oldUser = user ? user : "";
    // The player shown is the desktop user, so USER is set to zoe here and restored at the end.
    setenv("USER", "zoe", 1);
    // A data folder shared with another desktop user, and a score kept before players were noted.
    std::filesystem::create_directories(folder);
    const double yesterday = platform::WallClock::now() - platform::WallClock::kDay;
    auto kept = [](double score, double date, const char* player) {
        nlohmann::json entry{{"score", score}, {"date", date}};
        if (player) entry["player"] = player;
        return entry;
    };
    nlohmann::json file;
    // The pre-seeded file holds ana's 30 from yesterday, a 25 from yesterday with no player, and
    // ana's 9 from today.
    file["scores"]["board"] = nlohmann::json::array({kept(30, yesterday, "ana"), kept(25, yesterday, nullptr),
                                                     kept(9, platform::WallClock::now(), "ana")});
    std::ofstream(folder / "gamecenter.json") << file;
    GameCenter& gc = signedIn();
    for (double score : {12, 40, 7, 40})
        gc.reportScoreForCategory(score, "board", 0);
    runPending();

    // All seven scores, from the file and the four reports, including zoe's 40 twice.
    EXPECT_EQ(gc.scores("board", false), (std::vector<double>{40, 40, 30, 25, 12, 9, 7}));
    auto rows = [&](bool today) {
        Lines shown;
        for (const GameCenter::Best& best : gc.bests("board", today))
            shown.push_back(best.player + " " + platform::numberToString(best.score));
        return shown;
    };
    // bests gives one row per named player with that player's best. Zoe's two 40s give one row and
    // the unnamed 25 gives none. Today's list drops ana's 30 from yesterday and keeps her 9.
    EXPECT_EQ(rows(false), (Lines{"zoe 40", "ana 30"}));
    EXPECT_EQ(rows(true), (Lines{"zoe 40", "ana 9"}));

    gc.showLeaderboardForCategory("board", "TODAY");
    const Lines board = texts(*gc.view());
    // The board lists zoe and the 40 once each, despite two reports of 40.
    EXPECT_EQ(std::count(board.begin(), board.end(), "zoe"), 1);
    EXPECT_EQ(std::count(board.begin(), board.end(), "40"), 1);
    EXPECT_EQ(std::count(board.begin(), board.end(), "ana"), 1);
    // Every report is kept in the file as it came, with its player.
    std::ifstream saved(folder / "gamecenter.json");
    const nlohmann::json list = nlohmann::json::parse(saved)["scores"]["board"];
    EXPECT_EQ(list.size(), 7u);
    // The saved list holds all seven entries, and the first carries zoe's player name.
    EXPECT_EQ(list[0]["player"], "zoe");
    if (user)
        setenv("USER", oldUser.c_str(), 1);
    else
        unsetenv("USER");
}

TEST_F(GameCenterTest, AReportFailsAsScriptedOrBeforeTheSignIn) {
    // Sign-in is held, so the first report comes before the user is signed in and fails with the
    // not-signed-in message.
    GameCenter::script().signIn = ServiceAnswer::later();
    GameCenter& gc = signedIn();
    gc.reportScoreForCategory(5, "board", 0);
    runPending();
    GameCenter::script().scoreReport = ServiceAnswer::fail("The server is down.");
    // The scoreReport script is set before the held sign-in completes, so the second report fails
    // with the scripted message. Neither failed report is kept.
    gc.answerHeld(ServiceAnswer::succeed());
    runPending();
    gc.reportScoreForCategory(6, "board", 0);
    runPending();
    EXPECT_EQ(messages, (Lines{"The local player is not signed in.", "The server is down."}));
    EXPECT_TRUE(gc.scores("board", false).empty());
}

TEST_F(GameCenterTest, AnAchievementCompletedTheFirstTimeShowsABanner) {
    GameCenter& gc = signedIn();
    gc.showAchievementBanners(true);
    // Half way is recorded as 50 but shows no banner.
    gc.reportAchievement("a2", 50);
    runPending();
    EXPECT_EQ(gc.banner(), nullptr);
    EXPECT_DOUBLE_EQ(gc.completion("a2"), 50);

    // Reaching 100 for the first time opens a banner with the achievement's title.
    gc.reportAchievement("a2", 100);
    runPending();
    ASSERT_NE(gc.banner(), nullptr);
    EXPECT_TRUE(gc.banner()->isOpen());
    EXPECT_EQ(texts(*gc.banner()), (Lines{"Achievement earned\nSecond"}));
    // The banner goes by itself; a report of what is earned already shows none, nor sets it back.
    platform::MainLoop::instance().advance(3000);
    EXPECT_FALSE(gc.banner()->isOpen());
    gc.reportAchievement("a2", 100);
    // Both calls still count as successful reports, which makes four with the 50 and the first
    // 100.
    gc.reportAchievement("a2", 10);
    runPending();
    EXPECT_FALSE(gc.banner()->isOpen());
    EXPECT_DOUBLE_EQ(gc.completion("a2"), 100);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "ACHIEVEMENT_REPORT_SUCCEEDED"), 4);

    // Completions below 0, above 100 or NaN, and an empty achievement id, each fail, and a1 keeps
    // 0.
    for (double completion : {-1.0, 101.0, std::nan("")})
        gc.reportAchievement("a1", completion);
    gc.reportAchievement("", 100);
    runPending();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "ACHIEVEMENT_REPORT_FAILED"), 4);
    EXPECT_DOUBLE_EQ(gc.completion("a1"), 0);
}

TEST_F(GameCenterTest, AViewTakesTheInputUntilATapOrTheBackKeyClosesIt) {
    GameCenter& gc = signedIn();
    gc.reportScoreForCategory(33, "board", 0);
    gc.reportAchievement("a3", 100);
    runPending();
    int gameSaw = 0;
    // Counts mouse down, mouse up and key up events that reach the stage, to show whether the open
    // view lets any through.
    for (const char* type :
         {platform::MouseEvent::MOUSE_DOWN, platform::MouseEvent::MOUSE_UP, platform::KeyboardEvent::KEY_UP})
        stage->addEventListener(type, platform::EventListener::keyed(&gameSaw, [&gameSaw] { ++gameSaw; }));
    auto shows = [](const Lines& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };

    gc.showLeaderboardForCategory("board", "TODAY");
    ASSERT_NE(gc.view(), nullptr);
    const Lines board = texts(*gc.view());
    EXPECT_TRUE(shows(board, "Classic \u00b7 Today"));
    EXPECT_TRUE(shows(board, "33"));
    heard.clear();
    // The opened event is heard only once runPending runs after the call.
    runPending();
    EXPECT_EQ(heard, Lines{"LEADERBOARD_VIEW_OPENED"});
    // Another key leaves it open; a tap closes it; the game below sees none of it.
    releaseKey(77);
    EXPECT_TRUE(gc.view()->isOpen());
    tap(100, 100);
    EXPECT_FALSE(gc.view()->isOpen());
    EXPECT_EQ(gameSaw, 0);
    runPending();
    EXPECT_EQ(heard, (Lines{"LEADERBOARD_VIEW_OPENED", "LEADERBOARD_VIEW_CLOSED"}));

    gc.showAchievements();
    const Lines achievements = texts(*gc.view());
    // Only a3 was earned, which gives one check mark and two open circles.
    EXPECT_TRUE(shows(achievements, "1 of 3 earned"));
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), "\u2714"), 1);
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), "\u25cb"), 2);
    // A release of this key code closes the achievements view.
    releaseKey(16777238);
    EXPECT_FALSE(gc.view()->isOpen());
    // Closed, the view lets the game have its input again.
    tap(100, 100);
    // The count of two is this tap's mouse down and mouse up, so no earlier tap or key release
    // reached the stage.
    EXPECT_EQ(gameSaw, 2);
}

} // namespace
