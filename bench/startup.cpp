// Start-up: from starting the game's program to its first presented frame, headless, in
// milliseconds; the median of several runs. The program writes its first frame as a picture
// into a named pipe (--screenshot-at 1:PIPE); the time is taken when it opens the pipe, that is
// once the frame has been drawn and presented. Each run starts with a fresh record.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void StartToFirstFrame(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("zolvane-startup-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string pipe = (folder / "first-frame.png").string();
    std::string program = ZOLVANE_PROGRAM;
    std::string headless = "--headless";
    std::string frames = "--frames";
    std::string one = "1";
    std::string screenshot = "--screenshot-at";
    std::string target = "1:" + pipe;
    char* argv[] = {program.data(),    headless.data(), frames.data(), one.data(),
                    screenshot.data(), target.data(),   nullptr};
    for (auto _ : state) {
        fs::remove(pipe);
        if (mkfifo(pipe.c_str(), 0600) != 0) {
            state.SkipWithError("no named pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        // Opening for reading waits until the program opens the pipe to write its first frame.
        const int frame = open(pipe.c_str(), O_RDONLY);
        const auto presented = std::chrono::steady_clock::now();
        char buffer[65536];
        while (frame >= 0 && read(frame, buffer, sizeof buffer) > 0) {
        }
        if (frame >= 0) close(frame);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(presented - start).count());
    }
    fs::remove_all(folder);
}
BENCHMARK(StartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
