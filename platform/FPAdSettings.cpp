/*
 * Keeps the Audience Network's test devices in one process-wide list, built on first use: each
 * addition is recorded as a service call and then stored once, and reset empties the list.
 */
#include "platform/FPAdSettings.h"

#include <algorithm>

#include "platform/ServiceCalls.h"

namespace platform {

namespace {

std::vector<std::string>& devices() {
    static std::vector<std::string> sDevices;
    return sDevices;
}

} // namespace

void FPAdSettings::addTestDevice(const std::string& deviceHash) {
    ServiceCalls::record("FPAdSettings.addTestDevice", deviceHash);
    if (std::find(devices().begin(), devices().end(), deviceHash) == devices().end())
        devices().push_back(deviceHash);
}

const std::vector<std::string>& FPAdSettings::testDevices() {
    return devices();
}

void FPAdSettings::reset() {
    devices().clear();
}

} // namespace platform
