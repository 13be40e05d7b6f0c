/*
 * Checks the analytics client's event records end to end through the fixture. Each test starts a
 * core with start(), which turns debug mode on and inits it with the game's keys and build "1.2".
 * It then queues events through the new*Event methods and reads the results back from three
 * places: the in-memory queue from eventQueue(), the store from storedFile(), and the captured log
 * lines. The cases cover the members each record carries, checks on severity, gender and init
 * arguments, the cap of 100 per category, user and device ids across starts, session id shape, the
 * debug history, editor mode, repair of a stored queue, capture of unhandled exceptions, and the
 * static facade before and after init.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>

#include "game/Analytics.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/EventListener.h"
#include "platform/LoaderInfo.h"
#include "shell/AnalyticsLogEvent.h"
#include "tests/shell/AnalyticsFixture.h"

namespace {

using nlohmann::json;
using platform::make;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::AnalyticsFixture;
using testing_support::kGameKey;
using testing_support::kSecretKey;
using zolvane::AnalyticsCore;
using zolvane::AnalyticsDeviceUtilMobile;
using zolvane::AnalyticsMobile;

// Gathers the member names of one record into a sorted set, so a record's keys can be compared
// whatever order they were written in.
std::set<std::string> keysOf(const json& record) {
    std::set<std::string> keys;
    for (const auto& item : record.items())
        keys.insert(item.key());
    return keys;
}

using AnalyticsEvents = AnalyticsFixture;

// A NaN coordinate or an empty area counts as not given. Record 1 passes an empty area and three
// NaNs, yet ends with the same five keys as the bare record 0. Record 2 keeps area, x and z and
// has no y, because its y is NaN.
TEST_F(AnalyticsEvents, RecordsCarryTheirKindsMembersAndOnlyThePlacesGiven) {
    AnalyticsCore& client = start("session-1");
    const double nan = std::nan("");
    client.newDesignEvent("bare", 2);
    client.newDesignEvent("no place", 3, "", nan, nan, nan);
    client.newDesignEvent("placed", 4, "the one level", 1.5, nan, -2);
    client.newBusinessEvent("coins", 99, "EUR", "shop");
    client.newErrorEvent("lost", "warning");
    // The empty strings between the two given ids leave those other ids out: the record gets no
    // member for them, as the absent googleplus_id below shows.
    client.newUserEvent("F", 1990, 12, "fb-1", "", "", "", "", "", "", "", "truth");

    // The queue comes back as JSON keyed by category. It is read once, so every index below refers
    // to the same snapshot.
    const json queue = client.eventQueue();
    const json& design = queue["design"];
    ASSERT_EQ(design.size(), 3u);
    // These are the members of a design record that was given no place. area, x, y and z are added
    // only when they carry a value.
    const std::set<std::string> common = {"user_id", "session_id", "build", "event_id", "value"};
    EXPECT_EQ(keysOf(design[0]), common);
    EXPECT_EQ(keysOf(design[1]), common);
    EXPECT_EQ(design[0]["session_id"], "session-1");
    EXPECT_EQ(design[0]["build"], "1.2");
    // No user id was passed to init, so the user id comes from the device (see the device-id test
    // below).
    EXPECT_EQ(design[0]["user_id"], client.getUserId().value());
    EXPECT_EQ(design[2]["area"], "the one level");
    EXPECT_EQ(design[2]["x"], 1.5);
    EXPECT_EQ(design[2]["z"], -2);
    EXPECT_FALSE(design[2].contains("y"));

    EXPECT_EQ(queue["business"][0]["amount"], 99);
    EXPECT_EQ(queue["business"][0]["currency"], "EUR");
    EXPECT_EQ(queue["business"][0]["area"], "shop");
    EXPECT_EQ(queue["error"][0]["severity"], "warning");

    // init queues a user record of its own, so the one made here is taken from the end of the
    // list.
    const json& user = queue["user"].back();
    EXPECT_EQ(user["gender"], "F");
    EXPECT_EQ(user["birth_year"], 1990);
    EXPECT_EQ(user["friend_count"], 12);
    EXPECT_EQ(user["facebook_id"], "fb-1");
    EXPECT_EQ(user["adtruth_id"], "truth");
    EXPECT_FALSE(user.contains("googleplus_id"));
    // The SDK version is stamped on the record by the client; the caller never passes it.
    EXPECT_EQ(user["sdk_version"], "flash 2.0.1");
}

// An unknown severity, including "Critical" with the wrong case, is logged on each call and
// replaced by "error". An unknown gender is logged and dropped, but the user event is still
// queued, with 0 for the birth year and friend count that were not given.
TEST_F(AnalyticsEvents, AnUnknownSeverityOrGenderIsLoggedAndTheEventStillQueued) {
    AnalyticsCore& client = start();
    client.newErrorEvent("first", "fatal");
    client.newErrorEvent("second", "Critical");
    client.newUserEvent("X");

    // Two prefixed lines: each bad severity is reported on its own, not only the first one.
    EXPECT_EQ(linesStartingWith("Analytics SDK ERROR newErrorEvent: ").size(), 2u);
    EXPECT_TRUE(
        logged("Analytics SDK ERROR newErrorEvent: fatal is not a valid error severity. Please use the "
               "AnalyticsErrorSeverity constants for the types - for example, AnalyticsErrorSeverity.ERROR. "
               "Current value will be replaced with AnalyticsErrorSeverity.ERROR"));
    EXPECT_TRUE(logged("Analytics SDK ERROR: newUserEvent - gender can only have values \"M\" or \"F\". This "
                       "property will be ignored."));
    const json queue = client.eventQueue();
    EXPECT_EQ(queue["error"][0]["severity"], "error");
    EXPECT_EQ(queue["error"][1]["severity"], "error");
    // With the gender dropped and no ids given, only the stamped members and the two numeric
    // defaults remain.
    EXPECT_EQ(keysOf(queue["user"].back()),
              (std::set<std::string>{"user_id", "session_id", "build", "birth_year", "friend_count",
                                     "sdk_version"}));
    EXPECT_EQ(queue["user"].back()["birth_year"], 0);
    EXPECT_EQ(queue["user"].back()["friend_count"], 0);
}

// 101 events overflow the cap by one. The oldest (value 1) is dropped, leaving values 2 to 101 in
// order, and the stored copy matches the list in memory.
TEST_F(AnalyticsEvents, EachCategoryKeepsItsNewest100InMemoryAndInTheStore) {
    AnalyticsCore& client = start();
    for (int i = 1; i <= 101; ++i)
        client.newDesignEvent("step", i);

    const json design = client.eventQueue()["design"];
    ASSERT_EQ(design.size(), 100u);
    EXPECT_EQ(design.front()["value"], 2);
    EXPECT_EQ(design.back()["value"], 101);
    EXPECT_EQ(storedFile()["ANALYTICS_EVENTQUEUE"]["design"], design);
}

// Each case leaves one argument empty. init must log the message exactly once, throw
// platform::Error with the same text, and stay uninitialised.
TEST_F(AnalyticsEvents, InitRefusesMissingKeysBuildOrAnEmptyUserId) {
    const struct {
        const char* secretKey;
        const char* gameKey;
        const char* build;
        // std::nullopt means no user id was given, which init accepts. Only an id that is given
        // and empty is refused.
        std::optional<std::string> userId;
        const char* message;
    } cases[] = {
        {"", kGameKey, "1.2", std::nullopt, "init() - the secret key can not be null or empty"},
        {kSecretKey, "", "1.2", std::nullopt, "init() - the game key can not be null or empty"},
        {kSecretKey, kGameKey, "", std::nullopt, "init() - the game build can not be null or empty"},
        {kSecretKey, kGameKey, "1.2", std::string(), "init() - the user id can not be null or empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The log is cleared per case, so ElementsAre sees only this case's lines.
        log.clear();
        auto client = make<AnalyticsCore>(make<AnalyticsDeviceUtilMobile>(false));
        client->setDEBUG_MODE(true);
        try {
            // The empty fourth argument is the session id, as in start().
            client->init(c.secretKey, c.gameKey, c.build, "", c.userId);
            // This line is reached only if init returned instead of throwing.
            ADD_FAILURE() << "init succeeded";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.message(), std::string("Analytics SDK ") + c.message);
        }
        // Exactly one line: init logs nothing else before it refuses.
        EXPECT_THAT(log.lines(), ElementsAre(std::string("Analytics SDK ") + c.message));
        EXPECT_FALSE(client->isInitialized());
    }
}

// On a first start the device id becomes the user id and is stored under ANALYTICS_DEVICE_ID.
// restart() drops the core, the facade and the cached store but keeps the files, so the next start
// reuses that id while drawing a new session id.
TEST_F(AnalyticsEvents, WithoutAUserIdTheDeviceIdServesAndIsKeptAcrossStarts) {
    const std::string first = start().getUserId().value();
    EXPECT_EQ(storedFile()["ANALYTICS_DEVICE_ID"], first);
    const std::string firstSession = core->getSessionId();

    restart();
    EXPECT_EQ(start().getUserId(), first);
    EXPECT_NE(core->getSessionId(), firstSession);
    // The new session's initial user record carries the id restored from the store.
    EXPECT_EQ(core->eventQueue()["user"].back()["user_id"], first);

    // A store without one (another device) makes its own.
    useStore("other");
    // The old core is released before start() builds one on the other store.
    core = nullptr;
    EXPECT_NE(start().getUserId(), first);
}

// The scripted identifier answers during init, later, never, or with no id at all. Only an answer
// during init becomes the session's user id. The device utility keeps any answer it gets, even one
// that arrives late.
TEST_F(AnalyticsEvents, TheDeviceIdentifierMayAnswerDuringTheRequestLaterNeverOrWithNothing) {
    using Timing = platform::DeviceIdentifier::Timing;
    const struct {
        Timing timing;
        std::optional<std::string> answer;
        std::optional<std::string> userId;
        std::optional<std::string> deviceIdAfterwards;
    } cases[] = {
        {Timing::During, "idfa-1", "idfa-1", "idfa-1"},
        // Too late for this session's user id; the utility keeps it all the same.
        {Timing::Later, "idfa-2", std::nullopt, "idfa-2"},
        {Timing::Never, "idfa-3", std::nullopt, std::nullopt},
        {Timing::During, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("null"));
        // Scripts a non-Android device that answers with the given timing and value.
        platform::DeviceIdentifier::getInstance().script(true, false, c.timing, c.answer);
        auto util = make<AnalyticsDeviceUtilMobile>(false);
        auto client = make<AnalyticsCore>(util);
        client->init(kSecretKey, kGameKey, "1.2");
        // Runs the posted callbacks; a Later answer arrives only here, after init has returned.
        platform::MainLoop::instance().runPending();
        EXPECT_EQ(client->getUserId(), c.userId);
        // With no id, user_id is written as JSON null rather than left out.
        EXPECT_EQ(client->eventQueue()["user"].back()["user_id"], c.userId ? json(*c.userId) : json(nullptr));
        EXPECT_EQ(util->getDeviceId(), c.deviceIdAfterwards);
        // Each case's client is destroyed before the identifier is scripted for the next one.
        client->destroy();
    }
    // A given user id wins over the device's.
    auto client = make<AnalyticsCore>(make<AnalyticsDeviceUtilMobile>(false));
    client->init(kSecretKey, kGameKey, "1.2", "", std::string("player-7"));
    EXPECT_EQ(client->getUserId(), "player-7");
}

// createInitialUserObject builds the first user record from the OS string and the scripted
// identifier. Off a device, the whole OS string is both platform and os_major. On Android the id
// goes to android_id and os_major is prefixed "Android ". On iOS the model before any comma is the
// device; for "iPhone OS 8.1.2 iPhone7,2" that gives device "iPhone7", os_major "8" and os_minor
// "8.1.2".
TEST_F(AnalyticsEvents, TheInitialUserRecordDescribesThePlatform) {
    const std::string os = platform::Capabilities::os();
    const struct {
        bool onDevice;
        bool android;
        // When set, the utility asks for the vendor id, and no ios_id member is written.
        bool idfv;
        const char* os;
        json expected;
    } cases[] = {
        {false, false, false, "Linux 6.1.0", {{"platform", "Linux 6.1.0"}, {"os_major", "Linux 6.1.0"}}},
        {true,
         true,
         false,
         "5.1.1",
         {{"android_id", "dev"},
          {"platform", "Android"},
          {"device", "Android"},
          {"os_major", "Android 5.1.1"}}},
        {true,
         false,
         false,
         "iPhone OS 8.1.2 iPhone7,2",
         {{"ios_id", "dev"},
          {"platform", "iPhone OS"},
          {"device", "iPhone7"},
          {"os_major", "8"},
          {"os_minor", "8.1.2"}}},
        // The vendor id is not sent; a model without a comma is taken whole.
        {true,
         false,
         true,
         "iPhone OS 9.3 iPad5",
         {{"platform", "iPhone OS"}, {"device", "iPad5"}, {"os_major", "9"}, {"os_minor", "9.3"}}},
        // No model at all: the version stands for it.
        {true,
         false,
         false,
         "iPhone OS 10.2",
         {{"ios_id", "dev"},
          {"platform", "iPhone OS"},
          {"device", "10.2"},
          {"os_major", "10"},
          {"os_minor", "10.2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os);
        // setOs changes a process-wide value; the original is saved above and put back after the
        // loop.
        platform::Capabilities::setOs(c.os);
        platform::DeviceIdentifier::getInstance().script(c.onDevice, c.android,
                                                         platform::DeviceIdentifier::Timing::During, "dev");
        auto util = make<AnalyticsDeviceUtilMobile>(c.idfv);
        // Every case adds these four members, taken from the call's arguments.
        json expected = c.expected;
        expected["user_id"] = "u";
        expected["session_id"] = "s";
        expected["build"] = "1.2";
        expected["sdk_version"] = "flash 2.0.1";
        EXPECT_EQ(util->createInitialUserObject(std::string("u"), "s", "1.2", "flash 2.0.1"), expected);
    }
    platform::Capabilities::setOs(os);
    // The off-device case asks nothing. The Android case asks getID with its argument, the
    // vendor-id case asks getIDFV, and the two other iOS cases ask getIDFA, which gives four
    // requests for five cases.
    EXPECT_THAT(platform::DeviceIdentifier::getInstance().requests(),
                ElementsAre("getID QuorBixandelt", "getIDFA", "getIDFV", "getIDFA"));
}

// 35 characters with dashes at positions 8, 13, 18 and 23, which gives groups of 8, 4, 4, 4 and 11
// letters or digits. Across 2000 seeded ids, every one of the 62 letters and digits must turn up.
TEST_F(AnalyticsEvents, ASessionIdIs35LettersAndDigitsInFiveDashedGroups) {
    std::set<char> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = zolvane::AnalyticsUniqueIdUtil::createUnuqueId();
        ASSERT_EQ(id.size(), 35u) << id;
        for (std::size_t at = 0; at < id.size(); ++at) {
            const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
            // A dash must appear at exactly those four positions and nowhere else.
            ASSERT_EQ(id[at] == '-', dash) << id;
            if (!dash) {
                ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(id[at]))) << id;
                seen.insert(id[at]);
            }
        }
    }
    // 62 = 10 digits + 26 upper-case + 26 lower-case letters.
    EXPECT_EQ(seen.size(), 62u);
}

// With debug mode off, lines reach neither the listeners nor the log; they go into a history that
// keeps the last 10. Turning debug mode on hands the whole history to LOG listeners as one text,
// each line ending in a newline, without printing it. After that, each new line reaches both the
// listeners and the log.
TEST_F(AnalyticsEvents, WithDebugModeOffTheLast10LinesAreKeptAndHandedOverWhenItIsTurnedOn) {
    auto client = make<AnalyticsCore>(make<AnalyticsDeviceUtilMobile>(false));
    std::vector<std::string> heard;
    client->addEventListener(
        zolvane::AnalyticsLogEvent::LOG,
        platform::EventListener::keyed(
            this, [&heard](zolvane::AnalyticsLogEvent& event) { heard.push_back(event.text); }));
    // Twelve events overflow the history, so it keeps events 3 to 12.
    for (int i = 1; i <= 12; ++i)
        client->newDesignEvent("e", i);
    ASSERT_EQ(client->debugHistory().size(), 10u);
    EXPECT_EQ(
        client->debugHistory().front(),
        R"(design event added to queue: {"build":"","event_id":"e","session_id":"","user_id":null,"value":3.0})");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.lines().empty());

    client->setDEBUG_MODE(true);
    ASSERT_EQ(heard.size(), 1u);
    std::string expected;
    for (const std::string& line : client->debugHistory())
        expected += line + "\n";
    EXPECT_EQ(heard[0], expected);
    // Handed over, not printed.
    EXPECT_TRUE(log.lines().empty());

    client->newDesignEvent("e", 13);
    EXPECT_EQ(
        heard.back(),
        R"(design event added to queue: {"build":"","event_id":"e","session_id":"","user_id":null,"value":13.0})");
    // A line that is printed gets the "Analytics SDK " prefix; the listener receives the text
    // without it.
    EXPECT_EQ(log.lines().back(), "Analytics SDK " + heard.back());
}

// In editor mode an event is logged with the record it would have had, but it is neither queued
// nor stored.
TEST_F(AnalyticsEvents, InEditorModeEventsAreOnlyLogged) {
    AnalyticsCore& client = start();
    // A snapshot of the store, taken before editor mode is set, to prove later that nothing was
    // written.
    const json before = storedFile();
    client.RUN_IN_EDITOR_MODE = true;
    client.newDesignEvent("tried", 1);
    EXPECT_EQ(
        log.lines().back(),
        R"(Analytics SDK RUN_IN_EDITOR_MODE is set to true - we will not send this design event: {"build":"1.2","event_id":"tried","session_id":")" +
            client.getSessionId() + R"(","user_id":")" + client.getUserId().value() + R"(","value":1.0})");
    EXPECT_TRUE(client.eventQueue()["design"].empty());
    EXPECT_EQ(storedFile(), before);
}

// Whatever was stored, the restored queue has the five categories of event records.
TEST_F(AnalyticsEvents, AStoredQueueIsRepairedOrReplaced) {
    // 150 one-member records: 50 more than a category keeps.
    json many = json::array();
    for (int i = 1; i <= 150; ++i)
        many.push_back({{"value", i}});
    // Case "damaged" drops 4 values: the 3 and the "x" in design, the object in the unknown
    // category "bogus", and the non-list "text" under user. Case "overfull" drops the oldest 50
    // and keeps values 51 to 150.
    const struct {
        const char* name;
        json stored;
        json design;
        std::vector<std::string> lines;
    } cases[] = {
        {"absent", nullptr, json::array(), {"No events found in local storage, creating new event queue"}},
        {"not a queue",
         5,
         json::array(),
         {"ERROR: the stored event queue is not a queue (number) and is replaced by a new one",
          "No events found in local storage, creating new event queue"}},
        {"damaged",
         {{"design", {{{"value", 1}}, 3, "x"}}, {"bogus", {json::object()}}, {"user", "text"}},
         {{{"value", 1}}},
         {"ERROR: the stored event queue held 4 value(s) that were not events of a known category, or beyond "
          "the newest 100 of one; they are dropped"}},
        {"overfull",
         {{"design", many}},
         json(std::vector<json>(many.begin() + 50, many.end())),
         {"ERROR: the stored event queue held 50 value(s) that were not events of a known category, or "
          "beyond the newest 100 of one; they are dropped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh subfolder per case, so no case reads another's store.
        useStore(c.name);
        auto store = platform::SharedObject::getLocal("ANALYTICS_SDK");
        // A null stored value means the key is not written at all: the "absent" case.
        if (!c.stored.is_null()) store->data()["ANALYTICS_EVENTQUEUE"] = c.stored;
        auto client = make<AnalyticsCore>(make<AnalyticsDeviceUtilMobile>(false));
        // getEventsQueue restores the queue from the store without init.
        const AnalyticsCore::EventQueue queue = client->getEventsQueue();
        std::vector<std::string> categories;
        for (const auto& [category, events] : queue)
            categories.push_back(category);
        // The categories come back in alphabetical order, all five present even when the store had
        // none.
        EXPECT_THAT(categories, ElementsAre("business", "design", "error", "quality", "user"));
        json design = json::array();
        for (const auto& event : queue.at("design"))
            design.push_back(event.record);
        EXPECT_EQ(design, c.design);
        // No init ran, so no initial user record was queued.
        EXPECT_TRUE(queue.at("user").empty());
        // Debug mode is off, so the repair messages appear only in the history.
        EXPECT_EQ(client->debugHistory(), c.lines);
    }
}

// Without a loader info, catchUnhandledExceptions only logs a refusal. With one, an exception
// thrown from a posted task is logged and queued as a critical error under the area "Unhandled
// Exception". The runtime's own "Error #2007" line is printed only when suppress is false. After
// destroy(), exceptions are no longer captured.
TEST_F(AnalyticsEvents, ErrorsNoCodeCaughtAreQueuedAndMayBeKeptOutOfTheRuntimesLog) {
    AnalyticsCore& client = start();
    client.catchUnhandledExceptions(nullptr, false);
    EXPECT_EQ(log.lines().back(), "Analytics SDK catchUnhandledExceptions - the loaderInfo can not be null. "
                                  "No exceptions will be catched");

    auto info = make<platform::LoaderInfo>(nullptr);
    for (bool suppress : {false, true}) {
        SCOPED_TRACE(suppress);
        client.catchUnhandledExceptions(info.get(), suppress);
        log.clear();
        // The exception is thrown from the main loop's task, outside any caller's try, with error
        // id 2007.
        platform::MainLoop::instance().post([] { throw platform::ArgumentError("no such tile", 2007); });
        platform::MainLoop::instance().runPending();
        EXPECT_EQ(logged("Error #2007: no such tile"), !suppress);
        EXPECT_TRUE(logged("Analytics SDK ERROR: Unhandled Exception | ErrorId: 2007 | Error name: "
                           "ArgumentError | Message: no such tile"));
        const json error = client.eventQueue()["error"].back();
        EXPECT_EQ(error["message"], "ErrorId: 2007 | Error name: ArgumentError | Message: no such tile");
        // Captured exceptions are always queued as critical, whatever their type.
        EXPECT_EQ(error["severity"], "critical");
        EXPECT_EQ(error["area"], "Unhandled Exception");
    }
    client.destroy();
    log.clear();
    // After destroy(), the runtime still reports the exception ("Error: after") but the client
    // queues nothing.
    platform::MainLoop::instance().post([] { throw std::runtime_error("after"); });
    platform::MainLoop::instance().runPending();
    // The refused sends of the session may still report in these lines.
    EXPECT_TRUE(logged("Error: after"));
    EXPECT_THAT(linesStartingWith("Analytics SDK ERROR: Unhandled"), IsEmpty());
}

// Before a core is initialised, the static facade only logs "ignored" lines and throws nothing. A
// failed init leaves it in the same state and writes no queue. After a successful init, calls
// through service() reach the core and its store.
TEST_F(AnalyticsEvents, TheFacadeOnlyLogsUntilACoreIsInitialised) {
    AnalyticsMobile::newDesignEvent("early", 1);
    AnalyticsMobile::sendData();
    EXPECT_THAT(log.lines(),
                ElementsAre("Analytics SDK newDesignEvent ignored: the client is not initialised",
                            "Analytics SDK sendData ignored: the client is not initialised"));
    EXPECT_FALSE(AnalyticsMobile::isInitialized());
    EXPECT_EQ(AnalyticsMobile::getVersion(), "flash 2.0.1");

    EXPECT_THROW(AnalyticsMobile::init(kSecretKey, "", "1.2"), platform::Error);
    log.clear();
    AnalyticsMobile::newDesignEvent("after a failed start", 1);
    EXPECT_THAT(log.lines(),
                ElementsAre("Analytics SDK newDesignEvent ignored: the client is not initialised"));
    // The failed init wrote no event queue into the store.
    EXPECT_FALSE(storedFile().contains("ANALYTICS_EVENTQUEUE"));

    AnalyticsMobile::init(kSecretKey, kGameKey, "1.2");
    AnalyticsMobile::service().newDesignEvent("through the game", 5, "");
    EXPECT_EQ(AnalyticsMobile::core()->eventQueue()["design"].back()["event_id"], "through the game");
    // The value 5 is stored as the double 5.0.
    EXPECT_EQ(storedFile()["ANALYTICS_EVENTQUEUE"]["design"].back()["value"], 5.0);
}

} // namespace
