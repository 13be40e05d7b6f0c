#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Autoplay.h"

namespace zolvane {

// A bad command line: the message names the argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line of the program `zolvane` (see docs/HARNESS.md).
//
// Every flag is one row of the table in HarnessOptions.cpp: to add one, add its field here and
// its row there (name, argument, help text and the function that reads the argument).
struct HarnessOptions {
    struct Screenshot {
        int frame = 0;
        // After the last frame, whichever it is ("end:PATH").
        bool atEnd = false;
        // The first picture presented, before any frame where the launch image comes first
        // ("first:PATH").
        bool atFirstPresent = false;
        std::string path;
    };

    // The device's screen in pixels.
    int screenWidth = 640;
    int screenHeight = 1136;
    bool headless = false;
    // Frames to run; none: until the window is closed. A headless run stops after 60 unless told.
    std::optional<int> frames;
    // None: unseeded in a window, 0 headless.
    std::optional<std::uint64_t> seed;
    // The fixed frame step of a headless run, in seconds.
    double dt = 1.0 / 60.0;
    // Where the saved record lives; empty: the user's data directory in a window, a fresh
    // temporary directory for a headless run.
    std::string dataDir;
    std::string script;
    std::vector<Screenshot> screenshots;
    std::string summary;
    std::optional<std::string> os;
    std::optional<std::string> lang;
    bool debug = false;
    // The harness plays by itself from the first frame: a run starts in `playmode` and ends one
    // second after the game is over. Without --frames it is the end of the run too (at most
    // kAutoplayFrameCap frames).
    std::optional<Autoplay::Mode> autoplay;
    std::optional<int> untilScore;
    Autoplay::Mode then = Autoplay::Mode::Idle;
    PlayMode playmode = PlayMode::Classic;
    static constexpr int kAutoplayFrameCap = 36000;
    // A JSON file of deployment values (docs/CONFIGURATION.md), applied over the environment's.
    std::string config;
    // What the ad networks serve: "placeholder" (marked placeholder ads) or "none" (every load
    // fails, as without a network). None given: placeholders in a window, none headless.
    std::optional<std::string> ads;
    bool help = false;

    // Reads the arguments (without the program name) and checks that the files to read exist
    // and the places to write can be written. Raises UsageError naming the bad argument.
    static HarnessOptions parse(const std::vector<std::string>& args);
    static std::string usage();
};

} // namespace zolvane
