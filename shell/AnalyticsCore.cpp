/*
 * Collects analytics records by category and keeps them in per-category queues mirrored to a local
 * shared object. Each non-empty queue is posted to the analytics server as a JSON array, with an
 * MD5 of the body and secret key as its Authorization header. init checks the keys, reloads the
 * stored queue, queues an initial user record and starts a timer whose ticks call sendData; the
 * new*Event methods build records through commonRecord and addEventToQueue. Outside editor mode a
 * category sends nothing while its previous request is open, and mOpenRequests remembers the last
 * serial each request carried so that a settling status trims only those records.
 */
#include "shell/AnalyticsCore.h"

#include <algorithm>
#include <cmath>

#include "game/Config.h"
#include "platform/Error.h"
#include "platform/HTTPStatusEvent.h"
#include "platform/IOErrorEvent.h"
#include "platform/LoaderInfo.h"
#include "platform/Log.h"
#include "platform/SecurityErrorEvent.h"
#include "platform/SharedObject.h"
#include "platform/Timer.h"
#include "platform/TimerEvent.h"
#include "platform/URLLoader.h"
#include "platform/URLRequest.h"
#include "platform/URLRequestMethod.h"
#include "platform/UncaughtErrorEvent.h"
#include "shell/AnalyticsErrorSeverity.h"
#include "shell/AnalyticsEventConstants.h"
#include "shell/AnalyticsLogEvent.h"
#include "shell/AnalyticsSharedObjectConstants.h"
#include "shell/AnalyticsUniqueIdUtil.h"
#include "shell/IGADeviceUtil.h"
#include "shell/MD5.h"

namespace zolvane {

using nlohmann::json;
using platform::EventListener;
using platform::make;

namespace {

// How many log lines are kept while debug mode is off; setDEBUG_MODE replays them when debug mode
// is turned on.
constexpr std::size_t kDebugHistory = 10;

// The five categories, in the order sendData visits them; createNewEventsQueue and the
// stored-queue loader accept only these names.
constexpr const char* kCategories[] = {AnalyticsEventConstants::BUSINESS, AnalyticsEventConstants::DESIGN,
                                       AnalyticsEventConstants::ERROR, AnalyticsEventConstants::QUALITY,
                                       AnalyticsEventConstants::USER};

// Severities that newErrorEvent keeps as given; any other value is replaced by ERROR.
constexpr const char* kSeverities[] = {AnalyticsErrorSeverity::CRITICAL, AnalyticsErrorSeverity::ERROR,
                                       AnalyticsErrorSeverity::WARNING, AnalyticsErrorSeverity::INFO,
                                       AnalyticsErrorSeverity::DEBUG};

bool knownCategory(const std::string& type) {
    return std::find(std::begin(kCategories), std::end(kCategories), type) != std::end(kCategories);
}

// A discarded value (what a parser leaves for input it skipped) has no JSON text at all.
bool hasJsonForm(const json& value) {
    // Recurses through arrays and objects, so a discarded value nested at any depth makes the
    // whole record unencodable.
    if (value.is_discarded()) return false;
    if (value.is_structured())
        return std::all_of(value.begin(), value.end(), [](const json& item) { return hasJsonForm(item); });
    return true;
}

// Compact JSON, always: NaN and the infinities are written as null and invalid UTF-8 is
// replaced, so a record the client built can always be sent.
std::string jsonText(const json& value) {
    // An indent of -1 gives a single line with no added spaces, and ensure_ascii false leaves
    // non-ASCII text as UTF-8 rather than escapes.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Turns a category and HTTP status into the log line for that answer. Only 200 gets the success
// text, so for example 204 falls to the default line even though settles treats it as taken.
std::string statusLine(const std::string& category, int status) {
    const std::string events = category + " event(s)";
    switch (status) {
    case 200:
        return events + " were sent successfully.";
    case 400:
        return "ERROR 400 while sending " + events +
               ". Most likely this is because of an incorrect secret key, game id or corrupt JSON data";
    case 401:
        return "ERROR 401 while sending " + events +
               ". Most likely this is because of an incorrect secret key, game id or the value of the "
               "authorization header is not valid or missing";
    case 403:
        return "ERROR 403 while sending " + events + ". The url is invalid";
    case 404:
        return "ERROR 404 while sending " + events +
               ". Most likely the secret key or the game id are incorrect or there is a problem with the API "
               "call";
    case 500:
        return "ERROR 500 while sending " + events + ". Internal server error";
    case 501:
        return "ERROR 501 while sending " + events + ". The used HTTP method is not supported.";
    default:
        return "ERROR while sending " + events + ". Unknown error with the response code of " +
               std::to_string(status);
    }
}

// Whether an answer settles the records it carried: taken, or refused for good (sending them
// again would be refused again). A server error or anything else leaves them for the next send.
bool settles(int status) {
    return (status >= 200 && status < 300) || status == 400 || status == 401 || status == 403 ||
           status == 404;
}

} // namespace

// The queue starts with an empty list under every category, so a lookup never finds one missing.
AnalyticsCore::AnalyticsCore(platform::Ref<IGADeviceUtil> deviceIdUtil)
    : API_URL(Config::get(Config::Key::AnalyticsServer)), mEventQueue(createNewEventsQueue()),
      deviceIdUtil(std::move(deviceIdUtil)) {}

// Unhooks and stops the send timer before the core goes away.
AnalyticsCore::~AnalyticsCore() {
    stopTimer();
}

void AnalyticsCore::init(const std::string& secretKey, const std::string& gameKey,
                         const std::string& gameBuild, const std::string& sessionId,
                         const std::optional<std::string>& userId) {
    // Each required key is checked just before it is stored. A failing check therefore throws with
    // the earlier keys already set, and initialized left false.
    if (!isValidString(secretKey)) throwError("init() - the secret key can not be null or empty");
    this->secretKey = secretKey;
    if (!isValidString(gameKey)) throwError("init() - the game key can not be null or empty");
    this->gameKey = gameKey;
    if (!isValidString(gameBuild)) throwError("init() - the game build can not be null or empty");
    this->gameBuild = gameBuild;
    // With no user id given, the device's id is used when a device utility exists; otherwise the
    // id stays empty, and commonRecord writes it as null. An id that is given but fails
    // isValidString throws.
    if (!userId) {
        this->userId = deviceIdUtil ? deviceIdUtil->getDeviceId() : std::nullopt;
    } else if (!isValidString(*userId)) {
        throwError("init() - the user id can not be null or empty");
    } else {
        this->userId = userId;
    }
    // An empty session id is replaced with a freshly generated one.
    this->sessionId = sessionId.empty() ? AnalyticsUniqueIdUtil::createUnuqueId() : sessionId;

    // Replaces any records queued before init with the stored queue. getEventsQueue also opens
    // sharedObject, which addEventToQueue below needs in order to persist the initial user record.
    mEventQueue = getEventsQueue();
    if (deviceIdUtil) {
        addEventToQueue(
            AnalyticsEventConstants::USER,
            deviceIdUtil->createInitialUserObject(this->userId, this->sessionId, gameBuild, SDK_VERSION));
    }
    // Sends the reloaded records plus the initial record at once. On a first init no timer exists
    // yet, so the timer reset inside sendData is skipped.
    sendData();

    // A repeated init unhooks and stops the previous timer before a new one replaces it.
    stopTimer();
    dataSendTimer = make<platform::Timer>(DATA_SEND_INTERVAL, 0);
    // Weakly: a running timer is kept by the loop, and must not keep its core.
    dataSendTimer->addEventListener(platform::TimerEvent::TIMER,
                                    EventListener::bind<&AnalyticsCore::onDataSendTimer>(this), 0, true);
    dataSendTimer->start();
    initialized = true;
}

void AnalyticsCore::throwError(const std::string& message) {
    log(message);
    throw platform::Error("Analytics SDK " + message);
}

void AnalyticsCore::sendData() {
    // Restarting the timer on every send, whether manual or timed, pushes the next timed send a
    // full interval away.
    if (dataSendTimer) {
        dataSendTimer->reset();
        dataSendTimer->start();
    }
    for (const char* category : kCategories) {
        // Empty categories are skipped, so no request is made for them.
        if (!mEventQueue[category].empty()) sendEvent(category);
    }
}

void AnalyticsCore::onDataSendTimer() {
    sendData();
}

void AnalyticsCore::sendEvent(const std::string& type) {
    // Editor mode skips the open-request check, since it never opens a request.
    if (!RUN_IN_EDITOR_MODE && requestOpen(type)) {
        log("Not sending " + type + " event(s) yet: the previous request is still open");
        return;
    }
    const std::deque<QueuedEvent>& events = mEventQueue[type];
    if (events.empty()) return;
    // The body is encoded once: the same bytes are logged, sent and signed.
    std::string body = "[";
    for (const QueuedEvent& event : events) {
        if (body.size() > 1) body += ',';
        body += jsonText(event.record);
    }
    body += ']';
    const std::size_t count = events.size();
    // The serial of the newest record in this body. onRequestStatus later removes records only up
    // to it, so records added while the request is in flight survive: sending serials 4 to 6 while
    // 7 is queued afterwards leaves 7.
    const std::uint64_t lastSerial = events.back().serial;

    if (RUN_IN_EDITOR_MODE) {
        log("Event would be sent to the server if we were not in RUN_IN_EDITOR_MODE: " + type + " - " + body);
        // In editor mode the queue is cleared as if the server had taken it.
        resetQueue(type);
        return;
    }
    log("Sending " + std::to_string(count) + " " + type + " event(s): " + body);

    // The URL is API_URL/API_VERSION/gameKey/category.
    platform::URLRequest request(API_URL + "/" + API_VERSION + "/" + gameKey + "/" + type);
    request.setMethod(platform::URLRequestMethod::POST);
    request.setData(body);
    request.requestHeaders().emplace_back("Authorization", MD5::hash(body + secretKey));

    auto loader = make<platform::URLLoader>();
    loader->setTimeout(mRequestTimeout);
    // The connect timeout never exceeds the timeout for the whole request.
    loader->setConnectTimeout(std::min(mRequestTimeout, platform::URLLoader::kDefaultConnectTimeout));
    // Weakly: a loader in flight keeps itself alive, and must not keep its core.
    loader->addEventListener(platform::Event::COMPLETE,
                             EventListener::bind<&AnalyticsCore::onRequestComplete>(this), 0, true);
    loader->addEventListener(platform::IOErrorEvent::IO_ERROR,
                             EventListener::bind<&AnalyticsCore::onRequestError>(this), 0, true);
    loader->addEventListener(platform::IOErrorEvent::NETWORK_ERROR,
                             EventListener::bind<&AnalyticsCore::onRequestError>(this), 0, true);
    loader->addEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                             EventListener::bind<&AnalyticsCore::onRequestSecurityError>(this), 0, true);
    loader->addEventListener(platform::HTTPStatusEvent::HTTP_STATUS,
                             EventListener::bind<&AnalyticsCore::onRequestStatus>(this), 0, true);
    // A load that throws leaves no open request recorded, so its records stay queued for the next
    // sendData.
    try {
        loader->load(request);
    } catch (const std::exception& error) {
        log(std::string("ERROR - There was an error with the Analytics Server. ") +
            platform::logSafe(error.what()));
        removeEventListenersFromLoader(*loader);
        return;
    }
    // Recorded only after load returns. The weak handle lets requestOpen notice a loader that
    // disappeared without firing COMPLETE or an error.
    mOpenRequests[type] = OpenRequest{platform::Weak<platform::URLLoader>(loader), lastSerial};
}

bool AnalyticsCore::requestOpen(const std::string& type) const {
    auto open = mOpenRequests.find(type);
    // A loader that is gone ended without telling (its result was dropped).
    return open != mOpenRequests.end() && open->second.loader.lock();
}

// Finds the category by matching the event's target against each open request's live loader; an
// event from a loader no longer tracked yields nothing.
std::optional<std::string> AnalyticsCore::categoryOf(platform::Event& event) const {
    for (const auto& [category, request] : mOpenRequests) {
        if (request.loader.lock().get() == event.currentTarget()) return category;
    }
    return std::nullopt;
}

// Runs on completion and on every failure, so the category can send again after any end of its
// request.
void AnalyticsCore::closeRequest(platform::Event& event) {
    if (auto* loader = dynamic_cast<platform::URLLoader*>(event.currentTarget()))
        removeEventListenersFromLoader(*loader);
    if (auto category = categoryOf(event)) mOpenRequests.erase(*category);
}

void AnalyticsCore::onRequestStatus(platform::HTTPStatusEvent& event) {
    // A status from an untracked loader is ignored.
    const std::optional<std::string> category = categoryOf(event);
    if (!category) return;
    log(statusLine(*category, event.status()));
    if (!settles(event.status())) return;
    // Only what this request carried: records queued since then wait for the next send.
    std::deque<QueuedEvent>& events = mEventQueue[*category];
    // Reads the serial that sendEvent recorded for this category's open request.
    const std::uint64_t lastSent = mOpenRequests[*category].lastSerial;
    while (!events.empty() && events.front().serial <= lastSent)
        events.pop_front();
    // The trimmed queue is persisted at once, so a restart does not send settled records again.
    writeEventQueueToLocalSharedObject();
}

void AnalyticsCore::onRequestComplete(platform::Event& event) {
    closeRequest(event);
}

// IO and network failures close the request but keep its records queued for the next send.
void AnalyticsCore::onRequestError(platform::ErrorEvent& error) {
    log("ERROR - There was an error with the Analytics Server. " + platform::logSafe(error.text()));
    closeRequest(error);
}

void AnalyticsCore::onRequestSecurityError(platform::ErrorEvent& error) {
    log("ERROR - There was an error with the Analytics Server. " + platform::logSafe(error.text()));
    closeRequest(error);
}

// Mirrors the listeners added in sendEvent, with the same event types and handlers.
void AnalyticsCore::removeEventListenersFromLoader(platform::URLLoader& loader) {
    loader.removeEventListener(platform::Event::COMPLETE,
                               EventListener::bind<&AnalyticsCore::onRequestComplete>(this));
    loader.removeEventListener(platform::IOErrorEvent::IO_ERROR,
                               EventListener::bind<&AnalyticsCore::onRequestError>(this));
    loader.removeEventListener(platform::IOErrorEvent::NETWORK_ERROR,
                               EventListener::bind<&AnalyticsCore::onRequestError>(this));
    loader.removeEventListener(platform::SecurityErrorEvent::SECURITY_ERROR,
                               EventListener::bind<&AnalyticsCore::onRequestSecurityError>(this));
    loader.removeEventListener(platform::HTTPStatusEvent::HTTP_STATUS,
                               EventListener::bind<&AnalyticsCore::onRequestStatus>(this));
}

// The fields every record starts with; a missing user id is written as JSON null rather than left
// out.
json AnalyticsCore::commonRecord() const {
    json record = json::object();
    record["user_id"] = userId ? json(*userId) : json(nullptr);
    record["session_id"] = sessionId;
    record["build"] = gameBuild;
    return record;
}

void AnalyticsCore::addOptionalParameters(json& record, const std::string& area, double x, double y,
                                          double z) {
    // NaN marks an absent coordinate and an empty string an absent area; those keys are left out
    // of the record.
    if (!area.empty()) record["area"] = area;
    if (!std::isnan(x)) record["x"] = x;
    if (!std::isnan(y)) record["y"] = y;
    if (!std::isnan(z)) record["z"] = z;
}

void AnalyticsCore::newDesignEvent(const std::string& eventId, double value, const std::string& area,
                                   double x, double y, double z) {
    json record = commonRecord();
    record["event_id"] = eventId;
    record["value"] = value;
    addOptionalParameters(record, area, x, y, z);
    addEventToQueue(AnalyticsEventConstants::DESIGN, std::move(record));
}

void AnalyticsCore::newBusinessEvent(const std::string& eventId, unsigned amount, const std::string& currency,
                                     const std::string& area, double x, double y, double z) {
    json record = commonRecord();
    record["event_id"] = eventId;
    record["amount"] = amount;
    record["currency"] = currency;
    addOptionalParameters(record, area, x, y, z);
    addEventToQueue(AnalyticsEventConstants::BUSINESS, std::move(record));
}

void AnalyticsCore::newUserEvent(const std::string& gender, unsigned birthYear, unsigned friendCount,
                                 const std::string& facebookId, const std::string& googlePlusId,
                                 const std::string& installPublisher, const std::string& installSite,
                                 const std::string& installCampaign, const std::string& installAdGroup,
                                 const std::string& installAd, const std::string& installKeyword,
                                 const std::string& adTruthId) {
    json record = commonRecord();
    // Only M or F is kept. An empty gender is left out silently, and any other value is logged and
    // left out.
    if (gender == "M" || gender == "F") {
        record["gender"] = gender;
    } else if (!gender.empty()) {
        log("ERROR: newUserEvent - gender can only have values \"M\" or \"F\". This property will be "
            "ignored.");
    }
    record["birth_year"] = birthYear;
    record["friend_count"] = friendCount;
    // Each optional id is written only when non-empty; the pairs hold references to the arguments,
    // which live for this call.
    const std::pair<const char*, const std::string&> ids[] = {
        {"facebook_id", facebookId},
        {"googleplus_id", googlePlusId},
        {"install_publisher", installPublisher},
        {"install_site", installSite},
        {"install_campaign", installCampaign},
        {"install_ad_group", installAdGroup},
        {"install_ad", installAd},
        {"install_keyword", installKeyword},
        {"adtruth_id", adTruthId},
    };
    for (const auto& [member, value] : ids)
        if (!value.empty()) record[member] = value;
    record["sdk_version"] = SDK_VERSION;
    addEventToQueue(AnalyticsEventConstants::USER, std::move(record));
}

void AnalyticsCore::newErrorEvent(const std::string& message, const std::string& severity,
                                  const std::string& area, double x, double y, double z) {
    json record = commonRecord();
    record["message"] = message;
    if (std::find(std::begin(kSeverities), std::end(kSeverities), severity) != std::end(kSeverities)) {
        record["severity"] = severity;
    } else {
        log("ERROR newErrorEvent: " + severity +
            " is not a valid error severity. Please use the AnalyticsErrorSeverity constants for the types - "
            "for example, AnalyticsErrorSeverity.ERROR. Current value will be replaced with "
            "AnalyticsErrorSeverity.ERROR");
        record["severity"] = AnalyticsErrorSeverity::ERROR;
    }
    addOptionalParameters(record, area, x, y, z);
    addEventToQueue(AnalyticsEventConstants::ERROR, std::move(record));
}

void AnalyticsCore::addEventToQueue(const std::string& type, json record) {
    // Such a record would be sent as garbage and stored as a file no start could read: only it
    // is refused.
    if (!hasJsonForm(record)) {
        log("ERROR: sendEvent - There was an error encoding the event as a JSON object. Error: the " + type +
            " record holds a value that has no JSON form");
        return;
    }
    // In editor mode records are logged but never queued or stored.
    if (RUN_IN_EDITOR_MODE) {
        log("RUN_IN_EDITOR_MODE is set to true - we will not send this " + type +
            " event: " + jsonText(record));
        return;
    }
    log(type + " event added to queue: " + jsonText(record));
    std::deque<QueuedEvent>& events = mEventQueue[type];
    // Serials grow across all categories, so a later record always has a larger serial than an
    // earlier one. Past EVENT_LIMIT_PER_TYPE, the oldest record of that category is dropped.
    events.push_back(QueuedEvent{++mLastSerial, std::move(record)});
    if (events.size() > static_cast<std::size_t>(EVENT_LIMIT_PER_TYPE)) events.pop_front();
    writeEventQueueToLocalSharedObject();
}

void AnalyticsCore::resetQueue(const std::string& type) {
    mEventQueue[type].clear();
    writeEventQueueToLocalSharedObject();
}

// operator[] creates an empty list under each category name.
AnalyticsCore::EventQueue AnalyticsCore::createNewEventsQueue() {
    EventQueue queue;
    for (const char* category : kCategories)
        queue[category];
    return queue;
}

AnalyticsCore::EventQueue AnalyticsCore::getEventsQueue() {
    json stored;
    try {
        // If opening storage throws, sharedObject is left null and every later write to storage is
        // skipped.
        sharedObject = platform::SharedObject::getLocal(AnalyticsSharedObjectConstants::SHARED_OBJECT_ID);
        stored = sharedObject->data().value(AnalyticsSharedObjectConstants::SHARED_OBJECT_EVENTQUEUE, json());
    } catch (const std::exception&) {
        sharedObject = nullptr;
        log("ERROR: Local storage is disabled - please check if the shared objects are enabled in the flash "
            "player settings. Events will not be stored locally and might get lost if there will be problems "
            "with sending events to the server (for example, if there is no internet connection available");
    }
    // A missing entry, including the null that deleteAllEvents writes, starts an empty queue.
    if (stored.is_null()) {
        log("No events found in local storage, creating new event queue");
        return createNewEventsQueue();
    }
    if (!stored.is_object()) {
        log("ERROR: the stored event queue is not a queue (" + std::string(stored.type_name()) +
            ") and is replaced by a new one");
        log("No events found in local storage, creating new event queue");
        return createNewEventsQueue();
    }

    // A damaged or foreign queue would break every later send: keep what is an event record of
    // a known category, the newest 100 of each.
    EventQueue queue = createNewEventsQueue();
    std::size_t dropped = 0;
    for (const auto& [category, list] : stored.items()) {
        if (!knownCategory(category) || !list.is_array()) {
            // A whole unusable list counts as its length and any other value as one: an unknown
            // category holding an array of 3 adds 3.
            dropped += list.is_array() ? list.size() : 1;
            continue;
        }
        std::deque<QueuedEvent>& events = queue[category];
        for (const json& record : list) {
            if (!record.is_object()) {
                ++dropped;
                continue;
            }
            // Reloaded records get fresh serials in stored order, continuing from mLastSerial.
            // With 105 stored records in one category, the oldest 5 are dropped and counted.
            events.push_back(QueuedEvent{++mLastSerial, record});
            if (events.size() > static_cast<std::size_t>(EVENT_LIMIT_PER_TYPE)) {
                events.pop_front();
                ++dropped;
            }
        }
    }
    if (dropped > 0)
        log("ERROR: the stored event queue held " + std::to_string(dropped) +
            " value(s) that were not events of a known category, or beyond the newest 100 of one; they are "
            "dropped");
    return queue;
}

// Serials are not stored: storage holds only the records of each category, and they are renumbered
// on reload.
json AnalyticsCore::eventQueue() const {
    json queue = json::object();
    for (const auto& [category, events] : mEventQueue) {
        json& list = queue[category] = json::array();
        for (const QueuedEvent& event : events)
            list.push_back(event.record);
    }
    return queue;
}

void AnalyticsCore::writeEventQueueToLocalSharedObject() {
    if (!sharedObject) return;
    // Every write stores the whole queue and flushes it.
    sharedObject->data()[AnalyticsSharedObjectConstants::SHARED_OBJECT_EVENTQUEUE] = eventQueue();
    sharedObject->flush();
}

void AnalyticsCore::deleteAllEvents() {
    mEventQueue = createNewEventsQueue();
    if (sharedObject) {
        // getEventsQueue reads this null back as no stored events.
        sharedObject->data()[AnalyticsSharedObjectConstants::SHARED_OBJECT_EVENTQUEUE] = nullptr;
        sharedObject->flush();
        log("All events deleted from the queue and local shared object");
    } else {
        log("All events deleted from the queue. Local shared object was not available so nothing was deleted "
            "in there");
    }
}

void AnalyticsCore::log(const std::string& message) {
    // In debug mode each line is traced and dispatched as a log event, and not kept. Otherwise
    // only the last kDebugHistory lines are kept.
    if (debugMode) {
        platform::trace("Analytics SDK " + message);
        deliverEvent(make<AnalyticsLogEvent>(AnalyticsLogEvent::LOG, message));
        return;
    }
    debugArray.push_back(message);
    if (debugArray.size() > kDebugHistory) debugArray.erase(debugArray.begin());
}

// Turning debug mode on dispatches the kept lines as one newline-joined log event; they stay in
// debugArray afterwards.
void AnalyticsCore::setDEBUG_MODE(bool value) {
    debugMode = value;
    if (!value || debugArray.empty()) return;
    std::string text;
    for (const std::string& line : debugArray)
        text += line + "\n";
    deliverEvent(make<AnalyticsLogEvent>(AnalyticsLogEvent::LOG, text));
}

// A null loaderInfo is logged and ignored. Otherwise the listener is added weakly, and the
// loaderInfo is remembered so destroy can remove it.
void AnalyticsCore::catchUnhandledExceptions(platform::LoaderInfo* loaderInfo, bool surpressExceptions) {
    if (!loaderInfo) {
        log("catchUnhandledExceptions - the loaderInfo can not be null. No exceptions will be catched");
        return;
    }
    loaderInfo->uncaughtErrorEvents().addEventListener(
        platform::UncaughtErrorEvent::UNCAUGHT_ERROR,
        EventListener::bind<&AnalyticsCore::onUnhandledException>(this), 0, true);
    unhandledExceptionsLoaderInfo = loaderInfo;
    this->surpressExceptions = surpressExceptions;
}

// The errors are announced by the application's own dispatcher, which has no content of its
// own: they are reported without a place.
void AnalyticsCore::onUnhandledException(platform::UncaughtErrorEvent& event) {
    // When suppression was asked for in catchUnhandledExceptions, the error's default handling is
    // prevented; the details still become a CRITICAL error record.
    if (surpressExceptions) event.preventDefault();
    const std::string details = "ErrorId: " + std::to_string(event.errorID()) +
                                " | Error name: " + event.name() + " | Message: " + event.message();
    log("ERROR: Unhandled Exception | " + details);
    newErrorEvent(details, AnalyticsErrorSeverity::CRITICAL, "Unhandled Exception");
}

// Does nothing before init creates the timer. After that the timer object remains, only stopped
// and unhooked.
void AnalyticsCore::stopTimer() {
    if (!dataSendTimer) return;
    dataSendTimer->removeEventListener(platform::TimerEvent::TIMER,
                                       EventListener::bind<&AnalyticsCore::onDataSendTimer>(this));
    dataSendTimer->stop();
}

// Tears down the timer, then the uncaught-error listener, then discards every queued and stored
// record, so unsent records are lost.
void AnalyticsCore::destroy() {
    stopTimer();
    if (unhandledExceptionsLoaderInfo) {
        unhandledExceptionsLoaderInfo->uncaughtErrorEvents().removeEventListener(
            platform::UncaughtErrorEvent::UNCAUGHT_ERROR,
            EventListener::bind<&AnalyticsCore::onUnhandledException>(this));
        unhandledExceptionsLoaderInfo = nullptr;
    }
    deleteAllEvents();
}

} // namespace zolvane
