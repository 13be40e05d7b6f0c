/*
 * Runs a program with its standard output on a pipe, counts the single bytes it writes there, and
 * kills and reaps it once the wanted count is reached or the pipe ends first.
 */
#include "tests/support/KilledWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

int killAfterAnnouncements(const std::string& program, const std::vector<std::string>& arguments,
                           int announcements) {
    // argv is the program path followed by the arguments; its pointers point into `words`, which
    // must stay alive until posix_spawn returns.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    // Above the standard descriptors, so that the child's dup2 onto its output really copies.
    const int readEnd = fcntl(pipeEnds[0], F_DUPFD_CLOEXEC, 10);
    const int writeEnd = fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close, or read would never see end of file after the child exits
    // and the loop would block.
    close(writeEnd);
    if (spawned != 0) {
        close(readEnd);
        return -1;
    }

    int heard = 0;
    char byte = 0;
    // Ends at the count or at end of file: asked for 3, a child that writes 2 bytes and exits
    // yields 2.
    while (heard < announcements && read(readEnd, &byte, 1) == 1)
        ++heard;
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(readEnd);
    return heard;
}

} // namespace testing_support
