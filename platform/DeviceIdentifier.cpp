/*
 * Answers identifier requests from scripted state. Each request is logged, then its callback gets
 * the scripted identifier, or none off a device, at the scripted timing. `script` sets that state,
 * and `reset` returns the one instance to its default.
 */
#include "platform/DeviceIdentifier.h"

#include "platform/MainLoop.h"

namespace platform {

DeviceIdentifier& DeviceIdentifier::getInstance() {
    static DeviceIdentifier sInstance;
    return sInstance;
}

void DeviceIdentifier::getID(const std::string& salt, Callback callback) {
    answer("getID " + salt, std::move(callback));
}

void DeviceIdentifier::getIDFV(Callback callback) {
    answer("getIDFV", std::move(callback));
}

void DeviceIdentifier::getIDFA(Callback callback) {
    answer("getIDFA", std::move(callback));
}

void DeviceIdentifier::answer(std::string request, Callback callback) {
    // Logged before answering, so `requests()` lists it even when `Timing::Never` drops the
    // callback.
    mRequests.push_back(std::move(request));
    // Off a device there is nothing to identify.
    const std::optional<std::string> id = mOnDevice ? mId : std::nullopt;
    switch (mTiming) {
    case Timing::During:
        callback(id);
        break;
    case Timing::Later:
        // `id` is captured by value, so a later `script` call cannot change an answer already
        // posted.
        MainLoop::instance().post([callback = std::move(callback), id] { callback(id); });
        break;
    case Timing::Never:
        break;
    }
}

void DeviceIdentifier::script(bool onDevice, bool onAndroid, Timing timing, std::optional<std::string> id) {
    mOnDevice = onDevice;
    mOnAndroid = onAndroid;
    mTiming = timing;
    mId = std::move(id);
}

void DeviceIdentifier::reset() {
    DeviceIdentifier& service = getInstance();
    service.script(false, false, Timing::During, std::nullopt);
    service.mRequests.clear();
}

} // namespace platform
