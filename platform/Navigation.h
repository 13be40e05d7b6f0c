#pragma once

#include <string>
#include <vector>

namespace platform {

// Hands a web or mail link to the system: a web address (http or https, see `Url::web`) or a
// complete "mailto" address is recorded and, when opening on the desktop is on (a program in a
// window), given to the desktop's opener (DesktopOpener), whose note tells the player whether
// anything opened it. Any other link is refused with a logged line. Returns at once; nothing is
// reported back to the caller.
void navigateToURL(const std::string& url);

// The links `navigateToURL` accepted, in order.
class Navigation {
public:
    Navigation() = delete;

    static const std::vector<std::string>& requested();
    static void clear();

    // Off by default: headless runs and tests only record.
    static bool desktopEnabled();
    static void setDesktopEnabled(bool value);
};

} // namespace platform
