#include "platform/Navigation.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/Log.h"
#include "platform/Url.h"

extern char** environ;

namespace platform {

namespace {

struct State {
    std::vector<std::string> requested;
    bool desktop = false;
};

State& state() {
    static State sState;
    return sState;
}

// Web and mail links only: anything else could start whatever the desktop runs for its scheme.
bool acceptable(const Url& url) {
    return url.web() || (url.scheme() == "mailto" && url.complete());
}

void openOnDesktop(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int status = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (status != 0) {
        trace("navigateToURL: cannot start xdg-open: " + std::string(std::strerror(status)));
        return;
    }
    // Reaped in the background, so that the opener never lingers as a zombie.
    std::thread([pid] {
        int ignored = 0;
        waitpid(pid, &ignored, 0);
    }).detach();
}

} // namespace

void navigateToURL(const std::string& url) {
    if (!acceptable(Url(url))) {
        trace("navigateToURL: refused \"" + logSafe(url) + "\"");
        return;
    }
    state().requested.push_back(url);
    if (state().desktop) openOnDesktop(url);
}

const std::vector<std::string>& Navigation::requested() {
    return state().requested;
}
void Navigation::clear() {
    state().requested.clear();
}
bool Navigation::desktopEnabled() {
    return state().desktop;
}
void Navigation::setDesktopEnabled(bool value) {
    state().desktop = value;
}

} // namespace platform
