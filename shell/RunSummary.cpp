/*
 * Builds a JSON record of one run by watching the game after each frame and by reading its
 * captures at the end. observe compares the current map with what it saw last time: the first
 * tile, the size, the pair's stand tile, the score and the number of sounds heard. From that it
 * counts the tiles laid and logs each forward landing. collect then joins those landings with the
 * captured sounds and log lines and with platform state, and write saves the result to a file.
 * observe must be called after each frame, or landings are given the wrong frame.
 */
#include "shell/RunSummary.h"

#include <fstream>

#include "game/Duet.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Tile.h"
#include "game/World.h"
#include "platform/Error.h"
#include "platform/Navigation.h"
#include "platform/ServiceCalls.h"
#include "platform/SharedObject.h"
#include "shell/MainIOS.h"

namespace zolvane {

using nlohmann::json;

namespace {

// A landing's "sound" field takes the last of these heard since the previous look, so any other
// sound played in between is ignored.
const char* const kLandingSounds[] = {R::StepSound, R::SolidSound, R::JumpSound,
                                      R::FastSound, R::SlowSound,  R::ReverseSound};

bool isLandingSound(const std::string& name) {
    for (const char* landing : kLandingSounds)
        if (name == landing) return true;
    return false;
}

// Set flags are named in this fixed order: a tile that is both solid and slow gives ["solid",
// "slow"], and a plain tile gives an empty array.
json flagsOf(const Tile& tile) {
    json flags = json::array();
    const std::pair<const char*, bool> all[] = {{"solid", tile.solid},
                                                {"reverse", tile.reverse},
                                                {"fast", tile.fast},
                                                {"expander", tile.expander},
                                                {"slow", tile.slow}};
    for (const auto& [name, set] : all)
        if (set) flags.push_back(name);
    return flags;
}

} // namespace

void RunSummary::observe(int frame) {
    const Game* game = R::game;
    // With no game, no world or no tiles there is nothing to compare, and the stored state stays
    // as it was.
    if (!game || !game->world || game->world->map.empty()) return;
    const World& world = *game->world;
    const auto& map = world.map;
    // A map is recognised by its first tile. When that tile changes, the new map counts as already
    // having one tile, so its opening tile is never counted as laid.
    const bool newMap = map.front() != mMapFirst;
    if (newMap) {
        mMapFirst = map.front();
        mCounted = 1;
    }
    // Tiles added since the last look: with 20 counted before and 23 now, 3 are added.
    mTilesLaid += static_cast<int>(map.size() - mCounted);
    mCounted = map.size();

    const platform::Ref<Tile>& stand = world.duet->lastStand;
    // A landing is recorded only on the same map, with both a previous and a current stand, and
    // only when the stand moved to a later index. A first look, a new map or a stand at an earlier
    // index records nothing.
    if (!newMap && mStand && stand && stand != mStand && stand->index() > mStand->index()) {
        int passed = 0;
        // Counts the non-empty tiles from the old stand up to, but not including, the new one. For
        // a stand moving from 5 to 8 with tile 6 empty, it counts tiles 5 and 7, giving 2.
        for (unsigned i = mStand->index(); i < stand->index(); ++i)
            passed += map.at(i)->empty ? 0 : 1;
        std::string sound;
        const auto& plays = mSounds.plays();
        for (std::size_t i = mSoundsSeen; i < plays.size(); ++i) {
            const std::string name = R::soundName(plays[i].sound.get());
            if (isLandingSound(name)) sound = name;
        }
        mLandings.push_back(json{{"frame", frame},
                                 {"tile", stand->index()},
                                 {"flags", flagsOf(*stand)},
                                 {"passed", passed},
                                 {"scored", game->scores() - mScore},
                                 {"ahead", map.size() - 1 - stand->index()},
                                 {"sound", sound}});
    }
    // These are stored on every look, so the next call measures score and sounds from this frame
    // on.
    mStand = stand;
    mScore = game->scores();
    mSoundsSeen = mSounds.plays().size();
}

nlohmann::json RunSummary::collect(int frames, const MainIOS& shell) const {
    json sounds = json::array();
    for (const auto& play : mSounds.plays()) {
        const std::string name = R::soundName(play.sound.get());
        // A sound the resource table cannot name is listed as "unknown" instead of as empty text.
        sounds.push_back(name.empty() ? "unknown" : name);
    }
    json summary{
        {"frames", frames},
        {"record", platform::SharedObject::getLocal("data")->data()},
        {"services", shell.serviceCalls()},
        {"clients", platform::ServiceCalls::all()},
        {"sounds", sounds},
        {"links", platform::Navigation::requested()},
        {"tilesLaid", mTilesLaid},
        {"landings", mLandings},
    };
    json patterns = json::array();
    // Each log line starting with "next path: " adds the integer that follows that 11-character
    // prefix.
    for (const std::string& line : mLog.lines())
        if (line.rfind("next path: ", 0) == 0) patterns.push_back(std::stoi(line.substr(11)));
    summary["patterns"] = patterns;
    // Game fields are added only while a game exists, so a summary taken without one has no mode,
    // playmode, score or speed.
    if (const Game* game = R::game) {
        summary["mode"] = code(game->mode());
        summary["playmode"] = code(game->playmode());
        summary["score"] = game->scores();
        summary["speed"] = game->speed;
    }
    return summary;
}

void RunSummary::write(const nlohmann::json& summary, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Invalid UTF-8 in strings is replaced rather than making dump throw.
    out << summary.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    out.close();
    // The stream is checked after close, so a failure while flushing is reported as well.
    if (!out) throw platform::Error("Cannot write the summary " + path);
}

} // namespace zolvane
