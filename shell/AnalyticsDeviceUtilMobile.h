#pragma once

#include "shell/IGADeviceUtil.h"

namespace platform {
class DeviceIdentifier;
}

namespace zolvane {

// The device as a phone tells it: on a device the identifier comes from the device-identifier
// service (the Android id, or the vendor or advertising id on iOS); off a device it is an id of
// the client's own, kept in the analytics store so that every start is the same device.
class AnalyticsDeviceUtilMobile : public IGADeviceUtil {
public:
    // Asks for the device id at once (see `init`).
    explicit AnalyticsDeviceUtilMobile(bool useIDFVinsteadOfIDFA);

    void init();
    void setDeviceId(std::optional<std::string> id) { deviceId = std::move(id); }
    std::optional<std::string> getDeviceId() const override { return deviceId; }
    bool isMobileDevice() const noexcept { return true; }
    // The user record of a start: the ids and versions given, then what the OS text tells of
    // the platform and the device.
    nlohmann::json createInitialUserObject(const std::optional<std::string>& userId,
                                           const std::string& sessionId, const std::string& build,
                                           const std::string& sdkVersion) const override;

private:
    void useStoredDeviceId();

    platform::DeviceIdentifier* airDevice = nullptr;
    std::optional<std::string> deviceId;
    bool useIDFVinsteadOfIDFA;
};

} // namespace zolvane
