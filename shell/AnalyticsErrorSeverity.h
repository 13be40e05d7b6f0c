#pragma once

namespace zolvane {

// The severities an analytics error event may carry.
class AnalyticsErrorSeverity {
public:
    AnalyticsErrorSeverity() = delete;

    static constexpr const char* CRITICAL = "critical";
    static constexpr const char* ERROR = "error";
    static constexpr const char* WARNING = "warning";
    static constexpr const char* INFO = "info";
    static constexpr const char* DEBUG = "debug";
};

} // namespace zolvane
