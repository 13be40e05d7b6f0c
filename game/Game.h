#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
// Game modes: 0 menu, 1 playing, 2 losing, 3 game over, 5 an overlay covers the game. Play
// modes: 0 classic, 1 dark.
class Game : public engine::Sprite {
public:
    Game();
    ~Game() override;
    void dispose() override;

    bool muted = false;
    unsigned mode = 0;
    // Written by the main menu only.
    unsigned playmode = 0;
    // The run's time factor: 1 at every start, growing with every step in dark mode.
    double speed = 1;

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
    // Ends the run (only while one is under way).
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
};

} // namespace zolvane
