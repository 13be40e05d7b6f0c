/*
 * Forwards the application's static analytics calls to one AnalyticsCore kept in a function-local
 * static. `init` replaces that core, stopping the old one's timer first so that two cores never
 * send side by side. Every forwarding call goes through `ready`, which passes on only an
 * initialised core and otherwise traces that the call was ignored. `reset` lets the core go, and
 * `service` hands the game an Analytics object that routes design events back through these same
 * statics.
 */
#include "shell/AnalyticsMobile.h"

#include "game/Analytics.h"
#include "platform/Log.h"
#include "shell/AnalyticsCore.h"
#include "shell/AnalyticsDeviceUtilMobile.h"
#include "shell/AnalyticsLogEvent.h"

namespace zolvane {

using platform::make;

namespace {

// A function-local static is built on its first use, so nothing here depends on the order in which
// statics are initialised.
platform::Ref<AnalyticsCore>& currentCore() {
    static platform::Ref<AnalyticsCore> sCore;
    return sCore;
}

// The core when it is ready for use; otherwise the call is logged as ignored.
AnalyticsCore* ready(const char* operation) {
    // The core is null before the first `init`, and not initialised when its `init` threw.
    AnalyticsCore* core = currentCore().get();
    if (core && core->isInitialized()) return core;
    platform::trace(std::string("Analytics SDK ") + operation + " ignored: the client is not initialised");
    return nullptr;
}

// The game's analytics interface, answered by the facade.
class FacadeAnalytics final : public Analytics {
public:
    void newDesignEvent(const std::string& eventId, double value, const std::string& area, double x, double y,
                        double z) override {
        // Going through the static keeps the `ready` check, so a design event sent before `init`
        // is logged as ignored.
        AnalyticsMobile::newDesignEvent(eventId, value, area, x, y, z);
    }
};

} // namespace

void AnalyticsMobile::init(const std::string& secretKey, const std::string& gameKey,
                           const std::string& gameBuild, const std::string& sessionId,
                           const std::optional<std::string>& userId, bool useIDFVinsteadOfIDFA) {
    // The old core stops sending before it is released by the assignment below.
    if (currentCore()) currentCore()->stopTimer();
    auto deviceUtil = make<AnalyticsDeviceUtilMobile>(useIDFVinsteadOfIDFA);
    // The core is stored before `init` runs, so if `init` throws, the stored core stays
    // uninitialised and `ready` turns every later call away.
    currentCore() = make<AnalyticsCore>(deviceUtil);
    currentCore()->init(secretKey, gameKey, gameBuild, sessionId, userId);
}

void AnalyticsMobile::newDesignEvent(const std::string& eventId, double value, const std::string& area,
                                     double x, double y, double z) {
    if (AnalyticsCore* core = ready("newDesignEvent")) core->newDesignEvent(eventId, value, area, x, y, z);
}

void AnalyticsMobile::newBusinessEvent(const std::string& eventId, unsigned amount,
                                       const std::string& currency, const std::string& area, double x,
                                       double y, double z) {
    if (AnalyticsCore* core = ready("newBusinessEvent"))
        core->newBusinessEvent(eventId, amount, currency, area, x, y, z);
}

void AnalyticsMobile::newUserEvent(const std::string& gender, unsigned birthYear, unsigned friendCount,
                                   const std::string& facebookId, const std::string& googlePlusId,
                                   const std::string& installPublisher, const std::string& installSite,
                                   const std::string& installCampaign, const std::string& installAdGroup,
                                   const std::string& installAd, const std::string& installKeyword,
                                   const std::string& adTruthId) {
    if (AnalyticsCore* core = ready("newUserEvent")) {
        core->newUserEvent(gender, birthYear, friendCount, facebookId, googlePlusId, installPublisher,
                           installSite, installCampaign, installAdGroup, installAd, installKeyword,
                           adTruthId);
    }
}

void AnalyticsMobile::newErrorEvent(const std::string& message, const std::string& severity,
                                    const std::string& area, double x, double y, double z) {
    if (AnalyticsCore* core = ready("newErrorEvent")) core->newErrorEvent(message, severity, area, x, y, z);
}

void AnalyticsMobile::sendData() {
    if (AnalyticsCore* core = ready("sendData")) core->sendData();
}

void AnalyticsMobile::deleteAllEvents() {
    if (AnalyticsCore* core = ready("deleteAllEvents")) core->deleteAllEvents();
}

void AnalyticsMobile::getLogEvents(platform::EventListener callBackFunction) {
    // The listener belongs to the current core; a later `init` makes a new core without it.
    if (AnalyticsCore* core = ready("getLogEvents"))
        core->addEventListener(AnalyticsLogEvent::LOG, std::move(callBackFunction));
}

void AnalyticsMobile::catchUnhandledExceptions(platform::LoaderInfo* loaderInfo, bool surpressExceptions) {
    if (AnalyticsCore* core = ready("catchUnhandledExceptions"))
        core->catchUnhandledExceptions(loaderInfo, surpressExceptions);
}

std::string AnalyticsMobile::getSessionId() {
    AnalyticsCore* core = ready("getSessionId");
    // Empty when no core is ready.
    return core ? core->getSessionId() : std::string();
}

std::string AnalyticsMobile::getVersion() {
    // Needs no core, so it answers even before `init`.
    return AnalyticsCore::SDK_VERSION;
}

std::optional<std::string> AnalyticsMobile::getUserId() {
    AnalyticsCore* core = ready("getUserId");
    return core ? core->getUserId() : std::nullopt;
}

bool AnalyticsMobile::isInitialized() {
    // Unlike `ready`, this check logs nothing.
    return currentCore() && currentCore()->isInitialized();
}

bool AnalyticsMobile::DEBUG_MODE() {
    AnalyticsCore* core = ready("DEBUG_MODE");
    return core && core->DEBUG_MODE();
}

void AnalyticsMobile::setDEBUG_MODE(bool value) {
    // Reported under the same name as the getter when ignored.
    if (AnalyticsCore* core = ready("DEBUG_MODE")) core->setDEBUG_MODE(value);
}

bool AnalyticsMobile::RUN_IN_EDITOR_MODE() {
    AnalyticsCore* core = ready("RUN_IN_EDITOR_MODE");
    return core && core->RUN_IN_EDITOR_MODE;
}

void AnalyticsMobile::setRUN_IN_EDITOR_MODE(bool value) {
    if (AnalyticsCore* core = ready("RUN_IN_EDITOR_MODE")) core->RUN_IN_EDITOR_MODE = value;
}

void AnalyticsMobile::destroy() {
    if (AnalyticsCore* core = ready("destroy")) core->destroy();
}

AnalyticsCore* AnalyticsMobile::core() {
    // The pointer stays valid only until the next `init` or `reset` replaces the core.
    return currentCore().get();
}

Analytics& AnalyticsMobile::service() {
    // Holds no state; it only forwards to the statics.
    static FacadeAnalytics sService;
    return sService;
}

void AnalyticsMobile::reset() {
    // Events are not deleted here, so what is stored is sent at the next start.
    if (currentCore()) currentCore()->stopTimer();
    currentCore() = nullptr;
}

} // namespace zolvane
