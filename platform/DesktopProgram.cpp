#include "platform/DesktopProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

namespace {

// The file actions that leave the child its three standard streams only.
int prepare(posix_spawn_file_actions_t& actions, int output, DesktopProgram::Errors errors) {
    int failed = 0;
    if (output >= 0) failed = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (!failed && errors == DesktopProgram::Errors::Discarded)
        failed = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Last, so that the copies above are made before the originals go.
    if (!failed) failed = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    return failed;
}

} // namespace

int DesktopProgram::start(const std::vector<std::string>& arguments, pid_t& pid, int output, Errors errors) {
    if (arguments.empty()) return EINVAL;
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (const int failed = posix_spawn_file_actions_init(&actions)) return failed;
    int failed = prepare(actions, output, errors);
    if (!failed) failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

} // namespace platform
