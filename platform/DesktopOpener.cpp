#include "platform/DesktopOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/DesktopProgram.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/NativeOverlay.h"

namespace platform {

namespace {

// Enough of a link to recognise it; a note is a few short lines.
constexpr size_t kLinkShown = 160;

int& patience() {
    static int sPatience = DesktopOpener::kPatience;
    return sPatience;
}

void announce(DesktopOpener::Outcome outcome, const std::string& url) {
    const bool opened = outcome == DesktopOpener::Outcome::Opened;
    trace("navigateToURL: " + std::string(opened ? "opened " : "no application opens ") + logSafe(url));
    NativeOverlay::note(DesktopOpener::noteText(outcome, url), DesktopOpener::kNoteTime);
}

void post(DesktopOpener::Outcome outcome, const std::string& url) {
    MainLoop::instance().post([outcome, url] { announce(outcome, url); });
}

// How often a watch looks at the opener, in milliseconds: closely while its outcome is unknown;
// then, on the main loop, now and then until it ends, for a browser it started in the foreground
// may run for hours.
constexpr int kLookInterval = 10;
constexpr int kReapInterval = 1000;

// What an opener that `waitpid` reported as `ended` (0 while it still runs) came to: a failure
// within the patience means nothing took the link; one still running then has started what opens
// it.
DesktopOpener::Outcome outcomeOf(pid_t pid, pid_t ended, int status) {
    const bool failed = ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return failed ? DesktopOpener::Outcome::NothingOpens : DesktopOpener::Outcome::Opened;
}

// Waits for the opener, tells its outcome, then reaps it, so that it never lingers as a zombie.
void watch(pid_t pid, const std::string& url, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookInterval));
    if (ended < 0 && errno == EINTR) ended = 0;
    post(outcomeOf(pid, ended, status), url);
    if (ended == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
}

// The watch without a thread of its own: the main loop looks at the opener on its timers, with the
// same patience in real time, tells the outcome once and reaps the opener once it ends.
void look(pid_t pid, const std::string& url, std::chrono::steady_clock::time_point deadline, bool told) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
        if (!told && std::chrono::steady_clock::now() >= deadline) {
            announce(DesktopOpener::Outcome::Opened, url);
            told = true;
        }
        MainLoop::instance().schedule(told ? kReapInterval : kLookInterval,
                                      [pid, url, deadline, told] { look(pid, url, deadline, told); });
        return;
    }
    if (!told) announce(outcomeOf(pid, ended, status), url);
}

ThreadStarter& watcherStarter() {
    static ThreadStarter sStarter = systemThread;
    return sStarter;
}

} // namespace

bool DesktopOpener::open(const std::string& url) {
    pid_t pid = 0;
    const int status = DesktopProgram::start({"xdg-open", url}, pid);
    if (status != 0) {
        trace("navigateToURL: cannot start xdg-open: " + std::string(std::strerror(status)));
        post(Outcome::NothingOpens, url);
        return false;
    }
    const int wait = patience();
    try {
        watcherStarter()([pid, url, wait] { watch(pid, url, wait); }).detach();
    } catch (const std::system_error&) {
        // No thread can be made (the system's limit of threads reached): the main loop watches.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
        MainLoop::instance().schedule(kLookInterval,
                                      [pid, url, deadline] { look(pid, url, deadline, false); });
    }
    return true;
}

void DesktopOpener::setPatience(int milliseconds) {
    patience() = milliseconds;
}

void DesktopOpener::setThreadStarter(ThreadStarter start) {
    watcherStarter() = start ? std::move(start) : systemThread;
}

std::string DesktopOpener::noteText(Outcome outcome, const std::string& url) {
    std::string shown = url;
    if (shown.size() > kLinkShown) {
        // Cut between characters, never inside one.
        size_t cut = kLinkShown;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown = shown.substr(0, cut) + "\u2026";
    }
    return (outcome == Outcome::Opened ? "Opened " : "No application opens ") + shown;
}

} // namespace platform
