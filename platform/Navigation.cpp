#include "platform/Navigation.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "platform/Log.h"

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

bool hasScheme(const std::string& url, const char* scheme) {
    const size_t length = std::strlen(scheme);
    if (url.size() <= length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

bool acceptable(const std::string& url) {
    if (!hasScheme(url, "http://") && !hasScheme(url, "https://") && !hasScheme(url, "mailto:")) return false;
    // One argument of one line: no control characters.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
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
    if (!acceptable(url)) {
        trace("navigateToURL: refused \"" + url + "\"");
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
