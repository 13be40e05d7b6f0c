/*
 * Starts test programs with posix_spawn, without a shell, passing them this process's environment.
 * `killAfterAnnouncements` redirects the child's standard output into a pipe, counts the bytes it
 * writes, then kills it. `runToEnd` sends standard error to a file and waits for exit. Both build
 * their argument vector through `spawn` and reap the child through `waitFor`, which retries
 * `waitpid` when a signal interrupts it.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The global environment block, passed to posix_spawn so each child inherits this process's
// variables.
extern char** environ;

namespace testing_support {
namespace {

// Starts PROGRAM with ARGUMENTS and the file actions given: the child's pid, or -1.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const posix_spawn_file_actions_t& actions) {
    // `words` owns the strings, and `argv` points into them, so it must stay alive through the
    // posix_spawn call. The program path is argv[0], and a null pointer ends the list.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn does not search PATH, so `program` must be a path to the executable.
    return posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 ? child : -1;
}

// Loops only while `waitpid` fails with EINTR; any other failure returns the initial status of 0.
int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

int killAfterAnnouncements(const std::string& program, const std::vector<std::string>& arguments,
                           int announcements) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    // Above the standard descriptors, so that the child's dup2 onto its output really copies.
    const int readEnd = fcntl(pipeEnds[0], F_DUPFD_CLOEXEC, 10);
    // Both ends close on exec, so the only descriptor the child keeps is the copy that dup2 puts
    // at 1, which does not carry the flag.
    const int writeEnd = fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    const pid_t child = spawn(program, arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that, once the child exits, `read` sees end of file
    // instead of blocking forever.
    close(writeEnd);
    if (child < 0) {
        close(readEnd);
        return -1;
    }

    // Counts one byte per read until the count is reached or the pipe closes. With 3 announcements
    // asked and a child that writes 2 then exits, the result is 2.
    int heard = 0;
    char byte = 0;
    while (heard < announcements && read(readEnd, &byte, 1) == 1)
        ++heard;
    ::kill(child, SIGKILL);
    waitFor(child);
    close(readEnd);
    return heard;
}

int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& errorLog) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = spawn(program, arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0) return -1;
    const int status = waitFor(child);
    // A child ended by signal 11 reports 128 + 11 = 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_support
