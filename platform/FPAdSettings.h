#pragma once

#include <string>
#include <vector>

namespace platform {

// The Audience Network's settings: the devices that get test advertisements.
class FPAdSettings {
public:
    FPAdSettings() = delete;

    static void addTestDevice(const std::string& deviceHash);
    static const std::vector<std::string>& testDevices();
    static void reset();
};

} // namespace platform
