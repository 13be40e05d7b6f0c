/*
 * Tests how the shell uses its platform services: GameCenter leaderboards and achievements, the
 * share sheet, the installed-app check and the rating prompt. It reads the calls that the
 * simulated services record in ServiceCalls and the lines the shell logs. The Services fixture
 * adds started, which sets GameCenter support, builds a 640 × 960 shell and runs pending tasks so
 * that R::game exists. Tests that loop over cases dispose the previous shell and reset the
 * services before each new start. Failures and sign-in results are scripted before the start, and
 * the scripted answers arrive only when the main loop runs.
 */
#include <fstream>

#include "game/Game.h"
#include "platform/BitmapData.h"
#include "platform/GameCenterErrorEvent.h"
#include "platform/GameCenterEvent.h"
#include "platform/NativeOverlay.h"
#include "scene/Stage.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "tests/shell/StartUpFixture.h"
#include "tests/support/GameModes.h"

namespace {

using platform::GameCenter;
using platform::ServiceAnswer;
using platform::ServiceCalls;
using Lines = std::vector<std::string>;

// The shell of a 640 × 960 phone with its game built, the leaderboard service supported.
class Services : public StartUp {
protected:
    zolvane::Game& started(bool gameCenter = true) {
        // Support is set before make, because the shell's set-up reads it at start.
        GameCenter::setSupported(gameCenter);
        make(640, 960);
        platform::MainLoop::instance().runPending();
        return *zolvane::R::game;
    }

    // What the shell asked of the leaderboard service, without the set-up.
    static Lines reports() {
        Lines result;
        // Keeps the report and show calls by prefix, but leaves out showAchievementBanners, which
        // the set-up issues itself. create, authenticateLocalUser and areBannersAvailable drop out
        // as well.
        for (const std::string& call : ServiceCalls::startingWith("GameCenter."))
            if (call.rfind("GameCenter.report", 0) == 0 ||
                (call.rfind("GameCenter.show", 0) == 0 &&
                 call.rfind("GameCenter.showAchievementBanners", 0) != 0))
                result.push_back(call);
        return result;
    }
};

TEST_F(Services, TheSetUpSignsInAndAsksForBannersTwiceWhenTheyAreAvailable) {
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        // Each pass starts from a fresh shell and a fresh set of services, so the call lists do
        // not mix.
        if (shell) shell->dispose();
        resetServices();
        GameCenter::setSupported(true);
        GameCenter::script().bannersAvailable = available;
        make(640, 960);
        Lines expected{"GameCenter.create", "GameCenter.authenticateLocalUser false",
                       "GameCenter.showAchievementBanners true", "GameCenter.areBannersAvailable"};
        // When banners turn out to be available, the set-up asks for them a second time after the
        // query.
        if (available) expected.push_back("GameCenter.showAchievementBanners true");
        EXPECT_EQ(ServiceCalls::startingWith("GameCenter."), expected);
        platform::MainLoop::instance().runPending();
        // The sign-in is answered only when pending tasks run.
        EXPECT_TRUE(logged("game center logged in."));
    }
}

TEST_F(Services, ScoresGoToTheBoardOfThePlayMode) {
    zolvane::Game& game = started();
    struct Case {
        zolvane::PlayMode playmode;
        Lines reported;
    };
    const Case cases[] = {
        {zolvane::PlayMode::Classic, {"GameCenter.reportScoreForCategory 42 leaderboard_zolvane 0"}},
        {zolvane::PlayMode::Dark, {"GameCenter.reportScoreForCategory 42 leaderboard_zolvane_dark 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(code(c.playmode));
        // Each play mode reports to its own board. Clearing the calls and the log first leaves
        // only that one report and its single log line.
        game.startRun(c.playmode);
        ServiceCalls::clear();
        log.clear();
        shell->sendScores(42);
        EXPECT_EQ(reports(), c.reported);
        EXPECT_EQ(log.lines(), Lines{"send scores: 42"});
    }
    // The service answers only in runPending: success is logged, and the dark board holds the 42.
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(logged("score submitted!"));
    EXPECT_EQ(GameCenter::gameCenter()->scores("leaderboard_zolvane_dark", true), std::vector<double>{42});
}

TEST_F(Services, AnAchievementKeyIsReportedByItsIdAndAnUnknownKeyNotAtAll) {
    started();
    shell->sendAchievement("share");
    shell->sendAchievement("unheard of");
    // "share" is reported as achievement_08 at 100. The unknown key is logged twice and not
    // reported at all.
    EXPECT_EQ(reports(), Lines{"GameCenter.reportAchievement achievement_08 100"});
    EXPECT_TRUE(logged("send achievement: share"));
    EXPECT_TRUE(logged("send achievement: unheard of"));
    EXPECT_TRUE(logged("no achievement for unheard of"));
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(logged("achievement reported! achievement_08"));
    // The shell's achievement table has nine entries.
    EXPECT_EQ(zolvane::MainIOS::achievements().size(), 9u);
}

TEST_F(Services, AFailedReportIsOnlyLogged) {
    GameCenter::script().scoreReport = ServiceAnswer::fail("The server is down.");
    GameCenter::script().achievementReport = ServiceAnswer::fail("The server is down.");
    started();
    shell->sendScores(3);
    shell->sendAchievement("persist");
    // Both failures surface only when the loop runs, as log lines.
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(logged("an error occurred reporting score: The server is down."));
    EXPECT_TRUE(logged("error reporting achievement: achievement_09"));
}

TEST_F(Services, TheViewsOpenForASignedInPlayerAndOtherwiseTheSignInIsAskedFor) {
    struct Case {
        const char* name;
        ServiceAnswer signIn;
        zolvane::PlayMode playmode;
        // The shell method under test, called through a member pointer.
        void (zolvane::MainIOS::*show)();
        Lines asked;
        const char* line;
    };
    const Case cases[] = {
        {"leaderboard, classic",
         ServiceAnswer::succeed(),
         zolvane::PlayMode::Classic,
         &zolvane::MainIOS::showLeaderboard,
         {"GameCenter.showLeaderboardForCategory leaderboard_zolvane TODAY"},
         "Show leaderboard"},
        {"leaderboard, dark",
         ServiceAnswer::succeed(),
         zolvane::PlayMode::Dark,
         &zolvane::MainIOS::showLeaderboard,
         {"GameCenter.showLeaderboardForCategory leaderboard_zolvane_dark TODAY"},
         "Show leaderboard"},
        {"achievements",
         ServiceAnswer::succeed(),
         zolvane::PlayMode::Classic,
         &zolvane::MainIOS::showAchievements,
         {"GameCenter.showAchievements"},
         "Show achievements"},
        {"leaderboard before the sign-in",
         ServiceAnswer::later(),
         zolvane::PlayMode::Classic,
         &zolvane::MainIOS::showLeaderboard,
         {"GameCenter.showDeferredAuthUI"},
         "tryin to login to gamecenter"},
        {"achievements after a failed sign-in",
         ServiceAnswer::fail("No network"),
         zolvane::PlayMode::Classic,
         &zolvane::MainIOS::showAchievements,
         {"GameCenter.showDeferredAuthUI"},
         "tryin to login to gamecenter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (shell) shell->dispose();
        resetServices();
        GameCenter::script().signIn = c.signIn;
        zolvane::Game& game = started();
        game.startRun(c.playmode);
        ServiceCalls::clear();
        log.clear();
        (shell.get()->*c.show)();
        EXPECT_EQ(reports(), c.asked);
        EXPECT_EQ(log.lines(), Lines{c.line});
        GameCenter* gc = GameCenter::gameCenter();
        // The service's view is open only when the sign-in succeeded. A late or failed sign-in
        // asks for the deferred sign-in screen instead.
        EXPECT_EQ(gc->view() && gc->view()->isOpen(), c.signIn.kind == ServiceAnswer::Kind::Succeed);
    }
}

TEST_F(Services, WithoutTheServiceEveryUseIsSkippedAndARunStillEndsSaved) {
    zolvane::Game& game = started(false);
    EXPECT_TRUE(logged("Gamecenter not supported, non IOS"));
    log.clear();
    shell->sendScores(5);
    shell->sendAchievement("share");
    shell->showLeaderboard();
    shell->showAchievements();
    // The send methods still log their input, while the two show methods log nothing.
    EXPECT_EQ(log.lines(), (Lines{"send scores: 5", "send achievement: share"}));

    // A whole run to its end: the record is saved and the score goes nowhere.
    game.mainmenu->startClassic();
    game.setScores(17);
    game.lose();
    // Ten frames let the end of the run write the record.
    platform::MainLoop::instance().runFrames(10);
    std::ifstream file(folder / "data.json");
    const nlohmann::json saved = nlohmann::json::parse(file);
    EXPECT_EQ(saved["stats"]["plays"], 1);
    EXPECT_EQ(saved["stats"]["best"], 17);
    EXPECT_TRUE(logged("send scores: 17"));
    // The run's score is logged, but no GameCenter call is recorded at all.
    EXPECT_TRUE(ServiceCalls::startingWith("GameCenter.").empty());
}

TEST_F(Services, AShareCarriesTheStagesPictureTheStoreLinkAndTheScore) {
    zolvane::Game& game = started();
    game.setScores(42);
    shell->saveScreenshot("Twitter");
    const platform::SocialUI& sheet = *shell->social();
    EXPECT_EQ(sheet.serviceType(), "Twitter");
    EXPECT_EQ(sheet.url(), "https://apps.example/ios/zolvane");
    EXPECT_EQ(sheet.message(), "OMG! I got 42 points in Zolvane #zolvane");
    ASSERT_NE(sheet.image(), nullptr);
    EXPECT_EQ(sheet.image()->width(), 640);
    EXPECT_EQ(sheet.image()->height(), 960);
    // The sheet's image must equal, pixel for pixel, a render of the stage with the second
    // argument true.
    const auto stage = shell->engine()->stage()->drawToBitmapData(nullptr, true);
    ASSERT_EQ(stage->width(), 640);
    EXPECT_TRUE(std::equal(stage->data(), stage->data() + 640 * 960, sheet.image()->data()));
    EXPECT_EQ(ServiceCalls::all().back(), "SocialUI.launch");

    // A new sheet for every share.
    game.fbShare();
    EXPECT_EQ(shell->social()->serviceType(), "Facebook");
    EXPECT_EQ(reports().back(), "GameCenter.reportAchievement achievement_08 100");
}

TEST_F(Services, TheInstalledAppCheckIsAskedAboutTheSchemeAndNothingElse) {
    started();
    platform::CanOpenUrl::setInstalledSchemes({"quelm"});
    EXPECT_TRUE(shell->hasApp("quelm"));
    EXPECT_FALSE(shell->hasApp("other"));
    // hasApp asks about the scheme followed by "://", and nothing else is queried.
    EXPECT_EQ(ServiceCalls::startingWith("CanOpenUrl."),
              (Lines{"CanOpenUrl.canOpen quelm://", "CanOpenUrl.canOpen other://"}));
}

TEST_F(Services, TheRatingPromptIsSetUpWithItsThresholdsAndAsksOnTheSecondLaunchAfterSixRuns) {
    platform::RateBox::setSupported(true);
    zolvane::Game& game = started();
    EXPECT_EQ(
        ServiceCalls::startingWith("RateBox."),
        (Lines{"RateBox.create 000000000      2 6 0 1", "RateBox.setAutoPrompt false", "RateBox.onLaunch"}));
    platform::RateBox& prompt = *shell->ratebox();
    // Six runs in a row never open the dialog, because the launch count is still 1.
    for (int run = 0; run < 6; ++run) {
        game.mainmenu->startClassic();
        EXPECT_FALSE(game.rateBox->visible());
    }
    // The application comes back: a second launch, and the dialog asks.
    platform::NativeApplication::lookup()->activate();
    EXPECT_EQ(prompt.launches(), 2);
    EXPECT_TRUE(game.rateBox->visible());
    // Going to the ratings opens the store link and clears the rating conditions.
    prompt.gotoRatingsNow();
    EXPECT_EQ(platform::Navigation::requested(), Lines{"https://apps.example/ios/zolvane"});
    EXPECT_FALSE(prompt.areRatingConditionsMet());
}

} // namespace
