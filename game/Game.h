#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameMode.h"
#include "game/PlayMode.h"
#include "game/UnlockRecord.h"
#include "scene/Sprite.h"

namespace engine {
class EnterFrameEvent;
class KeyboardEvent;
class TouchEvent;
class Stage;
} // namespace engine
namespace platform {
class Event;
class Object;
class SharedObject;
class Sound;
class SoundChannel;
} // namespace platform

namespace zolvane {

class AuthorsLayer;
class CrossPromo;
class JsonFetch;
class MenuLayer;
class RateLayer;
class Toolbar;
class TutorLayer;
class World;

// The game root: the engine makes exactly one as its root object. It owns the play field, the
// toolbar and the overlay layers, holds the state of the run and the saved record, and drives
// a run from its start (`reset`) through every tap (`fix`) to its end (`lose`).
//
// The game alone moves its mode and play mode; the screens, the shell and the harness read them
// and call the transitions: `enterMenu` (menu), `startRun` and `reset` (playing), `lose`
// (losing), `endLoss` (game over), `openCover` and `closeCover` (modal).
//
// Covers. The rating dialog and the cross-promotion panel cover the game, and both may be up at
// once (the panel shown, then the dialog opened by an activation). While any cover is up the
// mode reads `Modal`: taps on the play field do nothing, the pair neither moves nor hesitates,
// and no run can be lost. Beneath the covers the game keeps its own mode, which only the
// transitions change: the end of a loss makes it game over, a new run playing, the menu the
// menu. When the last cover closes the game takes that mode back: the one it had before the
// first cover opened, unless a run ended or started, or the menu was shown, meanwhile. A losing
// run stays losing beneath a cover, so it still ends, and is counted, once.
class Game : public engine::Sprite {
public:
    Game();
    ~Game() override;
    void dispose() override;

    bool muted = false;
    // The run's time factor: 1 at every start, growing with every step in dark mode.
    double speed = 1;

    // The mode as the game acts on it: `Modal` while a cover is up, else the game's own.
    GameMode mode() const noexcept { return mCovers.empty() ? mMode : GameMode::Modal; }
    PlayMode playmode() const noexcept { return mPlaymode; }

    // The main menu is shown.
    void enterMenu();
    // A run in `playmode`: the play mode taken, then `reset`.
    void startRun(PlayMode playmode);
    // The circling dancer's shrink is over: a losing run is now game over. A run that is no
    // longer losing (the menu was shown, or a new run started, during the shrink) stays as it is.
    void endLoss();
    // `cover` lies over the game from now on; opening one that is already open changes nothing.
    // Returns the mode beneath the covers, the one the game would go back to now.
    GameMode openCover(const platform::Object& cover);
    // `cover` is gone; false when it was not open. Once none is left, the game is back in its own
    // mode.
    bool closeCover(const platform::Object& cover);

    platform::Ref<World> world;
    platform::Ref<Toolbar> toolbar;
    platform::Ref<TutorLayer> tutorial;
    platform::Ref<MenuLayer> mainmenu;
    platform::Ref<AuthorsLayer> authorsLayer;
    platform::Ref<RateLayer> rateBox;

    // Pattern unlocks of the last classic run still to be shown, oldest first.
    std::vector<UnlockRecord> unlocks;

    // The statistics record (see StatsRecord). Once the game is on the stage this is the saved
    // record itself, the "stats" field of the shared object "data": whatever changes it changes
    // what the next save writes.
    nlohmann::json& stats() noexcept { return *mStats; }

    int scores() const noexcept { return mScores; }
    // Also shows the value in the toolbar.
    void setScores(int value);

    // Builds everything once the engine has put the game on its stage.
    void onAdded();
    void initStats();
    // Adds the shell's cross-promotion panel on top of everything and loads it.
    void showCrosspromo(platform::Ref<CrossPromo> panel);
    // Plays the sound `loops` times from its start (none: nothing plays).
    platform::Ref<platform::SoundChannel> playSound(platform::Sound* s, int loops = 1);
    void mute(bool val, bool remember = true);
    // Starts a run in the current play mode.
    void reset();
    void fix();
    // Asks the settings server for its document once; a whole `banner_freq` from 1 to 1000 in
    // it becomes the saved one.
    void getServerData();
    // The keys: M switches the sound, the back key closes overlays and goes back to the menu;
    // with a debugging runtime also C (clears the record), R (a new run), space (a step) and
    // keypad plus and minus (the volume, within 0 and 1.1).
    void onKeyUp(engine::KeyboardEvent* e);
    void doTouch(engine::TouchEvent* event);
    // Ends the run (only while one is under way and uncovered).
    void lose(bool hesitate = false);
    void checkAchievements();
    void fbShare();
    void twitterShare();
    void update(engine::EnterFrameEvent* event);

    // Saves the record: the shared object's "stats" becomes the live record and the shared
    // object is written.
    void storeStats();
    // Takes the record out of the shared object (its "stats" becomes null) while the game
    // keeps using it, until the next `storeStats`.
    void dropStoredStats();

private:
    platform::SharedObject& record();
    void setVolume(double volume);
    void onSettings(const nlohmann::json& document);
    void takeBannerFreq(const nlohmann::json& value);
    void backKey();

    // The default record until the game reaches the stage, and while the stored one is dropped.
    nlohmann::json mOwnStats;
    nlohmann::json* mStats = &mOwnStats;
    platform::Ref<platform::SharedObject> mRecord;
    int mScores = 0;
    engine::Stage* mKeyStage = nullptr;
    platform::Ref<JsonFetch> mSettingsFetch;
    // The game's own mode, beneath the covers.
    GameMode mMode = GameMode::Menu;
    PlayMode mPlaymode = PlayMode::Classic;
    // The covers that are up, in the order they opened; only compared, never followed.
    std::vector<const platform::Object*> mCovers;
};

} // namespace zolvane
