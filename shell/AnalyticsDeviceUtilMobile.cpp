/*
 * Finds the device identifier for analytics and builds the user record of a start. On a device,
 * `init` asks the device-identifier service and stores the answer later through `setDeviceId`, so
 * `deviceId` may still be empty when `createInitialUserObject` runs and is then written as null.
 * Off a device the id is read from the analytics store, or made and stored there, at once.
 * `createInitialUserObject` reads `airDevice` and `deviceId` and, on iOS, splits the OS text into
 * version and model.
 */
#include "shell/AnalyticsDeviceUtilMobile.h"

#include <vector>

#include "platform/Capabilities.h"
#include "platform/DeviceIdentifier.h"
#include "platform/SharedObject.h"
#include "shell/AnalyticsSharedObjectConstants.h"
#include "shell/AnalyticsUniqueIdUtil.h"

namespace zolvane {

using nlohmann::json;

namespace {

// The salt of the Android identifier.
constexpr const char* kAndroidSalt = "QuorBixandelt";

// A missing id still writes its key, as JSON null.
json idOrNull(const std::optional<std::string>& id) {
    return id ? json(*id) : json(nullptr);
}

// Every blank starts a new part, so a text without blanks gives one part and two blanks in a row
// give an empty part. At the last part `blank` is npos, and `substr` then takes the rest of the
// text.
std::vector<std::string> splitAtBlanks(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        parts.push_back(text.substr(start, blank - start));
        if (blank == std::string::npos) return parts;
        start = blank + 1;
    }
}

// The search resumes where the piece was cut out, so repeated pieces all go: "iPhone OS iPhone OS
// 8" becomes "8".
std::string withoutEvery(std::string text, const std::string& piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

} // namespace

AnalyticsDeviceUtilMobile::AnalyticsDeviceUtilMobile(bool useIDFVinsteadOfIDFA)
    : useIDFVinsteadOfIDFA(useIDFVinsteadOfIDFA) {
    init();
}

void AnalyticsDeviceUtilMobile::init() {
    // Set before either branch, so `createInitialUserObject` can tell a device from a desktop.
    airDevice = &platform::DeviceIdentifier::getInstance();
    if (!airDevice->isOnDevice()) {
        useStoredDeviceId();
        return;
    }
    // The answer may come after this utility is gone.
    auto answer =
        [self = platform::Weak<AnalyticsDeviceUtilMobile>(this)](const std::optional<std::string>& id) {
            if (auto util = self.lock()) util->setDeviceId(id);
        };
    // Android is tested first; the IDFV choice only matters on iOS.
    if (airDevice->isOnAndroid()) {
        airDevice->getID(kAndroidSalt, answer);
    } else if (useIDFVinsteadOfIDFA) {
        airDevice->getIDFV(answer);
    } else {
        airDevice->getIDFA(answer);
    }
}

// A new id at every start would count every start as a new user: the first one is kept.
void AnalyticsDeviceUtilMobile::useStoredDeviceId() {
    auto store = platform::SharedObject::getLocal(AnalyticsSharedObjectConstants::SHARED_OBJECT_ID);
    json& stored = store->data()[AnalyticsSharedObjectConstants::DEVICE_ID];
    // A stored value that is not a string, or is empty, counts as no id, and a new one replaces
    // it.
    if (stored.is_string() && !stored.get_ref<const std::string&>().empty()) {
        setDeviceId(stored.get<std::string>());
        return;
    }
    setDeviceId(AnalyticsUniqueIdUtil::createUnuqueId());
    // `stored` refers into the store's data, so this assignment changes the store; `flush` writes
    // it out.
    stored = *deviceId;
    store->flush();
}

json AnalyticsDeviceUtilMobile::createInitialUserObject(const std::optional<std::string>& userId,
                                                        const std::string& sessionId,
                                                        const std::string& build,
                                                        const std::string& sdkVersion) const {
    json record = json::object();
    record["user_id"] = idOrNull(userId);
    record["session_id"] = sessionId;
    record["build"] = build;
    record["sdk_version"] = sdkVersion;
    const std::string& os = platform::Capabilities::os();
    // Without a device, the OS text fills both the platform and the major version.
    if (!airDevice || !airDevice->isOnDevice()) {
        record["platform"] = os;
        record["os_major"] = os;
    } else if (airDevice->isOnAndroid()) {
        record["android_id"] = idOrNull(deviceId);
        record["platform"] = "Android";
        record["device"] = "Android";
        record["os_major"] = "Android " + os;
    } else {
        // With IDFV chosen, the record has no `ios_id` key at all.
        if (!useIDFVinsteadOfIDFA) record["ios_id"] = idOrNull(deviceId);
        record["platform"] = "iPhone OS";
        // "iPhone OS 8.1.2 iPhone7,2": the version, then the model.
        const std::vector<std::string> parts = splitAtBlanks(withoutEvery(os, "iPhone OS "));
        // For "iPhone OS 8.1.2 iPhone7,2" the parts are "8.1.2" and "iPhone7,2": device "iPhone7",
        // os_major "8", os_minor "8.1.2". With no model part, the device is the version text.
        record["device"] = parts.size() > 1 ? parts[1].substr(0, parts[1].find(',')) : parts[0];
        record["os_major"] = parts[0].substr(0, parts[0].find('.'));
        record["os_minor"] = parts[0];
    }
    return record;
}

} // namespace zolvane
