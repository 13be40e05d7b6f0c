#pragma once

namespace zolvane {

// Where the analytics client keeps its data between starts: one local shared object holding the
// event queue and the device id generated off a device.
class AnalyticsSharedObjectConstants {
public:
    AnalyticsSharedObjectConstants() = delete;

    static constexpr const char* SHARED_OBJECT_ID = "ANALYTICS_SDK";
    static constexpr const char* SHARED_OBJECT_EVENTQUEUE = "ANALYTICS_EVENTQUEUE";
    static constexpr const char* DEVICE_ID = "ANALYTICS_DEVICE_ID";
};

} // namespace zolvane
