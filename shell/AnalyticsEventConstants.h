#pragma once

namespace zolvane {

// The categories of analytics events; each is sent to the service as one batch.
class AnalyticsEventConstants {
public:
    AnalyticsEventConstants() = delete;

    static constexpr const char* ERROR = "error";
    static constexpr const char* USER = "user";
    static constexpr const char* DESIGN = "design";
    static constexpr const char* BUSINESS = "business";
    // Nothing writes it; the category exists in the queue and stays empty.
    static constexpr const char* QUALITY = "quality";
};

} // namespace zolvane
