#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/Sound.h"
#include "platform/SoundPlayCapture.h"

namespace zolvane {

class MainIOS;

// The outcome of a run as JSON, for tests and replays: the game's mode, play mode, score and
// speed, the saved record, the service calls the game made, the sounds it played and the links
// it opened. Keys are sorted and nothing depends on the time or the machine, so one seeded,
// scripted run writes the same file every time.
//
// It records the sounds from its construction on. To add a field, add one line to `collect`.
class RunSummary {
public:
    nlohmann::json collect(int frames, const MainIOS& shell) const;
    // Raises platform::Error when the file cannot be written.
    static void write(const nlohmann::json& summary, const std::string& path);

private:
    platform::SoundPlayCapture mSounds;
};

} // namespace zolvane
