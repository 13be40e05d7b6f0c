#include "platform/Navigation.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/DesktopOpener.h"
#include "platform/Log.h"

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

} // namespace

void navigateToURL(const std::string& url) {
    if (!acceptable(url)) {
        trace("navigateToURL: refused \"" + url + "\"");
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
