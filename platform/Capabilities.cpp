/*
 * Holds what the runtime reports about itself in one process-wide state, built on first use, that
 * reads the operating system from uname and the language from the locale environment. The setters
 * overwrite fields for tests. The getters return references into that same state, so a later
 * setter also changes what an earlier reference shows.
 */
#include "platform/Capabilities.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace platform {
namespace {

struct CapabilitiesState {
    std::string version = "LNX 15,0,0,0";
#ifdef NDEBUG
    // Builds with NDEBUG answer false, other builds true, until setDebugger changes it.
    bool debugger = false;
#else
    bool debugger = true;
#endif
    std::string playerType = "Desktop";
    std::string os;
    std::string language;
};

std::string systemName() {
    utsname name{};
    // If uname fails, the name falls back to "Linux" without a release.
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

// The first two letters of the locale ("fr_FR.UTF-8" gives "fr"); "en" when none is set.
std::string localeLanguage() {
    // Variables are tried in this order. An unset or empty one is skipped, a C or POSIX locale
    // ends the search with "en", and a one-character value passes on to the next variable.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string text(value);
        if (text == "C" || text == "POSIX" || text.rfind("C.", 0) == 0) break;
        if (text.size() >= 2) return text.substr(0, 2);
    }
    return "en";
}

CapabilitiesState& capabilitiesState() {
    static CapabilitiesState s = [] {
        CapabilitiesState initial;
        initial.os = systemName();
        initial.language = localeLanguage();
        return initial;
    }();
    return s;
}

} // namespace

const std::string& Capabilities::version() {
    return capabilitiesState().version;
}
bool Capabilities::isDebugger() {
    return capabilitiesState().debugger;
}
const std::string& Capabilities::playerType() {
    return capabilitiesState().playerType;
}
const std::string& Capabilities::os() {
    return capabilitiesState().os;
}
const std::string& Capabilities::language() {
    return capabilitiesState().language;
}

void Capabilities::setVersion(std::string version) {
    capabilitiesState().version = std::move(version);
}
void Capabilities::setDebugger(bool debugger) {
    capabilitiesState().debugger = debugger;
}
void Capabilities::setLanguage(std::string language) {
    capabilitiesState().language = std::move(language);
}
void Capabilities::setOs(std::string os) {
    capabilitiesState().os = std::move(os);
}

} // namespace platform
