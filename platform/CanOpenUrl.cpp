/*
 * Answers whether a URL's scheme has a handler, either from a configured set of schemes or, when
 * the desktop is enabled, by running the desktop's query program and reading what it prints. Every
 * call shares one process-wide state: the desktop switch, the configured set and the desktop
 * answers already given. Each scheme therefore costs at most one query until reset.
 * setInstalledSchemes and reset replace parts of that state, while canOpen only adds to the
 * remembered answers.
 */
#include "platform/CanOpenUrl.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/DesktopProgram.h"
#include "platform/Log.h"
#include "platform/ServiceCalls.h"
#include "platform/Url.h"

namespace platform {

namespace {

// The handler table answers at once; a desktop that hangs is not waited for longer.
constexpr int kQueryTimeoutMs = 2000;
// Reading stops once the reply holds at least this many bytes, so a program that keeps writing
// cannot grow it without end.
constexpr size_t kMaxReply = 4096;

struct CanOpenUrlState {
    bool desktop = false;
    std::set<std::string> installed;
    // Desktop answers by scheme, true or false, kept for the session. The configured set is not
    // consulted while the desktop is on.
    std::map<std::string, bool> remembered;
};

CanOpenUrlState& canOpenUrlState() {
    static CanOpenUrlState sState;
    return sState;
}

// Whether the desktop names a handler for the scheme.
bool desktopHandles(const std::string& scheme) {
    // The child writes into pipeEnds[1]. The parent closes its own copy right after the start, so
    // a read sees end of file once the child exits.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        trace("CanOpenUrl: cannot ask the desktop: " + std::string(std::strerror(errno)));
        return false;
    }
    pid_t pid = 0;
    const int spawned = DesktopProgram::start({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme},
                                              pid, pipeEnds[1], DesktopProgram::Errors::Discarded);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        trace("CanOpenUrl: cannot start xdg-mime: " + std::string(std::strerror(spawned)));
        return false;
    }

    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    bool timedOut = false;
    // Each pass waits only for what remains of the deadline, so interrupted waits and partial
    // reads cannot stretch the total beyond kQueryTimeoutMs.
    while (reply.size() < kMaxReply) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[512];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        reply.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    // A child that missed the deadline is killed before it is reaped, so waitpid does not wait on
    // it.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        trace("CanOpenUrl: xdg-mime did not answer for " + scheme);
        return false;
    }
    // The query counts only when the program exits with 0 and prints something other than white
    // space; an empty reply means no handler is named.
    const bool named = reply.find_first_not_of(" \t\r\n") != std::string::npos;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && named;
}

} // namespace

bool CanOpenUrl::canOpen(const std::string& url) {
    ServiceCalls::record("CanOpenUrl.canOpen", url);
    const std::string scheme = Url(url).scheme();
    if (scheme.empty()) return false;
    CanOpenUrlState& s = canOpenUrlState();
    // With the desktop off, the lower-cased set from setInstalledSchemes decides alone and nothing
    // is remembered.
    if (!s.desktop) return s.installed.count(scheme) != 0;
    auto found = s.remembered.find(scheme);
    if (found != s.remembered.end()) return found->second;
    const bool handled = desktopHandles(scheme);
    s.remembered.emplace(scheme, handled);
    return handled;
}

bool CanOpenUrl::desktopEnabled() noexcept {
    return canOpenUrlState().desktop;
}
void CanOpenUrl::setDesktopEnabled(bool value) noexcept {
    canOpenUrlState().desktop = value;
}

void CanOpenUrl::setInstalledSchemes(std::set<std::string> schemes) {
    canOpenUrlState().installed.clear();
    for (std::string scheme : schemes) {
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        canOpenUrlState().installed.insert(std::move(scheme));
    }
}

void CanOpenUrl::reset() {
    canOpenUrlState() = CanOpenUrlState();
}

} // namespace platform
