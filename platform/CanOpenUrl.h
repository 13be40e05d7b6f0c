#pragma once

#include <set>
#include <string>

namespace platform {

// The installed-app check: whether an installed application handles a URL's scheme ("name://").
// On the desktop (off by default) it asks the desktop's handler table, running `xdg-mime query
// default x-scheme-handler/<scheme>` as its own process without a shell, and remembers each
// answer for the session; headless runs and tests answer from a configured set of schemes.
// A URL without a well-formed scheme (`Url::scheme`) is never handled; schemes are compared in
// lower case.
class CanOpenUrl {
public:
    CanOpenUrl() = delete;

    static bool canOpen(const std::string& url);

    static bool desktopEnabled() noexcept;
    static void setDesktopEnabled(bool value) noexcept;
    // The schemes that count as handled when the desktop is not asked.
    static void setInstalledSchemes(std::set<std::string> schemes);
    // Tests: desktop off, no scheme installed, nothing remembered.
    static void reset();
};

} // namespace platform
