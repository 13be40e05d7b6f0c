#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/EventDispatcher.h"
#include "platform/PendingAnswers.h"

namespace platform {

class NativeOverlay;
class SharedObject;
class Stage;

// The leaderboard and achievement service, as a local one: the player is the desktop's user,
// and the scores and achievements are kept in the shared object "gamecenter" of the data
// directory. Its views (a leaderboard with each player's best score of today, the achievements
// with the earned ones marked) are native views over the game (NativeViews), closed by a tap or the
// back key; an achievement completed for the first time shows a short banner.
//
// Every result arrives as an event after the call has returned (GameCenterEvent,
// GameCenterErrorEvent). Tests script the answers (`script`) and read the calls
// (ServiceCalls). Where the service is not supported (the default), nothing is created and
// `gameCenter()` is null.
class GameCenter : public EventDispatcher {
public:
    struct Script {
        ServiceAnswer signIn;
        ServiceAnswer scoreReport;
        ServiceAnswer achievementReport;
        bool bannersAvailable = true;
    };
    // A leaderboard or an achievement the service knows for the game, with its title.
    struct Entry {
        std::string id;
        std::string title;
    };

    static bool isSupported() noexcept;
    static void setSupported(bool value) noexcept;
    // Makes the one instance (once) where the service is supported. Its views go on the stage
    // of NativeViews whatever `stage` is.
    static void create(Stage* stage);
    static GameCenter* gameCenter() noexcept;
    // How the service answers from now on; the default succeeds.
    static Script& script() noexcept;
    // What the service knows of the game, in the order its views list them. A score or an
    // achievement of another id is kept and shown all the same.
    static void describeGame(std::vector<Entry> leaderboards, std::vector<Entry> achievements);
    // Tests: no instance, not supported, the default script and no description.
    static void reset();

    GameCenter();
    ~GameCenter() override;

    void authenticateLocalUser(bool useDeferredAuth);
    void showAchievementBanners(bool showBanners);
    bool areBannersAvailable() const;
    bool isUserAuthenticated() const;
    void showAchievements();
    // Time scopes: "TODAY" shows today's scores, any other all of them.
    void showLeaderboardForCategory(const std::string& category, const std::string& timeScope);
    // Signs the player in again when not signed in.
    void showDeferredAuthUI();
    void reportScoreForCategory(double score, const std::string& category, int context);
    // `completion` in per cent, 0 to 100.
    void reportAchievement(const std::string& achievementId, double completion);

    // Answers the requests that wait on a "later" answer (sign-ins, then reports, in order).
    void answerHeld(const ServiceAnswer& how);
    // The view or banner shown now, if any.
    NativeOverlay* view() const noexcept { return mView.get(); }
    NativeOverlay* banner() const noexcept { return mBanner.get(); }

    // What the service keeps: every score reported to a board (best first) and an achievement's
    // completion in per cent (0 when never reported).
    std::vector<double> scores(const std::string& category, bool todayOnly);
    double completion(const std::string& achievementId);

    // A player's best score on a board.
    struct Best {
        std::string player;
        double score = 0;
    };
    // What the board shows: each player once, with their best, best first (of equal bests, the
    // one reached first). Scores kept before their players were noted are the local player's.
    std::vector<Best> bests(const std::string& category, bool todayOnly);

private:
    void signIn();
    void showView(Ref<NativeOverlay> view);
    void post(Ref<Event> event);
    nlohmann::json& record();
    // The kept scores of a board, best first, repaired where the file was damaged.
    nlohmann::json& board(const std::string& category);
    void save();

    bool mAuthenticated = false;
    bool mBannersShown = false;
    std::string mPlayer;
    PendingAnswers mSignIns;
    PendingAnswers mReports;
    Ref<SharedObject> mStore;
    Ref<NativeOverlay> mView;
    Ref<NativeOverlay> mBanner;
};

} // namespace platform
