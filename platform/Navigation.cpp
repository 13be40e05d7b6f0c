#include "platform/Navigation.h"

#include "platform/DesktopOpener.h"
#include "platform/Log.h"
#include "platform/Url.h"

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

} // namespace

void navigateToURL(const std::string& url) {
    if (!acceptable(Url(url))) {
        trace("navigateToURL: refused \"" + logSafe(url) + "\"");
        return;
    }
    state().requested.push_back(url);
    if (state().desktop) DesktopOpener::open(url);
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
