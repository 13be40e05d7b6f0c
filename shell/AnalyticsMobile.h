#pragma once

#include <limits>
#include <optional>
#include <string>

#include "platform/EventListener.h"
#include "platform/Object.h"

namespace platform {
class LoaderInfo;
}

namespace zolvane {

class Analytics;
class AnalyticsCore;

// The analytics client as the application reaches it: statics that forward to one core,
// made by `init`. Until a core has been initialised every operation only logs a line, so a
// client whose set-up failed is never half used.
class AnalyticsMobile {
public:
    static constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

    AnalyticsMobile() = delete;

    // Makes the device utility (which asks for the device id at once) and a new core, then
    // initialises it (AnalyticsCore::init); raises what that raises. A core made before stops
    // sending first.
    static void init(const std::string& secretKey, const std::string& gameKey, const std::string& gameBuild,
                     const std::string& sessionId = "",
                     const std::optional<std::string>& userId = std::nullopt,
                     bool useIDFVinsteadOfIDFA = false);
    static void newDesignEvent(const std::string& eventId, double value, const std::string& area = "",
                               double x = kNoCoordinate, double y = kNoCoordinate, double z = kNoCoordinate);
    static void newBusinessEvent(const std::string& eventId, unsigned amount, const std::string& currency,
                                 const std::string& area = "", double x = kNoCoordinate,
                                 double y = kNoCoordinate, double z = kNoCoordinate);
    static void newUserEvent(const std::string& gender, unsigned birthYear = 0, unsigned friendCount = 0,
                             const std::string& facebookId = "", const std::string& googlePlusId = "",
                             const std::string& installPublisher = "", const std::string& installSite = "",
                             const std::string& installCampaign = "", const std::string& installAdGroup = "",
                             const std::string& installAd = "", const std::string& installKeyword = "",
                             const std::string& adTruthId = "");
    static void newErrorEvent(const std::string& message, const std::string& severity,
                              const std::string& area = "", double x = kNoCoordinate,
                              double y = kNoCoordinate, double z = kNoCoordinate);
    static void sendData();
    static void deleteAllEvents();
    // Adds a listener of the client's log lines ("ANALYTICS_LOG_EVENT", an AnalyticsLogEvent).
    static void getLogEvents(platform::EventListener callBackFunction);
    static void catchUnhandledExceptions(platform::LoaderInfo* loaderInfo, bool surpressExceptions);
    // Empty without an initialised core.
    static std::string getSessionId();
    static std::string getVersion();
    static std::optional<std::string> getUserId();
    static bool isInitialized();
    static bool DEBUG_MODE();
    static void setDEBUG_MODE(bool value);
    static bool RUN_IN_EDITOR_MODE();
    static void setRUN_IN_EDITOR_MODE(bool value);
    // Stops sending and deletes every event (AnalyticsCore::destroy).
    static void destroy();

    // The core, initialised or not; none before the first `init`.
    static AnalyticsCore* core();
    // The client as the game sends to it (`Shell::analytics()`).
    static Analytics& service();
    // The end of the application (and of a test): the core stops sending and is let go; what
    // it queued stays stored for the next start.
    static void reset();
};

} // namespace zolvane
