/*
 * Implements the leaderboard and achievement service locally: process-wide state (the support
 * flag, the single instance, the scripted answers and the game's description) lives in one
 * GameCenterState, and the player's scores and achievement progress live in the JSON data of the
 * shared object "gamecenter". Each request hands a scripted ServiceAnswer and a success and a
 * failure callback to a PendingAnswers queue (mSignIns or mReports). A success callback edits the
 * record, flushes it through save() and delivers an event. The views come from GameCenterViews and
 * go through showView, which posts their open and close events on the main loop.
 */
#include "platform/GameCenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/GameCenterErrorEvent.h"
#include "platform/GameCenterEvent.h"
#include "platform/GameCenterViews.h"
#include "platform/MainLoop.h"
#include "platform/NativeOverlay.h"
#include "platform/ServiceCalls.h"
#include "platform/SharedObject.h"
#include "platform/WallClock.h"

namespace platform {

using nlohmann::json;

namespace {

// Scores kept per board; the lowest go first.
constexpr size_t kScoresKept = 200;
// How long the completion banner and the sign-in note stay.
constexpr double kBannerTime = 2500;

// All static data of the service in one value, so reset() can return every piece to its default
// with a single assignment.
struct GameCenterState {
    bool supported = false;
    Ref<GameCenter> instance;
    GameCenter::Script script;
    std::vector<GameCenter::Entry> leaderboards;
    std::vector<GameCenter::Entry> achievements;
};

// A function-local static is built on first use, so calls made during static initialisation of
// other files still find it constructed.
GameCenterState& gameCenterState() {
    static GameCenterState sState;
    return sState;
}

// The desktop's user, as the local player.
std::string localPlayer() {
    // getenv may give null or an empty string; both fall back to "Player", and a name longer than
    // 32 bytes is cut to its first 32.
    const char* user = std::getenv("USER");
    std::string name = user && *user ? user : "Player";
    if (name.size() > 32) name.resize(32);
    return name;
}

// A linear search over the described entries; an id the game never described is labelled by the id
// itself, so undescribed boards and achievements still get a title.
std::string titleOf(const std::vector<GameCenter::Entry>& entries, const std::string& id) {
    for (const GameCenter::Entry& entry : entries)
        if (entry.id == id) return entry.title;
    return id;
}

// Anything but a JSON number becomes NaN, so callers can test for a missing or damaged value with
// isnan; the string "12", for example, gives NaN.
double numberIn(const json& value) {
    return value.is_number() ? value.get<double>() : std::nan("");
}

// The score of a kept entry (NaN when it has none).
double scoreOf(const json& entry) {
    // value("score", json()) yields null when the key is absent, which numberIn then turns into
    // NaN.
    return entry.is_object() ? numberIn(entry.value("score", json())) : std::nan("");
}

} // namespace

bool GameCenter::isSupported() noexcept {
    return gameCenterState().supported;
}
void GameCenter::setSupported(bool value) noexcept {
    gameCenterState().supported = value;
}

// The call is recorded even where the service is unsupported; a second call keeps the existing
// instance.
void GameCenter::create(Stage*) {
    ServiceCalls::record("GameCenter.create");
    if (gameCenterState().supported && !gameCenterState().instance)
        gameCenterState().instance = make<GameCenter>();
}

GameCenter* GameCenter::gameCenter() noexcept {
    return gameCenterState().instance.get();
}
GameCenter::Script& GameCenter::script() noexcept {
    return gameCenterState().script;
}

void GameCenter::describeGame(std::vector<Entry> leaderboards, std::vector<Entry> achievements) {
    gameCenterState().leaderboards = std::move(leaderboards);
    gameCenterState().achievements = std::move(achievements);
}

// The open view and banner are closed while the instance still exists; only then does assigning a
// fresh state drop the instance and the scripted answers.
void GameCenter::reset() {
    if (gameCenterState().instance) {
        if (gameCenterState().instance->mView) gameCenterState().instance->mView->close();
        if (gameCenterState().instance->mBanner) gameCenterState().instance->mBanner->close();
    }
    gameCenterState() = GameCenterState();
}

GameCenter::GameCenter() : mPlayer(localPlayer()) {}

GameCenter::~GameCenter() = default;

// The shared object is fetched on first use; the two top-level keys are checked on every call, so
// later code can always index into both as objects.
json& GameCenter::record() {
    if (!mStore) mStore = SharedObject::getLocal("gamecenter");
    json& data = mStore->data();
    // A damaged or foreign file: what cannot be read starts again empty.
    if (!data["scores"].is_object()) data["scores"] = json::object();
    if (!data["achievements"].is_object()) data["achievements"] = json::object();
    return data;
}

// Only flushes when record() has already fetched the store; before that there is nothing to write.
void GameCenter::save() {
    if (mStore) mStore->flush();
}

// The lambda holds a strong reference, so the instance lives until the event is delivered even if
// reset() drops it meanwhile; delivering from the main loop makes events arrive after the calling
// method has returned.
void GameCenter::post(Ref<Event> event) {
    Ref<GameCenter> self(this);
    MainLoop::instance().post([self, event] { self->deliverEvent(event); });
}

void GameCenter::authenticateLocalUser(bool useDeferredAuth) {
    ServiceCalls::record("GameCenter.authenticateLocalUser", useDeferredAuth);
    // With deferred authentication nothing happens until showDeferredAuthUI is called.
    if (!useDeferredAuth) signIn();
}

void GameCenter::signIn() {
    mSignIns.answer(
        gameCenterState().script.signIn, this,
        [](GameCenter& self) {
            // Only the first successful sign-in shows the note; later successes still deliver
            // AUTH_SUCCEEDED, but no note.
            const bool first = !self.mAuthenticated;
            self.mAuthenticated = true;
            self.deliverEvent(make<GameCenterEvent>(GameCenterEvent::AUTH_SUCCEEDED));
            if (first) NativeOverlay::note("Game Center\nSigned in as " + self.mPlayer, kBannerTime);
        },
        [](GameCenter& self, const std::string& message) {
            self.deliverEvent(make<GameCenterErrorEvent>(GameCenterErrorEvent::AUTH_FAILED, message));
        });
}

void GameCenter::showAchievementBanners(bool showBanners) {
    ServiceCalls::record("GameCenter.showAchievementBanners", showBanners);
    mBannersShown = showBanners;
}

bool GameCenter::isUserAuthenticated() const {
    ServiceCalls::record("GameCenter.isUserAuthenticated");
    return mAuthenticated;
}

bool GameCenter::areBannersAvailable() const {
    ServiceCalls::record("GameCenter.areBannersAvailable");
    return gameCenterState().script.bannersAvailable;
}

void GameCenter::showDeferredAuthUI() {
    ServiceCalls::record("GameCenter.showDeferredAuthUI");
    if (!mAuthenticated) signIn();
}

// Only one view at a time: the old one is closed before the new one is kept. The close handler
// holds a weak reference, so the open view does not keep the service alive.
void GameCenter::showView(Ref<NativeOverlay> view) {
    if (mView) mView->close();
    mView = view;
    Weak<GameCenter> weak(this);
    view->onClosed = [weak] {
        if (Ref<GameCenter> self = weak.lock())
            self->post(make<GameCenterEvent>(GameCenterEvent::LEADERBOARD_VIEW_CLOSED));
    };
    if (!view->open()) {
        // No screen to show it on: the view opens and closes at once.
        mView = nullptr;
        // With the handler cleared, a later close of this view posts nothing, and the pair of
        // events posted here stays OPENED then CLOSED.
        view->onClosed = nullptr;
        post(make<GameCenterEvent>(GameCenterEvent::LEADERBOARD_VIEW_OPENED));
        post(make<GameCenterEvent>(GameCenterEvent::LEADERBOARD_VIEW_CLOSED));
        return;
    }
    post(make<GameCenterEvent>(GameCenterEvent::LEADERBOARD_VIEW_OPENED));
}

void GameCenter::showLeaderboardForCategory(const std::string& category, const std::string& timeScope) {
    ServiceCalls::record("GameCenter.showLeaderboardForCategory", category, timeScope);
    // Only the exact string "TODAY" selects today; any other scope, including "today" in lower
    // case, shows all time.
    const bool today = timeScope == "TODAY";
    std::vector<GameCenterViews::Score> rows;
    for (const Best& best : bests(category, today))
        rows.push_back({best.player, best.score});
    showView(GameCenterViews::leaderboard(titleOf(gameCenterState().leaderboards, category),
                                          today ? "Today" : "All time", rows));
}

void GameCenter::showAchievements() {
    ServiceCalls::record("GameCenter.showAchievements");
    std::vector<GameCenterViews::Achievement> rows;
    for (const Entry& entry : gameCenterState().achievements)
        rows.push_back({entry.title, completion(entry.id)});
    // Achievements recorded under ids the game never described are listed after the described
    // ones, titled by their id; a non-number completion becomes NaN.
    for (const auto& item : record()["achievements"].items()) {
        const std::string& id = item.key();
        const auto& known = gameCenterState().achievements;
        if (std::none_of(known.begin(), known.end(), [&](const Entry& e) { return e.id == id; }))
            rows.push_back({id, numberIn(item.value())});
    }
    showView(GameCenterViews::achievements(rows));
}

void GameCenter::reportScoreForCategory(double score, const std::string& category, int context) {
    ServiceCalls::record("GameCenter.reportScoreForCategory", score, category, context);
    auto failure = [](GameCenter& self, const std::string& message) {
        self.deliverEvent(make<GameCenterErrorEvent>(GameCenterErrorEvent::SCORE_REPORT_FAILED, message));
    };
    // A NaN or infinite score, or an empty category, replaces the scripted answer with a failing
    // one, so the failure callback gets this message instead.
    const bool valid = std::isfinite(score) && !category.empty();
    mReports.answer(
        valid ? gameCenterState().script.scoreReport
              : ServiceAnswer::fail("The score or its leaderboard is not valid."),
        this,
        [score, category, failure](GameCenter& self) {
            // Sign-in is checked when the answer arrives, not when the report is made.
            if (!self.mAuthenticated) return failure(self, "The local player is not signed in.");
            json& list = self.board(category);
            list.push_back({{"score", score}, {"date", WallClock::now()}, {"player", self.mPlayer}});
            // Best first; of equal scores the earlier one first.
            std::stable_sort(list.begin(), list.end(),
                             [](const json& a, const json& b) { return scoreOf(a) > scoreOf(b); });
            // Only the 200 highest stay; a new score below all 200 kept ones is dropped right
            // after it is added, yet the report still succeeds.
            if (list.size() > kScoresKept) list.erase(list.begin() + kScoresKept, list.end());
            self.save();
            self.deliverEvent(make<GameCenterEvent>(GameCenterEvent::SCORE_REPORT_SUCCEEDED));
        },
        failure);
}

void GameCenter::reportAchievement(const std::string& achievementId, double completion) {
    ServiceCalls::record("GameCenter.reportAchievement", achievementId, completion);
    auto failure = [achievementId](GameCenter& self, const std::string& message) {
        self.deliverEvent(make<GameCenterErrorEvent>(GameCenterErrorEvent::ACHIEVEMENT_REPORT_FAILED, message,
                                                     achievementId));
    };
    // A NaN completion fails both comparisons and is therefore not valid.
    const bool valid = !achievementId.empty() && completion >= 0 && completion <= 100;
    mReports.answer(
        valid ? gameCenterState().script.achievementReport
              : ServiceAnswer::fail("The achievement or its completion is not valid."),
        this,
        [achievementId, completion, failure](GameCenter& self) {
            if (!self.mAuthenticated) return failure(self, "The local player is not signed in.");
            // The old value is read before the write, so the banner check below can tell a first
            // completion from a repeated one.
            const double before = self.completion(achievementId);
            // Progress never goes back.
            if (completion > before) {
                self.record()["achievements"][achievementId] = completion;
                self.save();
            }
            self.deliverEvent(
                make<GameCenterEvent>(GameCenterEvent::ACHIEVEMENT_REPORT_SUCCEEDED, achievementId));
            // The banner shows only when a report crosses 100: 60 then 100 shows it, 100 then 100
            // does not, because before is already 100. A banner still showing is closed and
            // replaced.
            if (completion >= 100 && before < 100 && self.mBannersShown) {
                if (self.mBanner) self.mBanner->close();
                self.mBanner = NativeOverlay::note("Achievement earned\n" +
                                                       titleOf(gameCenterState().achievements, achievementId),
                                                   kBannerTime);
            }
        },
        failure);
}

void GameCenter::answerHeld(const ServiceAnswer& how) {
    // Held sign-ins are released before held reports.
    mSignIns.release(how);
    mReports.release(how);
}

// Repairs the board in the record: a non-array becomes an empty array, and entries that are not
// objects or lack a numeric score are removed. The repair is not flushed until the next save().
json& GameCenter::board(const std::string& category) {
    json& list = record()["scores"][category];
    if (!list.is_array()) list = json::array();
    // Entries of a damaged file without a score are dropped.
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [](const json& entry) { return !entry.is_object() || std::isnan(scoreOf(entry)); }),
        list.end());
    return list;
}

// Keeps the board's order, so the scores come best first; with todayOnly, an entry counts only
// when its stored date falls on the same local day as now.
std::vector<double> GameCenter::scores(const std::string& category, bool todayOnly) {
    std::vector<double> result;
    const int today = WallClock::localDay(WallClock::now());
    for (const json& entry : board(category)) {
        if (todayOnly && WallClock::localDay(numberIn(entry.value("date", json()))) != today) continue;
        result.push_back(scoreOf(entry));
    }
    return result;
}

std::vector<GameCenter::Best> GameCenter::bests(const std::string& category, bool todayOnly) {
    std::vector<Best> result;
    const int today = WallClock::localDay(WallClock::now());
    // The board is kept best first, so a player's first entry is their best.
    for (const json& entry : board(category)) {
        if (todayOnly && WallClock::localDay(numberIn(entry.value("date", json()))) != today) continue;
        const json player = entry.value("player", json());
        // A missing, non-string or empty player name is taken as the local player, so older
        // entries without a player merge with the local player's.
        const std::string name =
            player.is_string() && !player.get<std::string>().empty() ? player.get<std::string>() : mPlayer;
        // The board is sorted best first, so the first entry per name is that player's best and
        // later ones are skipped.
        if (std::none_of(result.begin(), result.end(), [&](const Best& best) { return best.player == name; }))
            result.push_back({name, scoreOf(entry)});
    }
    return result;
}

double GameCenter::completion(const std::string& achievementId) {
    const double percent = numberIn(record()["achievements"].value(achievementId, json()));
    // A missing or non-number completion counts as 0.
    return std::isnan(percent) ? 0.0 : percent;
}

} // namespace platform
