/*
 * The game root: on reaching the stage it loads the saved stats, builds the world and the layers,
 * and listens for frames and keys. It also fetches the server settings. The mode moves from Menu
 * or GameOver to Playing through reset, from Playing to Losing through lose, and to GameOver once
 * the duet's shrink tween calls endLoss. Touches on the world step the pair while playing; after
 * the end, each touch shows one pending unlock, and the touch after the last one restarts. The
 * stats JSON lives in mOwnStats until storeStats moves it into the shared record, after which
 * stats() refers into the record.
 */
#include "game/Game.h"

#include <algorithm>
#include <cmath>

#include "game/Analytics.h"
#include "game/Config.h"
#include "game/CrossPromo.h"
#include "game/DigitPanel.h"
#include "game/Duet.h"
#include "game/GameJuggler.h"
#include "game/GameLog.h"
#include "game/JsonFetch.h"
#include "game/R.h"
#include "game/Shell.h"
#include "game/StatsRecord.h"
#include "game/World.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/Number.h"
#include "platform/RateBox.h"
#include "platform/SharedObject.h"
#include "platform/Sound.h"
#include "platform/SoundMixer.h"
#include "platform/SoundTransform.h"
#include "render/Engine.h"
#include "render/TextField.h"
#include "scene/EnterFrameEvent.h"
#include "scene/KeyboardEvent.h"
#include "scene/Stage.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/Strings.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"

namespace zolvane {

using nlohmann::json;
using platform::make;

namespace {

// The volume the game plays at: a little above the sounds' own level.
constexpr double kVolume = 1.1;
// What the volume keys add or take.
constexpr double kVolumeStep = 0.1;

// Plays between two interstitials that a settings document may ask for.
constexpr double kMaxBannerFreq = 1000;

// Key codes of the key table.
constexpr std::uint32_t kKeyC = 67;
constexpr std::uint32_t kKeyM = 77;
constexpr std::uint32_t kKeyR = 82;
constexpr std::uint32_t kKeySpace = 32;
constexpr std::uint32_t kKeypadPlus = 107;
constexpr std::uint32_t kKeypadMinus = 109;
constexpr std::uint32_t kBackKey = 16777238;

double number(const json& stats, const char* field) {
    return StatsRecord::number(stats, field);
}

// Sends nothing when the shell has no analytics object.
void designEvent(const std::string& eventId, double value) {
    if (Analytics* analytics = R::main->analytics()) analytics->newDesignEvent(eventId, value, "");
}

} // namespace

// Stats start from the defaults until onAdded finds a stored record; the root registers itself as
// R::game and creates the shared juggler before R::init and the atlas loading run.
Game::Game() : mOwnStats(StatsRecord::defaults()) {
    addEventListener(engine::Event::ADDED_TO_STAGE, engine::Listener::bind<&Game::onAdded>(this));
    R::game = this;
    R::juggler = make<GameJuggler>();
    R::init();
    R::loadAtlases(R::atlasSet(R::main->engine()->contentScaleFactor()));
}

// Clears the global only while it still names this root.
Game::~Game() {
    if (R::game == this) R::game = nullptr;
}

// The key listener is removed from the stage it was added to, kept in mKeyStage, since the root
// may no longer be on any stage here.
void Game::dispose() {
    if (mKeyStage) {
        mKeyStage->removeEventListener(engine::KeyboardEvent::KEY_UP,
                                       engine::Listener::bind<&Game::onKeyUp>(this));
        mKeyStage = nullptr;
    }
    engine::Sprite::dispose();
}

platform::SharedObject& Game::record() {
    // The shared object is opened on first use and kept for every later read and flush.
    if (!mRecord) mRecord = platform::SharedObject::getLocal("data");
    return *mRecord;
}

void Game::setScores(int value) {
    mScores = value;
    // Before the toolbar exists only the number changes.
    if (toolbar) toolbar->scores->setText(std::to_string(value));
}

void Game::onAdded() {
    // The root reaches the stage once; being added again builds nothing twice.
    if (world) return;

    json& data = record().data();
    auto stored = data.find("stats");
    // A falsy stored value keeps the defaults; a truthy non-object is logged and ignored.
    if (stored != data.end() && StatsRecord::truthy(*stored)) {
        if (stored->is_object()) {
            mOwnStats = *stored;
        } else {
            log("saved stats: not a record:", stored->dump(), "- starting from the defaults");
        }
    }
    initStats();
    // The launch count is raised after completing the fields, then storeStats moves the stats into
    // the record and flushes.
    StatsRecord::setNumber(stats()["launches"], number(stats(), "launches") + 1);
    storeStats();
    // A saved mute is reapplied and remembered, which also writes it back.
    if (StatsRecord::truthy(data.value("muted", json()))) mute(true, true);

    world = make<World>();
    toolbar = make<Toolbar>();
    tutorial = make<TutorLayer>();
    rateBox = make<RateLayer>();
    authorsLayer = make<AuthorsLayer>();
    mainmenu = make<MenuLayer>();

    world->init();
    world->playAmbientSound();
    toolbar->hideMenu();
    toolbar->bestScores->setText(substitute(Strings::str("best"), number(stats(), "best")));

    // Children are drawn in the order added: the world lowest, the authors layer on top.
    addChild(world);
    addChild(toolbar);
    addChild(mainmenu);
    addChild(tutorial);
    addChild(rateBox);
    addChild(authorsLayer);
    mainmenu->show();

    addEventListener(engine::Event::ENTER_FRAME, engine::Listener::bind<&Game::update>(this));
    mKeyStage = stage();
    mKeyStage->addEventListener(engine::KeyboardEvent::KEY_UP, engine::Listener::bind<&Game::onKeyUp>(this));
    setVolume(muted ? 0 : kVolume);
    getServerData();
}

void Game::initStats() {
    StatsRecord::complete(stats());
}

// A null panel is ignored; a real one is added above every layer before it starts loading.
void Game::showCrosspromo(platform::Ref<CrossPromo> panel) {
    if (!panel) return;
    addChild(panel);
    panel->load();
}

platform::Ref<platform::SoundChannel> Game::playSound(platform::Sound* s, int loops) {
    if (!s) return nullptr;
    // The game counts plays; the mixer counts repeats after the first.
    return s->play(0, std::max(loops, 1) - 1);
}

void Game::mute(bool val, bool remember) {
    // With remember false only the volume changes: the stored flag and both buttons keep the old
    // state, so a temporary silence leaves the saved setting alone.
    if (remember) muted = val;
    record().data()["muted"] = muted;
    record().flush();
    setVolume(val ? 0 : kVolume);
    // Both sound buttons show the flag, whichever switch changed it.
    if (toolbar) toolbar->showSoundState();
    if (mainmenu) mainmenu->showSoundState();
}

void Game::setVolume(double volume) {
    platform::SoundMixer::setSoundTransform(platform::SoundTransform(volume, 0));
}

void Game::enterMenu() {
    mMode = GameMode::Menu;
}

void Game::startRun(PlayMode playmode) {
    mPlaymode = playmode;
    reset();
}

void Game::endLoss() {
    // Only the Losing mode moves on; the call comes when the duet's shrink ends.
    if (mMode == GameMode::Losing) mMode = GameMode::GameOver;
}

GameMode Game::openCover(const platform::Object& cover) {
    // A cover is listed once however often it opens; the caller gets the mode it found.
    if (std::find(mCovers.begin(), mCovers.end(), &cover) == mCovers.end()) mCovers.push_back(&cover);
    return mMode;
}

bool Game::closeCover(const platform::Object& cover) {
    const auto open = std::find(mCovers.begin(), mCovers.end(), &cover);
    // Closing a cover that is not open reports false and changes nothing.
    if (open == mCovers.end()) return false;
    mCovers.erase(open);
    return true;
}

void Game::reset() {
    world->reset();
    setScores(0);
    mMode = GameMode::Playing;
    speed = 1;
    // The tap hint returns fully opaque until the classic best reaches 30.
    if (number(stats(), "best") < 30) {
        toolbar->tapAnywhere->setVisible(true);
        toolbar->tapAnywhere->setAlpha(1);
    }

    const double plays = number(stats(), "plays");
    // Example: with banner_freq 4, plays 0, 4 and 8 are due. With a rate box, the rating prompt
    // takes precedence, and plays > 0 keeps the first run free; without one, the very first run is
    // due too.
    const bool interstitialDue = std::fmod(plays, number(stats(), "banner_freq")) == 0;
    if (platform::RateBox* ratebox = R::main->ratebox()) {
        ratebox->incrementEventCount();
        if (ratebox->areRatingConditionsMet()) {
            rateBox->show();
        } else if (plays > 0 && interstitialDue) {
            R::main->showAdmobBig();
        }
    } else if (interstitialDue) {
        R::main->showAdmobBig();
    }

    // Stopping first restarts the ambient sound from its beginning.
    world->stopAmbientSound();
    world->playAmbientSound();
}

void Game::fix() {
    world->playAmbientSound();
    world->duet->fix();
    // A step that scored nothing leaves the speed alone: the share would be unbounded.
    if (mPlaymode == PlayMode::Dark && mScores >= 1) speed += 0.1 / mScores;

    engine::TextField& hint = *toolbar->tapAnywhere;
    if (hint.visible()) {
        // Each tap fades the hint by 0.2, so from full opacity it is gone after five taps.
        hint.setAlpha(hint.alpha() - 0.2);
        if (hint.alpha() <= 0) hint.setVisible(false);
    }
}

void Game::getServerData() {
    json& s = stats();
    // A missing or falsy frequency falls back to 4 before the server answers, and also if it never
    // does.
    if (!StatsRecord::truthy(s.value("banner_freq", json()))) s["banner_freq"] = 4;
    mSettingsFetch =
        make<JsonFetch>("something wrong on server", [this](const json& document) { onSettings(document); });
    mSettingsFetch->load(Config::get(Config::Key::SettingsServer) + "/data_duo.json");
}

void Game::onSettings(const json& document) {
    // Any reply that is not an object is ignored; a falsy banner_freq leaves the current value.
    if (!StatsRecord::truthy(document) || !document.is_object()) return;
    const auto freq = document.find("banner_freq");
    if (freq != document.end() && StatsRecord::truthy(*freq)) takeBannerFreq(*freq);
}

// A text, a fraction, a negative or a huge number would be saved for good and break the
// interstitial rule: only a whole number of plays is taken (a text of one counts).
void Game::takeBannerFreq(const json& value) {
    // NaN fails every comparison below, so types other than number or text, and blank texts, are
    // refused.
    double plays = std::nan("");
    if (value.is_number()) {
        plays = value.get<double>();
    } else if (value.is_string() &&
               value.get_ref<const std::string&>().find_first_not_of(" \t\n\r") != std::string::npos) {
        plays = platform::stringToNumber(value.get_ref<const std::string&>());
    }
    // Examples: 4 and "4" are taken, 2.5, 0, -3 and 1001 are refused. An accepted value is flushed
    // at once.
    if (plays >= 1 && plays <= kMaxBannerFreq && plays == std::trunc(plays)) {
        StatsRecord::setNumber(stats()["banner_freq"], plays);
        record().flush();
        return;
    }
    log("settings: banner_freq", platform::logSafe(value.dump()), "refused; keeping",
        platform::logSafe(stats()["banner_freq"].dump()));
}

void Game::onKeyUp(engine::KeyboardEvent* e) {
    // Every released key is logged with its code, character and location.
    log(e->keyCode(), e->charCode(), e->keyLocation());
    // Keys that end a run, step the pair or change the record from outside the play are the
    // developer's tools: they work only on a debugging runtime.
    const bool debug = platform::Capabilities::isDebugger();
    switch (e->keyCode()) {
    case kKeyC:
        if (!debug) break;
        stats()["best"] = 0;
        stats()["best_dark"] = 0;
        stats()["unlocked_patterns"] = json::array();
        // The cleared stats stay in use in memory while the stored copy is dropped.
        dropStoredStats();
        break;
    case kKeyM:
        mute(!muted, true);
        break;
    case kKeyR:
        if (debug) reset();
        break;
    case kKeySpace:
        if (debug) world->duet->fix();
        break;
    case kKeypadPlus:
    case kKeypadMinus: {
        if (!debug) break;
        const double step = e->keyCode() == kKeypadPlus ? kVolumeStep : -kVolumeStep;
        // Never below silence, never above the game's own level.
        const double wanted = platform::SoundMixer::soundTransform()->volume() + step;
        // The negated test also sends NaN to silence. Example: 1.1 + 0.1 is capped at 1.1, and
        // 0.05 - 0.1 becomes 0.
        const double volume = !(wanted > 0) ? 0 : std::min(wanted, kVolume);
        setVolume(volume);
        log("volume:", volume);
        break;
    }
    case kBackKey:
        backKey();
        break;
    default:
        break;
    }
}

void Game::backKey() {
    const GameMode now = mode();
    // During a run or after it, back opens the main menu; any open tutorial, credits or rating
    // layer is closed as well.
    if (now == GameMode::Playing || now == GameMode::Losing || now == GameMode::GameOver) mainmenu->show();
    if (tutorial->visible()) tutorial->hide();
    if (authorsLayer->visible()) authorsLayer->hide();
    if (rateBox->visible()) rateBox->hide();
}

void Game::doTouch(engine::TouchEvent* event) {
    engine::Touch* touch = event->getTouch(world.get());
    // Only a touch beginning on the world counts; taps while Losing or in the menu do nothing
    // here.
    if (!touch || touch->phase() != "began") return;
    if (mode() == GameMode::GameOver) {
        if (unlocks.empty()) {
            reset();
            return;
        }
        // Unlocks are shown first in, first out; the best label is reset to the new-best text for
        // each one.
        const UnlockRecord unlock = unlocks.front();
        unlocks.erase(unlocks.begin());
        std::string message = substitute(Strings::str("unlock"), Strings::str(unlock.id));
        message += unlock.nextAt > 0 ? substitute(Strings::str("next unlock"), unlock.nextAt)
                                     : Strings::str("nomore unlock");
        world->showUnlock(unlock.index, unlock.id, message);
        toolbar->newBest->setText(Strings::str("new best"));
        designEvent("unlock", unlock.index);
    } else if (mode() == GameMode::Playing) {
        fix();
    }
}

void Game::lose(bool hesitate) {
    // Only a run under way ends: a key or the pair's hesitation under the menu or after the end
    // would count the run again, and one under a cover is held still, not lost.
    if (mode() != GameMode::Playing) return;
    mMode = GameMode::Losing;
    playSound(R::gameoverSound.get(), 1);
    world->stopAmbientSound();
    world->collapse();
    world->duet->die();
    world->scorePanel->drawNumber(mScores);
    toolbar->showMenu();

    json& s = stats();
    // Every loss in either mode counts as a play and adds its score to the total steps.
    StatsRecord::setNumber(s["plays"], number(s, "plays") + 1);
    StatsRecord::setNumber(s["steps"], number(s, "steps") + mScores);

    engine::TextField& label = *toolbar->newBest;
    label.setVisible(false);
    const bool classic = mPlaymode == PlayMode::Classic;
    // Each mode keeps its own best; the label appears only when that mode's best is beaten.
    if (classic && number(s, "best") < mScores) {
        StatsRecord::setNumber(s["best"], mScores);
        label.setVisible(true);
        label.setText(Strings::str("new best"));
        designEvent("new best", mScores);
    }
    if (!classic && number(s, "best_dark") < mScores) {
        StatsRecord::setNumber(s["best_dark"], mScores);
        label.setVisible(true);
        label.setText(Strings::str("new best"));
    }

    checkAchievements();

    if (classic) {
        unlocks = world->checkForUnlocks();
    } else {
        unlocks.clear();
    }
    // The last pending unlock's next threshold is saved; with no unlocks the stored value stays.
    if (!unlocks.empty()) StatsRecord::setNumber(s["nextUnlockAt"], unlocks.back().nextAt);

    const double nextUnlockAt = number(s, "nextUnlockAt");
    // Early players (up to 15 plays and a classic best under 30) always see why the run ended and
    // how to restart, replacing any new-best text.
    if (number(s, "plays") <= 15 && number(s, "best") < 30) {
        label.setVisible(true);
        label.setText(Strings::str(hesitate ? "hesitate" : "stray") + "\n" + Strings::str("taptorestart"));
    } else if (classic && !label.visible() && nextUnlockAt != 0) {
        label.setVisible(true);
        label.setText(nextUnlockAt > 0 ? substitute(Strings::str("next unlock"), nextUnlockAt)
                                       : Strings::str("nomore unlock"));
    }

    toolbar->tapAnywhere->setVisible(false);
    toolbar->bestScores->setText(
        substitute(Strings::str("best"), classic ? number(s, "best") : number(s, "best_dark")));
    storeStats();

    designEvent("end journey", mScores);
    // A negative score is sent as 0 so it does not wrap in the unsigned conversion.
    R::main->sendScores(static_cast<unsigned>(std::max(mScores, 0)));
    if (R::main->iad() || R::main->admob()) R::main->showBanner();
}

void Game::checkAchievements() {
    const json& s = stats();
    const auto patterns = s.find("unlocked_patterns");
    // Without a pattern array the count is NaN, so neither pattern achievement is sent.
    const double unlocked =
        patterns != s.end() && patterns->is_array() ? static_cast<double>(patterns->size()) : std::nan("");
    const struct {
        const char* key;
        double value;
        double threshold;
    } checks[] = {
        {"persist", number(s, "plays"), 100},
        {"steps500", number(s, "steps"), 500},
        {"steps1500", number(s, "steps"), 1500},
        {"steps2500", number(s, "steps"), 2500},
        {"steps5000", number(s, "steps"), 5000},
        {"steps10000", number(s, "steps"), 10000},
        {"pattern", unlocked, 1},
        {"patterns10", unlocked, 10},
    };
    // Every threshold reached is sent on each loss, not just the new ones; example: 1600 steps
    // sends steps500 and steps1500.
    for (const auto& check : checks)
        if (check.value >= check.threshold) R::main->sendAchievement(check.key);
}

void Game::fbShare() {
    R::main->saveScreenshot("Facebook");
    R::main->sendAchievement("share");
}

void Game::twitterShare() {
    R::main->saveScreenshot("Twitter");
    R::main->sendAchievement("share");
}

void Game::update(engine::EnterFrameEvent* event) {
    // Tweens advance before the world updates, with the same elapsed time.
    R::juggler->advanceTime(event->passedTime());
    world->update(event->passedTime());
}

void Game::storeStats() {
    json& data = record().data();
    // Only the first call moves the stats; after that, mStats points into the record and later
    // calls just flush.
    if (mStats == &mOwnStats) {
        data["stats"] = std::move(mOwnStats);
        mOwnStats = json();
        mStats = &data["stats"];
    }
    record().flush();
}

void Game::dropStoredStats() {
    json& data = record().data();
    // The stats are moved back into the root's own copy so play continues with them, while the
    // stored null makes the next launch start from the defaults.
    if (mStats != &mOwnStats) {
        mOwnStats = std::move(*mStats);
        mStats = &mOwnStats;
    }
    data["stats"] = nullptr;
    record().flush();
}

} // namespace zolvane
