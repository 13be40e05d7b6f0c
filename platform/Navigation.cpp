#include "platform/Navigation.h"

#include "platform/DesktopOpener.h"
#include "platform/Log.h"
#include "platform/Url.h"

#include <algorithm>

namespace platform {

namespace {

struct NavigationState {
    std::vector<std::string> requested;
    bool desktop = false;
    std::vector<std::string> storeSchemes;
};

NavigationState& navigationState() {
    static NavigationState sState;
    return sState;
}

} // namespace

void navigateToURL(const std::string& url) {
    if (!Navigation::opens(Url(url))) {
        trace("navigateToURL: refused \"" + logSafe(url) + "\"");
        return;
    }
    navigationState().requested.push_back(url);
    if (navigationState().desktop) DesktopOpener::open(url);
}

// Web, store and mail links only: anything else could start whatever the desktop runs for its
// scheme.
bool Navigation::opens(const Url& url) {
    return url.web() || isStorePage(url) || (url.scheme() == "mailto" && url.complete());
}

bool Navigation::isStorePage(const Url& url) {
    const std::vector<std::string>& schemes = navigationState().storeSchemes;
    return url.hierarchical() && std::find(schemes.begin(), schemes.end(), url.scheme()) != schemes.end();
}

void Navigation::setStoreSchemes(std::vector<std::string> schemes) {
    // An http or https address is a link only when it is a web address, whatever a store names.
    std::erase_if(schemes, [](const std::string& scheme) { return scheme == "http" || scheme == "https"; });
    navigationState().storeSchemes = std::move(schemes);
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
