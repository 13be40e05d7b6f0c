/*
 * Turns the program's arguments into a HarnessOptions and prints their usage, both from one table
 * of flags. Each row pairs a flag's name, its argument's name if it takes one, a help line and a
 * reader that checks the text and either stores it in the options or throws UsageError. parse
 * walks the arguments left to right, finds each one's row by exact name and hands the reader the
 * next argument. After the walk it checks the rules that join flags, fills the headless frame
 * default and creates the data folder. usage lays the same rows out in two columns, so a new row
 * appears in both.
 */
#include "shell/HarnessOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/BitmapData.h"
#include "platform/Context3D.h"
#include "platform/RegularFile.h"
#include "platform/SharedObject.h"

namespace zolvane {

namespace fs = std::filesystem;

namespace {

// The largest side of a screen: the GPU layer's back buffer and the native stage's overlay
// bitmap are that large at most.
constexpr int kMaxScreenSide =
    std::min(platform::Context3D::kMaxBackBufferSize, platform::BitmapData::kMaxSize);

// One row of the table; read gets the flag's argument, or an empty string for a flag without one.
struct Flag {
    const char* name;
    // The argument's name in the usage text; none for a flag without argument.
    const char* argument;
    const char* help;
    std::function<void(HarnessOptions&, const std::string&)> read;
};

// Never returns: the message quotes the value and what was expected, such as zolvane: bad value
// "0" for --frames: expected a whole number from 1 to 10000000.
[[noreturn]] void bad(const std::string& flag, const std::string& value, const std::string& expected) {
    throw UsageError("zolvane: bad value \"" + value + "\" for " + flag + ": expected " + expected);
}

// Accepts only plain decimal digits, so a sign, a space or a fraction fails before strtoll runs;
// leading zeros are fine ("007" gives 7), and both bounds are inclusive.
long long integer(const std::string& flag, const std::string& value, long long low, long long high) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        bad(flag, value, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    // Cleared first so that an ERANGE left by an earlier call is not taken for this one's; strtoll
    // sets it when the digits exceed a long long, as "99999999999999999999" does.
    errno = 0;
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (errno == ERANGE || number < low || number > high) {
        bad(flag, value, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return number;
}

// A file the program will write: its folder must exist and be writable, and it is no folder.
void checkWritable(const std::string& flag, const std::string& path) {
    // The error_code overloads keep the filesystem queries from throwing; a query that fails
    // simply reads as false.
    const fs::path file(path);
    std::error_code error;
    if (path.empty() || fs::is_directory(file, error)) bad(flag, path, "a file to write");
    // A bare name such as out.png has no parent, so the current folder is checked; shots/a.png
    // checks shots.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0)
        throw UsageError("zolvane: cannot write " + path + " (" + flag +
                         "): its folder is missing or read-only");
    // A file that does not exist yet passes as long as its folder is writable; one that exists
    // must itself be writable.
    if (fs::exists(file, error) && access(file.c_str(), W_OK) != 0)
        throw UsageError("zolvane: cannot write " + path + " (" + flag + "): the file is read-only");
}

// A file the program will read: a regular one (a pipe would block the start, a device never
// end), looked at without opening it.
bool readableFile(const std::string& path) {
    // Both checks must pass; access asks the system whether this process may read the path.
    return platform::RegularFile::look(path, SIZE_MAX) && access(path.c_str(), R_OK) == 0;
}

// modeNamed gives nothing for a name it does not know, which becomes a usage error naming the
// flag.
Autoplay::Mode autoplayMode(const std::string& flag, const std::string& value) {
    const std::optional<Autoplay::Mode> mode = Autoplay::modeNamed(value);
    if (!mode) bad(flag, value, "perfect, miss or idle");
    return *mode;
}

// Built once, on the first call, and kept for the program's life; parse and usage read this one
// vector, so the row order here is the order of the usage text.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> table{
        {"--screen", "WxH", "the device's screen in pixels (default 640x1136, a 16:9 phone)",
         [](HarnessOptions& o, const std::string& v) {
             // Split at the first lowercase x: 768x1024 gives 768 and 1024, while 768X1024, x1024
             // and 768x10x24 fail, the last because 10x24 is not all digits.
             const size_t x = v.find('x');
             if (x == std::string::npos) bad("--screen", v, "WIDTHxHEIGHT, such as 768x1024");
             o.screenWidth = static_cast<int>(integer("--screen", v.substr(0, x), 1, kMaxScreenSide));
             o.screenHeight = static_cast<int>(integer("--screen", v.substr(x + 1), 1, kMaxScreenSide));
         }},
        {"--headless", nullptr, "run without a window, on a virtual clock with a fixed frame step",
         [](HarnessOptions& o, const std::string&) { o.headless = true; }},
        {"--frames", "N", "stop after N frames (headless default: 60)",
         [](HarnessOptions& o, const std::string& v) {
             // The upper bound keeps the cast to int exact.
             o.frames = static_cast<int>(integer("--frames", v, 1, 10000000));
         }},
        {"--seed", "S", "seed the game's random numbers (headless default: 0)",
         [](HarnessOptions& o, const std::string& v) {
             // Twenty digits is the longest a 64-bit value can be, so longer text is refused
             // before parsing; a twenty-digit value above the maximum, such as
             // 18446744073709551616, still overflows and is caught by the ERANGE test below.
             if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 20)
                 bad("--seed", v, "a whole number from 0 to 18446744073709551615");
             errno = 0;
             const unsigned long long seed = std::strtoull(v.c_str(), nullptr, 10);
             if (errno == ERANGE) bad("--seed", v, "a whole number from 0 to 18446744073709551615");
             o.seed = seed;
         }},
        {"--dt", "SECONDS", "the frame step of a headless run (default 1/60)",
         [](HarnessOptions& o, const std::string& v) {
             // strtod skips leading spaces and reads forms such as 1e-2; end must reach the text's
             // end, so 0.5s is refused.
             char* end = nullptr;
             const double dt = std::strtod(v.c_str(), &end);
             // Written as a negated range so that a NaN, for which both comparisons are false,
             // fails too.
             if (v.empty() || *end != '\0' || !(dt >= 0.001 && dt <= 1))
                 bad("--dt", v, "seconds from 0.001 to 1");
             o.dt = dt;
         }},
        {"--data-dir", "DIR", "where the saved record lives (headless default: a fresh temporary folder)",
         [](HarnessOptions& o, const std::string& v) {
             // Only emptiness is checked here; whether the folder can be made and written is
             // settled after all flags are read.
             if (v.empty()) bad("--data-dir", v, "a folder");
             o.dataDir = v;
         }},
        {"--script", "FILE", "timed input: lines \"frame N tap X Y\" (points) and \"frame N key CODE\"",
         [](HarnessOptions& o, const std::string& v) {
             // The file is only looked at here, not read.
             if (!readableFile(v)) throw UsageError("zolvane: cannot read the script " + v + " (--script)");
             o.script = v;
         }},
        {"--screenshot-at", "FRAME:PATH",
         "write a PNG of the stage after that frame, or \"end\", or \"first\" for the first picture "
         "shown (repeatable)",
         [](HarnessOptions& o, const std::string& v) {
             // Split at the first colon, so the path may hold more: end:a:b.png writes a:b.png.
             const size_t colon = v.find(':');
             if (colon == std::string::npos) bad("--screenshot-at", v, "FRAME:PATH, such as 120:out.png");
             HarnessOptions::Screenshot shot;
             // end and first set their flag and leave frame at 0; the frame limit check after the
             // loop skips such shots.
             if (v.substr(0, colon) == "end") {
                 shot.atEnd = true;
             } else if (v.substr(0, colon) == "first") {
                 shot.atFirstPresent = true;
             } else {
                 shot.frame = static_cast<int>(integer("--screenshot-at", v.substr(0, colon), 1, 10000000));
             }
             // An empty path, as in 120:, fails in checkWritable.
             shot.path = v.substr(colon + 1);
             checkWritable("--screenshot-at", shot.path);
             // Each use of the flag adds a shot; duplicates are kept.
             o.screenshots.push_back(shot);
         }},
        {"--summary", "PATH", "write the run's outcome as JSON at the end",
         [](HarnessOptions& o, const std::string& v) {
             checkWritable("--summary", v);
             o.summary = v;
         }},
        {"--autoplay", "MODE", "play by itself from a run start: perfect, miss or idle (see docs/HARNESS.md)",
         [](HarnessOptions& o, const std::string& v) { o.autoplay = autoplayMode("--autoplay", v); }},
        {"--until-score", "N", "play as --autoplay says until the score reaches N, then as --then says",
         [](HarnessOptions& o, const std::string& v) {
             // 0 is accepted, and a given value always makes untilScore present, which is what the
             // --then rule checks.
             o.untilScore = static_cast<int>(integer("--until-score", v, 0, 100000000));
         }},
        {"--then", "MODE", "how to play from the --until-score on: perfect, miss or idle",
         [](HarnessOptions& o, const std::string& v) { o.then = autoplayMode("--then", v); }},
        {"--playmode", "MODE", "the play mode of the run --autoplay starts: classic (default) or dark",
         [](HarnessOptions& o, const std::string& v) {
             if (v != "classic" && v != "dark") bad("--playmode", v, "classic or dark");
             // The check above leaves only the two names, so any text but dark means classic here.
             o.playmode = v == "dark" ? PlayMode::Dark : PlayMode::Classic;
         }},
        {"--os", "TEXT", "the operating system the runtime reports (\"iPhone OS 9.3\" runs as an iPhone)",
         [](HarnessOptions& o, const std::string& v) { o.os = v; }},
        {"--lang", "CODE", "the device's language (en, ru, fr)",
         [](HarnessOptions& o, const std::string& v) {
             // Only emptiness is refused; any other code is taken as given.
             if (v.empty()) bad("--lang", v, "a language code such as en");
             o.lang = v;
         }},
        {"--debug", nullptr, "run as a debugger version of the runtime",
         [](HarnessOptions& o, const std::string&) { o.debug = true; }},
        {"--config", "FILE", "deployment values (servers, store addresses) from a JSON file",
         [](HarnessOptions& o, const std::string& v) {
             if (!readableFile(v))
                 throw UsageError("zolvane: cannot read the configuration " + v + " (--config)");
             o.config = v;
         }},
        {"--ads", "MODE",
         "what the ad networks serve: placeholder (marked placeholder ads; the default in a window) or none "
         "(every load fails, as without a network; the default headless)",
         [](HarnessOptions& o, const std::string& v) {
             // Stored as given; when the flag is absent ads stays empty.
             if (v != "placeholder" && v != "none") bad("--ads", v, "placeholder or none");
             o.ads = v;
         }},
        {"--help", nullptr, "show this text", [](HarnessOptions& o, const std::string&) { o.help = true; }},
    };
    return table;
}

} // namespace

// A flag given twice is read twice: its later value replaces the earlier one, while screenshots
// accumulate.
HarnessOptions HarnessOptions::parse(const std::vector<std::string>& args) {
    HarnessOptions options;
    bool dtGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // flags() returns the same static vector on every call, so the iterators from separate
        // calls belong to one range.
        auto flag =
            std::find_if(flags().begin(), flags().end(), [&](const Flag& f) { return name == f.name; });
        if (flag == flags().end())
            throw UsageError("zolvane: unknown argument \"" + name + "\" (see --help)");
        std::string value;
        if (flag->argument) {
            // The next argument is taken whatever it looks like: in --frames --headless,
            // --headless becomes the value and fails as a number.
            if (i + 1 >= args.size()) throw UsageError("zolvane: " + name + " needs " + flag->argument);
            value = args[++i];
        }
        flag->read(options, value);
        // Remembered because dt has a default, so its value alone cannot show whether the flag was
        // given.
        dtGiven = dtGiven || name == "--dt";
    }
    // Help returns before the rules that join flags, so --help with an otherwise bad combination
    // still prints usage.
    if (options.help) return options;
    // These are found by their text among the arguments because then and playmode have defaults
    // that cannot show whether they were given.
    for (const char* flag : {"--until-score", "--then", "--playmode"}) {
        if (!options.autoplay && std::find(args.begin(), args.end(), flag) != args.end())
            throw UsageError(std::string("zolvane: ") + flag + " needs --autoplay");
    }
    // untilScore is present whenever the flag was given, even with 0.
    if (!options.untilScore && std::find(args.begin(), args.end(), "--then") != args.end())
        throw UsageError("zolvane: --then needs --until-score");
    // Without a window nothing else would end the run; the player ends its own.
    if (options.headless && !options.frames && !options.autoplay) options.frames = 60;
    // Only the flag's presence counts, so --dt is refused without --headless even when its value
    // equals the default.
    if (dtGiven && !options.headless)
        throw UsageError("zolvane: --dt needs --headless (a window runs in real time)");
    for (const Screenshot& shot : options.screenshots) {
        if (shot.atEnd || shot.atFirstPresent) continue;
        // Runs after the headless default, so a headless run without --frames or --autoplay is
        // held to frame 60. Without any frame count the shot's own frame is the limit and the
        // check passes; with --frames 100, a shot at 120 is refused.
        const int last = options.frames.value_or(shot.frame);
        if (shot.frame > last)
            throw UsageError("zolvane: --screenshot-at " + std::to_string(shot.frame) +
                             " comes after the last frame, " + std::to_string(last));
    }
    // Made here, parents included; a failure to create is not reported on its own but left to the
    // check below.
    if (!options.dataDir.empty()) {
        std::error_code error;
        fs::create_directories(options.dataDir, error);
        // Also refuses a path that names an existing file, since is_directory is false for it.
        if (!fs::is_directory(options.dataDir, error) || access(options.dataDir.c_str(), W_OK) != 0)
            throw UsageError("zolvane: cannot use the data folder " + options.dataDir + " (--data-dir)");
    }
    return options;
}

std::string HarnessOptions::usage() {
    std::string text = "usage: zolvane [OPTION]...\n"
                       "Plays Zolvane in a window, or runs it headless for tests and replays.\n\n";
    // Each line holds the flag and its argument name padded to column 28, then the help; a left
    // part of 28 characters or more keeps its own line and the help starts on the next at column
    // 28. "  --screen WxH" is 14 characters and is padded, while "  --screenshot-at FRAME:PATH" is
    // exactly 28 and wraps.
    for (const Flag& flag : flags()) {
        std::string left =
            std::string("  ") + flag.name + (flag.argument ? std::string(" ") + flag.argument : "");
        if (left.size() < 28)
            left.resize(28, ' ');
        else
            left += "\n" + std::string(28, ' ');
        text += left + flag.help + "\n";
    }
    // The folder named is the one SharedObject resolves when the text is built.
    text +=
        "\nIn a window the mouse is the finger. Keys: Escape is the back key (from a run or its game over\n"
        "back to the menu; it closes the tutorial, the credits, the rating dialog and the leaderboard\n"
        "and achievements views); M switches the sound on and off.\n"
        "\nThe record (best scores, runs, the sound setting, the local leaderboard and achievements,\n"
        "saved shares) is kept in the --data-dir folder, else in $XDG_DATA_HOME/zolvane\n"
        "(~/.local/share/zolvane without it): here " +
        platform::SharedObject::directory() +
        ".\nA headless run without --data-dir keeps it in a temporary folder removed at its end.\n";
    return text;
}

} // namespace zolvane
