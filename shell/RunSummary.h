#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "game/Tile.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"

namespace zolvane {

class MainIOS;

// The outcome of a run as JSON, for tests and replays: the game's mode, play mode, score and
// speed, the saved record, the service calls the game made, the sounds it played, the links it
// opened, the patterns drawn, the tiles laid and every landing. Keys are sorted and nothing
// depends on the time or the machine, so one seeded, scripted run writes the same file every
// time.
//
// It records sounds and log lines from its construction on, and looks at the play field after
// every frame (`observe`). To add a field, add one line to `collect`.
class RunSummary {
public:
    // Counts the tiles laid since the last look (after frame `frame`, 0 before the first) and
    // records a landing, if the pair has moved on to a later tile of the same map: the frame,
    // the tile, its flags, the tiles passed, the points scored, the tiles lying beyond it and
    // the landing sound played.
    void observe(int frame);
    nlohmann::json collect(int frames, const MainIOS& shell) const;
    // Raises platform::Error when the file cannot be written.
    static void write(const nlohmann::json& summary, const std::string& path);

private:
    platform::SoundPlayCapture mSounds;
    platform::LogCapture mLog;
    // The first tile of the map looked at last (held, so that a new map is never taken for it),
    // the pair's stand tile then, and what had been counted of that map.
    platform::Ref<Tile> mMapFirst;
    platform::Ref<Tile> mStand;
    std::size_t mCounted = 0;
    int mScore = 0;
    std::size_t mSoundsSeen = 0;
    int mTilesLaid = 0;
    nlohmann::json mLandings = nlohmann::json::array();
};

} // namespace zolvane
