#pragma once

#include <string>

namespace platform {

// What the runtime tells about itself and the device.
class Capabilities {
public:
    Capabilities() = delete;

    // The platform code, one blank and the version numbers separated by commas: "LNX 15,0,0,0".
    static const std::string& version();
    // Whether the runtime checks its programs as a debugging runtime does (on in tests).
    static bool isDebugger();
    // "Desktop" here; a phone's runtime says so too.
    static const std::string& playerType();
    // The operating system's name and version, as "Linux 6.1.0".
    static const std::string& os();
    // The user's language as a two-letter code ("en"), from the environment's locale.
    static const std::string& language();

    // Tests: another runtime's answers.
    static void setVersion(std::string version);
    static void setDebugger(bool debugger);
    static void setLanguage(std::string language);
    static void setOs(std::string os);
};

} // namespace platform
