#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/EventDispatcher.h"

namespace platform {
class ErrorEvent;
class HTTPStatusEvent;
class LoaderInfo;
class SharedObject;
class Timer;
class UncaughtErrorEvent;
class URLLoader;
} // namespace platform

namespace zolvane {

class IGADeviceUtil;

// The analytics client: it builds event records, keeps them per category in a queue that is
// stored after every change and restored at the next start, and sends each non-empty category
// as one signed POST to the analytics service, at `init`, on `sendData` and every 7000 ms.
//
// The queue keeps at most 100 records per category. A request removes from its category only
// the records it carried, and only when the service has taken them (a 2xx status) or refused
// them for good (400, 401, 403, 404); on any other status, or a failure without one, they stay
// for the next send. While a category's request is open that category is not sent again.
//
// Log lines go to `debugHistory` (the last 10) while debug mode is off; with it on they are
// traced with the prefix "Analytics SDK " and announced as `AnalyticsLogEvent`s.
class AnalyticsCore : public platform::EventDispatcher {
public:
    static constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

    static constexpr const char* API_VERSION = "1";
    static constexpr const char* SDK_VERSION = "flash 2.0.1";
    static constexpr int EVENT_LIMIT_PER_TYPE = 100;
    static constexpr int DATA_SEND_INTERVAL = 7000;

    // One queued record and its place in the order of queuing, so that an answer removes
    // exactly the records its request carried.
    struct QueuedEvent {
        std::uint64_t serial = 0;
        nlohmann::json record;
    };
    // Category to records, oldest first.
    using EventQueue = std::map<std::string, std::deque<QueuedEvent>>;

    explicit AnalyticsCore(platform::Ref<IGADeviceUtil> deviceIdUtil);
    ~AnalyticsCore() override;

    // Events are logged instead of queued and sent.
    bool RUN_IN_EDITOR_MODE = false;
    // The service's base address, read from the configuration when the core is made.
    const std::string API_URL;

    // Checks and keeps the keys and the build, takes the user id (the device's when none is
    // given) and a session id (a new one when none is given), restores the queue, queues the
    // user record of this start, sends, and starts the send timer. Invalid arguments raise
    // platform::Error("Analytics SDK " + the logged message).
    void init(const std::string& secretKey, const std::string& gameKey, const std::string& gameBuild,
              const std::string& sessionId = "", const std::optional<std::string>& userId = std::nullopt);
    // Sends every non-empty category now; the next timed send follows 7000 ms later.
    void sendData();

    // An empty area and NaN coordinates add nothing to a record.
    void newDesignEvent(const std::string& eventId, double value, const std::string& area = "",
                        double x = kNoCoordinate, double y = kNoCoordinate, double z = kNoCoordinate);
    void newBusinessEvent(const std::string& eventId, unsigned amount, const std::string& currency,
                          const std::string& area = "", double x = kNoCoordinate, double y = kNoCoordinate,
                          double z = kNoCoordinate);
    // A gender other than "M" or "F" is logged and left out; empty texts are left out.
    void newUserEvent(const std::string& gender, unsigned birthYear = 0, unsigned friendCount = 0,
                      const std::string& facebookId = "", const std::string& googlePlusId = "",
                      const std::string& installPublisher = "", const std::string& installSite = "",
                      const std::string& installCampaign = "", const std::string& installAdGroup = "",
                      const std::string& installAd = "", const std::string& installKeyword = "",
                      const std::string& adTruthId = "");
    // A severity other than those of AnalyticsErrorSeverity is logged and sent as "error".
    void newErrorEvent(const std::string& message, const std::string& severity, const std::string& area = "",
                       double x = kNoCoordinate, double y = kNoCoordinate, double z = kNoCoordinate);

    // Queues an error event for every error no code caught; with `surpressExceptions` the
    // runtime no longer logs them.
    void catchUnhandledExceptions(platform::LoaderInfo* loaderInfo, bool surpressExceptions);
    // Empties the queue and its stored copy.
    void deleteAllEvents();

    const std::string& getSessionId() const noexcept { return sessionId; }
    std::string getVersion() const { return SDK_VERSION; }
    const std::optional<std::string>& getUserId() const noexcept { return userId; }
    bool isInitialized() const noexcept { return initialized; }
    bool DEBUG_MODE() const noexcept { return debugMode; }
    // Turning it on announces the lines kept so far as one log event.
    void setDEBUG_MODE(bool value);

    // Stops the timer, ends the capture of errors and deletes all events. Requests in flight
    // still end as usual.
    void destroy();
    // Stops the send timer for good: another core takes over.
    void stopTimer();

    // Queues a record (and stores the queue), or only logs it in editor mode.
    void addEventToQueue(const std::string& type, nlohmann::json record);
    void resetQueue(const std::string& type);
    // Opens the store and reads the queue kept there: the five categories, event records only,
    // the newest 100 of each. Anything else is dropped with a logged line.
    EventQueue getEventsQueue();
    static EventQueue createNewEventsQueue();

    // The queue as it is stored: category to the records, oldest first.
    nlohmann::json eventQueue() const;
    // The last 10 lines logged while debug mode was off, oldest first.
    const std::vector<std::string>& debugHistory() const noexcept { return debugArray; }
    // Milliseconds a request may take before it fails (30 s unless set); it bounds how long a
    // category waits for its open request.
    void setRequestTimeout(double milliseconds) { mRequestTimeout = milliseconds; }

private:
    // A request in flight: its loader and the last record it carried.
    struct OpenRequest {
        platform::Weak<platform::URLLoader> loader;
        std::uint64_t lastSerial = 0;
    };

    void sendEvent(const std::string& type);
    void addOptionalParameters(nlohmann::json& record, const std::string& area, double x, double y, double z);
    nlohmann::json commonRecord() const;
    static bool isValidString(const std::string& text) noexcept { return !text.empty(); }
    [[noreturn]] void throwError(const std::string& message);
    void log(const std::string& message);
    void writeEventQueueToLocalSharedObject();
    void removeEventListenersFromLoader(platform::URLLoader& loader);
    void onDataSendTimer();
    void onRequestComplete(platform::Event& event);
    void onRequestError(platform::ErrorEvent& error);
    void onRequestSecurityError(platform::ErrorEvent& error);
    void onRequestStatus(platform::HTTPStatusEvent& event);
    void onUnhandledException(platform::UncaughtErrorEvent& event);

    // The category whose open request the event's loader carries, or none.
    std::optional<std::string> categoryOf(platform::Event& event) const;
    bool requestOpen(const std::string& type) const;
    void closeRequest(platform::Event& event);

    bool debugMode = false;
    bool initialized = false;
    bool surpressExceptions = false;
    platform::Ref<platform::LoaderInfo> unhandledExceptionsLoaderInfo;
    std::string secretKey;
    std::string gameKey;
    std::string gameBuild;
    std::optional<std::string> userId;
    std::string sessionId;
    platform::Ref<platform::SharedObject> sharedObject;
    std::vector<std::string> debugArray;
    EventQueue mEventQueue;
    platform::Ref<platform::Timer> dataSendTimer;
    platform::Ref<IGADeviceUtil> deviceIdUtil;

    std::uint64_t mLastSerial = 0;
    std::map<std::string, OpenRequest> mOpenRequests;
    double mRequestTimeout = 30000;
};

} // namespace zolvane
