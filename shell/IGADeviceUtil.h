#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Object.h"

namespace zolvane {

// What the analytics client needs to know of the device: its identifier and the first record
// about the user at every start.
class IGADeviceUtil : public platform::Object {
public:
    // None until the device-identifier service has answered, or when it had none to give.
    virtual std::optional<std::string> getDeviceId() const = 0;
    virtual nlohmann::json createInitialUserObject(const std::optional<std::string>& userId,
                                                   const std::string& sessionId, const std::string& build,
                                                   const std::string& sdkVersion) const = 0;
};

} // namespace zolvane
