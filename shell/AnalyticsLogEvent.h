#pragma once

#include <string>

#include "platform/Event.h"

namespace zolvane {

// A line of the analytics client's log, for listeners added with `AnalyticsMobile::getLogEvents`.
class AnalyticsLogEvent : public platform::Event {
public:
    static constexpr const char* LOG = "ANALYTICS_LOG_EVENT";

    AnalyticsLogEvent(std::string type, std::string text, bool bubbles = false, bool cancelable = false)
        : platform::Event(std::move(type), bubbles, cancelable), text(std::move(text)) {}

    std::string text;

    platform::Ref<platform::Event> clone() const override {
        return platform::make<AnalyticsLogEvent>(type(), text, bubbles(), cancelable());
    }
};

} // namespace zolvane
