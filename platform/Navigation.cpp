#include "platform/Navigation.h"

#include "platform/DesktopOpener.h"
#include "platform/Log.h"
#include "platform/Url.h"

namespace platform {

namespace {

struct NavigationState {
    std::vector<std::string> requested;
    bool desktop = false;
};

NavigationState& navigationState() {
    static NavigationState sState;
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
    navigationState().requested.push_back(url);
    if (navigationState().desktop) DesktopOpener::open(url);
}

const std::vector<std::string>& Navigation::requested() {
    return navigationState().requested;
}
void Navigation::clear() {
    navigationState().requested.clear();
}
bool Navigation::desktopEnabled() {
    return navigationState().desktop;
}
void Navigation::setDesktopEnabled(bool value) {
    navigationState().desktop = value;
}

} // namespace platform
