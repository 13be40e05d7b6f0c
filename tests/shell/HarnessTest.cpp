/*
 * Tests the command-line front end of the zolvane harness. They check option parsing into
 * HarnessOptions, including the exact one-line message for each bad argument, and the exit
 * statuses of Harness::main and Harness::run: 0 for a finished run, 1 when the game cannot start,
 * 2 for a usage error. They also cover the timed InputScript format and how Harness::windowSize
 * scales the device shape to the desktop. Some tests create temporary files named after the
 * process id, set environment variables, or start the built program as a child process.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Context3D.h"
#include "platform/SharedObject.h"
#include "shell/Harness.h"
#include "shell/HarnessOptions.h"
#include "shell/InputScript.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"

namespace {

namespace fs = std::filesystem;
using zolvane::HarnessOptions;
using zolvane::InputScript;
using zolvane::UsageError;
using Args = std::vector<std::string>;

// Returns the message of the UsageError that parsing throws, or an empty string when parsing
// succeeds, so a case that should fail shows up as a mismatch against its expected text.
std::string usageError(const Args& args) {
    try {
        HarnessOptions::parse(args);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "";
}

// Every flag is given once, except --screenshot-at, which is given three times, and parsing must
// keep all three entries in order.
TEST(HarnessOptions, ReadsEveryFlag) {
    const fs::path folder = fs::temp_directory_path() / ("zolvane-options-" + std::to_string(getpid()));
    // Clearing the folder first means a leftover from an earlier process with the same id cannot
    // change the result.
    fs::remove_all(folder);
    const std::string script = (folder / "taps.txt").string();
    fs::create_directories(folder);
    // The script must exist and be readable, because parsing opens it: a missing script is a usage
    // error, as the next test shows.
    std::ofstream(script) << "frame 2 tap 1 2\n";

    const HarnessOptions o = HarnessOptions::parse({"--screen",
                                                    "768x1024",
                                                    "--headless",
                                                    "--frames",
                                                    "120",
                                                    "--seed",
                                                    "18446744073709551615",
                                                    "--dt",
                                                    "0.02",
                                                    "--data-dir",
                                                    (folder / "data").string(),
                                                    "--script",
                                                    script,
                                                    "--screenshot-at",
                                                    "120:" + (folder / "a.png").string(),
                                                    "--screenshot-at",
                                                    "3:" + (folder / "b.png").string(),
                                                    "--screenshot-at",
                                                    "first:" + (folder / "c.png").string(),
                                                    "--summary",
                                                    (folder / "s.json").string(),
                                                    "--os",
                                                    "iPhone OS 9",
                                                    "--lang",
                                                    "ru",
                                                    "--debug",
                                                    "--ads",
                                                    "none"});
    EXPECT_EQ(o.screenWidth, 768);
    EXPECT_EQ(o.screenHeight, 1024);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    // The largest 64-bit unsigned value, so the seed must keep its full range, not just a signed
    // or 32-bit one.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dt, 0.02);
    // Parsing creates the data folder itself; the test never creates it.
    EXPECT_TRUE(fs::is_directory(folder / "data"));
    EXPECT_EQ(o.script, script);
    ASSERT_EQ(o.screenshots.size(), 3u);
    EXPECT_EQ(o.screenshots[1].frame, 3);
    EXPECT_EQ(o.screenshots[1].path, (folder / "b.png").string());
    // The "first" form marks the first presented frame instead of a number, and must not set the
    // end-of-run flag.
    EXPECT_TRUE(o.screenshots[2].atFirstPresent);
    EXPECT_FALSE(o.screenshots[2].atEnd);
    EXPECT_EQ(o.screenshots[2].path, (folder / "c.png").string());
    EXPECT_EQ(o.summary, (folder / "s.json").string());
    EXPECT_EQ(o.os, "iPhone OS 9");
    EXPECT_EQ(o.lang, "ru");
    EXPECT_TRUE(o.debug);
    EXPECT_EQ(o.ads, "none");
    // Without --ads the option stays empty rather than taking one of its named values.
    EXPECT_EQ(HarnessOptions::parse({}).ads, std::nullopt);
    EXPECT_TRUE(HarnessOptions::parse({"--help"}).help);
    EXPECT_NE(HarnessOptions::usage().find("--screenshot-at FRAME:PATH"), std::string::npos);
    // It says where this machine keeps the record.
    EXPECT_NE(HarnessOptions::usage().find("here " + platform::SharedObject::directory() + ".\n"),
              std::string::npos);
    fs::remove_all(folder);
}

TEST(HarnessOptions, ABadArgumentIsNamed) {
    struct Case {
        Args args;
        std::string message;
    };
    // Each case gives one argument list and its exact message. The --screen values show that each
    // side must be 1 to 8191, and that an empty or negative side is named as typed. The two
    // --screenshot-at ranges show that a headless run with no --frames ends at frame 60.
    const Case cases[] = {
        {{"--fullscreen"}, "zolvane: unknown argument \"--fullscreen\" (see --help)"},
        {{"--frames"}, "zolvane: --frames needs N"},
        {{"--screen", "640"},
         "zolvane: bad value \"640\" for --screen: expected WIDTHxHEIGHT, such as 768x1024"},
        {{"--screen", "640x"},
         "zolvane: bad value \"\" for --screen: expected a whole number from 1 to 8191"},
        {{"--screen", "0x960"},
         "zolvane: bad value \"0\" for --screen: expected a whole number from 1 to 8191"},
        {{"--screen", "-640x960"},
         "zolvane: bad value \"-640\" for --screen: expected a whole number from 1 to 8191"},
        // Larger than the GPU layer's back buffer or the native stage's bitmap can be.
        {{"--screen", "16384x1"},
         "zolvane: bad value \"16384\" for --screen: expected a whole number from 1 to 8191"},
        {{"--screen", "640x8192"},
         "zolvane: bad value \"8192\" for --screen: expected a whole number from 1 to 8191"},
        {{"--frames", "12a"},
         "zolvane: bad value \"12a\" for --frames: expected a whole number from 1 to 10000000"},
        {{"--frames", "99999999999999999999"},
         "zolvane: bad value \"99999999999999999999\" for --frames: expected a whole number from 1 to "
         "10000000"},
        {{"--seed", "-1"},
         "zolvane: bad value \"-1\" for --seed: expected a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "zolvane: bad value \"18446744073709551616\" for --seed: expected a whole number from 0 to "
         "18446744073709551615"},
        {{"--headless", "--dt", "0"}, "zolvane: bad value \"0\" for --dt: expected seconds from 0.001 to 1"},
        {{"--headless", "--dt", "nan"},
         "zolvane: bad value \"nan\" for --dt: expected seconds from 0.001 to 1"},
        {{"--dt", "0.02"}, "zolvane: --dt needs --headless (a window runs in real time)"},
        {{"--screenshot-at", "out.png"},
         "zolvane: bad value \"out.png\" for --screenshot-at: expected FRAME:PATH, such as 120:out.png"},
        {{"--screenshot-at", "0:out.png"},
         "zolvane: bad value \"0\" for --screenshot-at: expected a whole number from 1 to 10000000"},
        {{"--headless", "--screenshot-at", "61:out.png"},
         "zolvane: --screenshot-at 61 comes after the last frame, 60"},
        {{"--frames", "10", "--screenshot-at", "11:out.png"},
         "zolvane: --screenshot-at 11 comes after the last frame, 10"},
        {{"--summary", "/no/such/folder/out.json"},
         "zolvane: cannot write /no/such/folder/out.json (--summary): its folder is missing or read-only"},
        {{"--summary", "/"}, "zolvane: bad value \"/\" for --summary: expected a file to write"},
        {{"--script", "/no/such/script"}, "zolvane: cannot read the script /no/such/script (--script)"},
        {{"--ads", "some"}, "zolvane: bad value \"some\" for --ads: expected placeholder or none"},
        {{"--config", "/no/such/config.json"},
         "zolvane: cannot read the configuration /no/such/config.json (--config)"},
        {{"--data-dir", "/proc/zolvane"}, "zolvane: cannot use the data folder /proc/zolvane (--data-dir)"},
    };
    // Several cases begin with the same flag, so the trace narrows a failure to that flag and the
    // expected text tells the cases apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(usageError(c.args), c.message);
    }
}

// Runs the program's entry point in this process; its standard error as lines.
int runMain(std::vector<std::string> args, std::vector<std::string>& lines) {
    // The program name goes in front as argv[0]. Args is taken by value, so the strings that argv
    // points into live until main returns.
    args.insert(args.begin(), "zolvane");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Everything main prints to standard error is collected, so the caller can compare the exact
    // lines.
    testing::internal::CaptureStderr();
    const int status = zolvane::Harness::main(static_cast<int>(argv.size()), argv.data());
    std::istringstream printed(testing::internal::GetCapturedStderr());
    lines.clear();
    for (std::string line; std::getline(printed, line);)
        lines.push_back(line);
    return status;
}

// A pipe would block the start before any message, a device would never end.
TEST(HarnessOptions, AFileToReadMustBeARegularOne) {
    const fs::path folder =
        fs::temp_directory_path() / ("zolvane-hostile-options-" + std::to_string(getpid()));
    // The folder is cleared and made again, so each hostile file is created at a fresh path.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "input").string();
    for (const auto& hostile : testing_support::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        // Each kind of hostile file is made at the same path, so whatever the previous one left
        // there is removed first.
        fs::remove(path);
        ASSERT_TRUE(hostile.make(path));
        // Both options that read a file must refuse it with their usual "cannot read" message
        // rather than hang or read without end.
        EXPECT_EQ(usageError({"--config", path}),
                  "zolvane: cannot read the configuration " + path + " (--config)");
        EXPECT_EQ(usageError({"--script", path}), "zolvane: cannot read the script " + path + " (--script)");
    }
    fs::remove(path);
    // Through the real entry point, the first hostile kind must end the run with status 2 and
    // exactly one line on standard error, the same message parsing gives.
    ASSERT_TRUE(testing_support::hostileFiles()[0].make(path));
    std::vector<std::string> lines;
    EXPECT_EQ(runMain({"--headless", "--config", path}, lines), 2);
    EXPECT_EQ(lines,
              std::vector<std::string>{"zolvane: cannot read the configuration " + path + " (--config)"});
    fs::remove_all(folder);
}

// Beyond what --screen takes: the GPU layer refuses such a back buffer when the engine sets it up.
TEST(Harness, ABackBufferTheGpuLayerRefusesEndsTheRunWithOneLine) {
    // Options are filled in directly, skipping parse, so a width above the 8191 that --screen
    // allows reaches the engine.
    HarnessOptions options;
    options.headless = true;
    options.frames = 3;
    // The expected message shows this width as 8193, one past the limit the GPU layer reports,
    // 8192.
    options.screenWidth = platform::Context3D::kMaxBackBufferSize + 1;
    options.screenHeight = 2;
    testing::internal::CaptureStderr();
    const int status = zolvane::Harness::run(options);
    const std::string text = testing::internal::GetCapturedStderr();
    std::istringstream printed(text);
    std::vector<std::string> failures;
    // The filter keeps only the harness's own lines and anything mentioning an error or
    // configureBackBuffer. Any extra report of the same failure would appear as a second entry and
    // fail the comparison.
    for (std::string line; std::getline(printed, line);)
        if (line.rfind("zolvane:", 0) == 0 || line.find("Error") != std::string::npos ||
            line.find("configureBackBuffer") != std::string::npos)
            failures.push_back(line);
    // Status 1 is a failure after the options were accepted, unlike the 2 that usage errors
    // return.
    EXPECT_EQ(status, 1) << text;
    EXPECT_EQ(failures,
              std::vector<std::string>{"zolvane: the game cannot start: Context3D.configureBackBuffer: "
                                       "the size 8193 x 2 is outside 1 to 8192"});
}

TEST(Harness, ABadConfigurationFileStopsTheRunBeforeItStarts) {
    const fs::path file =
        fs::temp_directory_path() / ("zolvane-config-" + std::to_string(getpid()) + ".json");
    // The file is valid JSON, but its only key is unknown, so the failure must come from checking
    // the configuration, not from reading it.
    std::ofstream(file) << R"({"no_such_key": "x"})";
    std::string argv0 = "zolvane", headless = "--headless", flag = "--config", path = file.string();
    char* argv[] = {argv0.data(), headless.data(), flag.data(), path.data()};
    testing::internal::CaptureStderr();
    const int status = zolvane::Harness::main(4, argv);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The file is removed before the checks, so it is cleaned up whatever the result.
    fs::remove(file);
    EXPECT_EQ(status, 2);
    // The message must name the offending key.
    EXPECT_NE(printed.find("no_such_key"), std::string::npos) << printed;
}

// An environment variable set for the life of the object, then put back.
class ScopedVariable {
public:
    // The old value is copied into mOld, so it survives the setenv that follows.
    ScopedVariable(const char* name, const char* value) : mName(name) {
        if (const char* old = getenv(name)) mOld = old;
        setenv(name, value, 1);
    }
    // mOld being empty means the variable was unset before, so it is removed again, not left set
    // to an empty value.
    ~ScopedVariable() {
        if (mOld) {
            setenv(mName, mOld->c_str(), 1);
        } else {
            unsetenv(mName);
        }
    }
    // Copying is deleted so that only one object restores the variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, not a copy: the name passed in must outlive the object. String
    // literals are used here.
    const char* mName;
    // Empty when the variable was unset, which tells that case apart from one set to an empty
    // string.
    std::optional<std::string> mOld;
};

TEST(Harness, WithoutASoundDeviceTheTerminalHearsOfItOnceInTheGamesWords) {
    // ALSA led to a configuration that is not there fails its device search wherever the test
    // runs, with a sound card or without, and tells each step of it on standard error.
    const ScopedVariable audio("SDL_AUDIODRIVER", "alsa");
    const ScopedVariable configuration("ALSA_CONFIG_PATH", "/nonexistent/zolvane/asound.conf");
    // The offscreen video driver lets the child run without a display.
    const ScopedVariable video("SDL_VIDEODRIVER", "offscreen");
    const fs::path work = fs::temp_directory_path() / ("zolvane-no-sound-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // The built program runs as a child process, so the sound library's own standard-error output
    // can be collected. Both output streams go to log.txt, and the data folder is kept inside the
    // work folder.
    const int status =
        testing_support::runToEnd(ZOLVANE_PROGRAM, {"--frames", "1", "--data-dir", (work / "data").string()},
                                  (work / "log.txt").string());
    std::ifstream in(work / "log.txt");
    std::stringstream log;
    log << in.rdbuf();
    // The work folder is removed before the assertions, so a failure still cleans up; the log text
    // is already copied into the stream.
    fs::remove_all(work);
    ASSERT_EQ(status, 0) << log.str();

    std::vector<std::string> aboutSound;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
        // No line may begin with "ALSA lib": the library's own reports of its device search must
        // not reach the terminal.
        EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;
        if (line.find("Sound output") != std::string::npos) aboutSound.push_back(line);
    }
    // Exactly one line about sound, telling that the game goes on silently.
    ASSERT_EQ(aboutSound.size(), 1u) << log.str();
    EXPECT_EQ(aboutSound[0].rfind("Sound output is not available: ", 0), 0u) << aboutSound[0];
    EXPECT_NE(aboutSound[0].find("; playing silently"), std::string::npos) << aboutSound[0];
}

TEST(InputScript, ReadsTimedTapsAndKeysInFrameOrder) {
    // The actions come out ordered by frame, not by file order. Frame 200 appears first in the
    // text but ends up last. The two frame-120 actions keep their file order, tap before key.
    // Comment lines, blank lines and trailing # comments are skipped.
    const InputScript script = InputScript::parse("# a run\n"
                                                  "frame 200 key 77\n"
                                                  "\n"
                                                  "frame 120 tap 160 300.5   # the first step\n"
                                                  "frame 120 key 16777238\n",
                                                  "run.txt");
    ASSERT_EQ(script.actions().size(), 3u);
    using Kind = InputScript::Action::Kind;
    EXPECT_EQ(script.actions()[0].frame, 120);
    EXPECT_EQ(script.actions()[0].kind, Kind::Tap);
    EXPECT_EQ(script.actions()[0].x, 160);
    // Coordinates may be fractional.
    EXPECT_EQ(script.actions()[0].y, 300.5);
    EXPECT_EQ(script.actions()[1].kind, Kind::Key);
    EXPECT_EQ(script.actions()[1].keyCode, 16777238u);
    EXPECT_EQ(script.actions()[2].frame, 200);
    EXPECT_EQ(script.actions()[2].keyCode, 77u);
}

TEST(InputScript, ALineItCannotReadIsNamedWithItsNumber) {
    struct Case {
        const char* line;
        const char* why;
    };
    // The rejected lines cover a missing, zero or non-numeric frame; a missing, non-numeric or
    // infinite coordinate; a missing or negative key code; and an unknown action word.
    const Case cases[] = {
        {"tap 1 2", "no frame number from 1"},
        {"frame 0 tap 1 2", "no frame number from 1"},
        {"frame x key 1", "no frame number from 1"},
        {"frame 3 tap 1", "a tap needs two coordinates"},
        {"frame 3 tap 1 y", "a tap needs two coordinates"},
        {"frame 3 tap 1 inf", "a tap needs two coordinates"},
        {"frame 3 key", "a key needs one key code"},
        {"frame 3 key -4", "a key needs one key code"},
        {"frame 3 swipe 1 2", "unknown action \"swipe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            InputScript::parse(std::string("frame 1 key 32\n") + c.line + "\n", "run.txt");
            ADD_FAILURE() << "no error";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("zolvane: run.txt:2: ") + c.why + " in \"" + c.line +
                          "\"; expected \"frame N tap X Y\" or \"frame N key CODE\"");
        }
    }
}

TEST(Harness, TheWindowKeepsTheDeviceShapeWithinTheDesktop) {
    struct Case {
        int deviceWidth, deviceHeight, desktopWidth, desktopHeight;
        double pixelsPerCoordinate;
        int width, height;
    };
    // Each case gives the device size, the desktop size and the pixels per coordinate, then the
    // window size the test expects.
    const Case cases[] = {
        // Fits as it is.
        {640, 960, 1920, 1200, 1, 640, 960},
        // At most 90 % of the desktop's height.
        {640, 1136, 1920, 1080, 1, 548, 972},
        {1125, 2436, 1920, 1080, 1, 449, 972},
        // A narrow desktop limits the width.
        {1536, 2048, 1000, 4000, 1, 1000, 1333},
        // On a display of two pixels per coordinate, a window of half the pixels.
        {640, 960, 1440, 900, 2, 320, 480},
        {1536, 2048, 1440, 900, 2, 608, 810},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceWidth) + "x" + std::to_string(c.deviceHeight));
        EXPECT_EQ(zolvane::Harness::windowSize(c.deviceWidth, c.deviceHeight, c.desktopWidth, c.desktopHeight,
                                               c.pixelsPerCoordinate),
                  std::make_pair(c.width, c.height));
    }
}

} // namespace
