#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"

namespace platform {

// What was asked of the platform's services (leaderboards, the share sheet, the rating prompt,
// the installed-app check, the ad networks), in order: one line per call, the class and the
// operation followed by the arguments as text ("GameCenter.reportScoreForCategory 42
// leaderboard_zolvane 0"). Tests and the program's summary read it; it is kept for the process.
class ServiceCalls {
public:
    ServiceCalls() = delete;

    template <class... T> static void record(const char* operation, const T&... arguments) {
        std::string line = operation;
        ((line += " ", line += Value(arguments).toString()), ...);
        add(std::move(line));
    }

    static const std::vector<std::string>& all();
    // The lines that start with `prefix` ("AdMob.").
    static std::vector<std::string> startingWith(const std::string& prefix);
    static void clear();

private:
    static void add(std::string line);
};

} // namespace platform
