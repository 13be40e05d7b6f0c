#pragma once

#include <string>
#include <vector>

namespace platform {

class Url;

// Hands a web, store or mail link to the system: a web address (http or https, see `Url::web`),
// a store page (`Navigation::isStorePage`) or a complete "mailto" address is recorded and, when
// opening on the desktop is on (a program in a window), given to the desktop's opener
// (DesktopOpener), whose note tells the player whether anything opened it. Any other link is
// refused with a logged line. Returns at once; nothing is reported back to the caller.
void navigateToURL(const std::string& url);

// The links `navigateToURL` accepted, in order, and the rule it takes them by.
class Navigation {
public:
    Navigation() = delete;

    // Whether `navigateToURL` hands the link on.
    static bool opens(const Url& url);
    // A "scheme://rest" address in one of the store schemes: a store page the deployment links
    // to in a scheme of its own.
    static bool isStorePage(const Url& url);
    // The schemes of the store pages the deployment names (http and https are left to the web
    // addresses' rule); none by default.
    static void setStoreSchemes(std::vector<std::string> schemes);

    static const std::vector<std::string>& requested();
    static void clear();

    // Off by default: headless runs and tests only record.
    static bool desktopEnabled();
    static void setDesktopEnabled(bool value);
};

} // namespace platform
