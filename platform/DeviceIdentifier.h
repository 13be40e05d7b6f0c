#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The device-identifier service: the advertising identifier, the vendor identifier, or on
// Android an identifier derived with a salt. Each request ends with one call of its callback,
// with the identifier or with none when it is not available; the call may come during the
// request itself or later, from the main loop.
//
// Off a device (here, by default) the service has no identifiers to give. Tests script it: on a
// device or not, Android or not, when the answer comes and what it is.
class DeviceIdentifier {
public:
    using Callback = std::function<void(const std::optional<std::string>& id)>;

    // When the callback comes.
    enum class Timing {
        // Inside the request.
        During,
        // From the main loop, after the request returned.
        Later,
        // Not at all.
        Never,
    };

    // The one service object.
    static DeviceIdentifier& getInstance();

    bool isOnDevice() const noexcept { return mOnDevice; }
    bool isOnAndroid() const noexcept { return mOnAndroid; }

    void getID(const std::string& salt, Callback callback);
    void getIDFV(Callback callback);
    void getIDFA(Callback callback);

    // Tests: another device's service.
    void script(bool onDevice, bool onAndroid, Timing timing, std::optional<std::string> id);
    // The requests made so far ("getIDFA", "getIDFV", "getID <salt>").
    const std::vector<std::string>& requests() const noexcept { return mRequests; }
    // Off a device again, no requests.
    static void reset();

private:
    DeviceIdentifier() = default;
    void answer(std::string request, Callback callback);

    bool mOnDevice = false;
    bool mOnAndroid = false;
    Timing mTiming = Timing::During;
    std::optional<std::string> mId;
    std::vector<std::string> mRequests;
};

} // namespace platform
