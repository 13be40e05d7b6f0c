/*
 * Runs the analytics client against a local HTTP test server to check what it sends and how the
 * answers settle the queue. The fixture installs one POST handler for every path under /1/. It
 * answers with the current status or a redirect, and it blocks while the request's category is
 * gated. Tests count ended requests by scanning log lines and wait for them through the main-loop
 * waiter. Because start() queues and sends the initial user record, most tests first wait for that
 * one request to end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

#include "shell/MD5.h"
#include "tests/shell/AnalyticsFixture.h"

namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing_support::AnalyticsFixture;
using testing_support::HttpTestServer;
using testing_support::kGameKey;
using testing_support::kSecretKey;
using testing_support::MainLoopWaiter;
using zolvane::AnalyticsCore;

// Each category posts to /1/<game key>/<category>, so the category is the rest of the target after
// this prefix.
const std::string kPath = std::string("/1/") + kGameKey + "/";

// The analytics service on 127.0.0.1: it answers every POST with `status` (or a redirect), and
// holds the answers to one category back while that category is gated.
class AnalyticsTransport : public AnalyticsFixture {
protected:
    // The handler runs on the server's threads while the test drives the client on the main loop.
    // The shared values it reads are atomics or guarded by the mutex.
    AnalyticsTransport() {
        server.server().Post(
            R"(/1/.*)", [this](const httplib::Request& request, httplib::Response& response) {
                std::unique_lock lock(mGateMutex);
                // Holds this server thread while its target is the gated category; requests for
                // other categories pass straight through. The predicate is tested again on each
                // notify, so only openGate() releases a held thread.
                mGateSignal.wait(lock, [&] { return gated.empty() || request.path != kPath + gated; });
                if (redirect != 0) {
                    // Sends the POST on to "/moved" + its path with the chosen status and no body
                    // of its own.
                    response.set_redirect("/moved" + request.path, redirect);
                    return;
                }
                response.status = status;
                response.set_content("{}", "application/json");
            });
        setServer(server.url(""));
    }
    // Opens the gate so no server thread is left waiting while the server shuts down.
    ~AnalyticsTransport() override { openGate(); }

    // Takes effect for requests that arrive afterwards; no notify is sent, because a narrower gate
    // releases no one.
    void gate(const std::string& category) {
        std::lock_guard lock(mGateMutex);
        gated = category;
    }
    // The gate is cleared under the lock and the notify sent after it, so every held handler
    // wakes, sees the empty gate and answers.
    void openGate() {
        {
            std::lock_guard lock(mGateMutex);
            gated.clear();
        }
        mGateSignal.notify_all();
    }

    // Requests that have ended: answered with a success, or failed (any other status ends in a
    // failure as well).
    std::size_t ended() const {
        // Each ended request logs exactly one of these lines: a success line, or a line that
        // starts with the server-error text.
        std::size_t count = 0;
        for (const std::string& line : log.lines()) {
            if (line.find("event(s) were sent successfully.") != std::string::npos ||
                line.rfind("Analytics SDK ERROR - There was an error with the Analytics Server. ", 0) == 0)
                ++count;
        }
        return count;
    }
    // Returns false if the waiter gives up first, and the tests assert on that result.
    bool waitForEnded(std::size_t count) {
        return waiter.waitUntil([&] { return ended() >= count; });
    }

    HttpTestServer server;
    MainLoopWaiter waiter;
    // Atomic because it is written by the test and read on the server's threads.
    std::atomic<int> status{200};
    // While set, the service sends every POST on to "/moved" + its path with this status.
    std::atomic<int> redirect{0};
    // Guarded by mGateMutex; an empty value means no category is held.
    std::string gated;

private:
    std::mutex mGateMutex;
    std::condition_variable mGateSignal;
};

// sendData sends one POST per non-empty category, with the records as a JSON array. Its
// Authorization header is the MD5 of the body followed by the secret key. Text that is not valid
// UTF-8, a NaN value and an infinite coordinate all still reach the service, cleaned.
TEST_F(AnalyticsTransport, EachNonEmptyCategoryIsOneSignedPostOfItsRecords) {
    AnalyticsCore& client = start();
    ASSERT_TRUE(waitForEnded(1));
    client.newDesignEvent("café ✓", 1, "", 2.5);
    // The invalid byte 0xFF arrives as U+FFFD (EF BF BD), and the NaN value arrives as null.
    client.newDesignEvent("bad \xff byte", std::nan(""));
    // An infinite x is sent as null.
    client.newErrorEvent("overflow", "info", "", INFINITY);
    // The initial user send has ended, so after clearing the log the counts cover only the design
    // and error sends.
    log.clear();
    client.sendData();
    ASSERT_TRUE(waitForEnded(2));

    const auto requests = server.requests();
    // Three requests: the user record sent at start, then design and error. No request is made for
    // business or quality.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, kPath + "user");
    std::set<std::string> targets;
    for (const auto& request : requests) {
        SCOPED_TRACE(request.target);
        targets.insert(request.target);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.count("Authorization"), 1u);
        EXPECT_EQ(request.headers.find("Authorization")->second,
                  zolvane::MD5::hash(request.body + kSecretKey));
    }
    // No query, and nothing for the empty categories.
    EXPECT_EQ(targets, (std::set<std::string>{kPath + "user", kPath + "design", kPath + "error"}));

    // The bytes logged are the bytes sent.
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 2u);
    for (const auto& request : requests) {
        const std::string category = request.target.substr(kPath.size());
        if (category == "user") continue;
        // The design request carries 2 records and the error request carries 1.
        EXPECT_TRUE(logged("Analytics SDK Sending " + std::string(category == "design" ? "2" : "1") + " " +
                           category + " event(s): " + request.body));
        const json body = json::parse(request.body);
        if (category == "design") {
            ASSERT_EQ(body.size(), 2u);
            EXPECT_EQ(body[0]["event_id"], "café ✓");
            EXPECT_EQ(body[0]["x"], 2.5);
            EXPECT_EQ(body[1]["event_id"], "bad \xEF\xBF\xBD byte");
            EXPECT_TRUE(body[1]["value"].is_null());
        } else {
            EXPECT_TRUE(body[0]["x"].is_null());
            EXPECT_EQ(body[0]["message"], "overflow");
        }
    }
    // A successful answer empties the category both in memory and in the store.
    EXPECT_TRUE(client.eventQueue()["design"].empty());
    EXPECT_TRUE(storedFile()["ANALYTICS_EVENTQUEUE"]["error"].empty());
}

// The answer empties the category when the service took the records or refuses them for good;
// otherwise they are sent again.
TEST_F(AnalyticsTransport, TheAnswerDecidesWhetherTheRecordsStay) {
    const struct {
        int status;
        bool kept;
        const char* line;
    } cases[] = {
        {200, false, "Analytics SDK user event(s) were sent successfully."},
        {400, false,
         "Analytics SDK ERROR 400 while sending user event(s). Most likely this is because of an incorrect "
         "secret key, game id or corrupt JSON data"},
        {401, false,
         "Analytics SDK ERROR 401 while sending user event(s). Most likely this is because of an incorrect "
         "secret key, game id or the value of the authorization header is not valid or missing"},
        {403, false, "Analytics SDK ERROR 403 while sending user event(s). The url is invalid"},
        {404, false,
         "Analytics SDK ERROR 404 while sending user event(s). Most likely the secret key or the game id are "
         "incorrect or there is a problem with the API call"},
        {500, true, "Analytics SDK ERROR 500 while sending user event(s). Internal server error"},
        {501, true,
         "Analytics SDK ERROR 501 while sending user event(s). The used HTTP method is not supported."},
        {503, true,
         "Analytics SDK ERROR while sending user event(s). Unknown error with the response code of 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        status = c.status;
        // A fresh store per status, so records kept by a 5xx case do not add to the next case's
        // user list.
        useStore(std::to_string(c.status));
        log.clear();
        AnalyticsCore& client = start();
        ASSERT_TRUE(waitForEnded(1));
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(client.eventQueue()["user"].size(), c.kept ? 1u : 0u);
        EXPECT_EQ(storedFile()["ANALYTICS_EVENTQUEUE"]["user"].size(), c.kept ? 1u : 0u);
        // The case's core is released before the next one starts.
        core = nullptr;
    }
}

// Only an answer to the request that carried the records settles them. A redirect is not
// followed for the POST (a GET without the body would be answered, by a server that never saw
// the records): the records stay, and go out whole once the service answers itself.
TEST_F(AnalyticsTransport, ARedirectedPostKeepsItsRecords) {
    // Both methods are answered at /moved, so a followed redirect would succeed. Records that stay
    // therefore prove the redirect was not followed.
    server.server().Post("/moved/.*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.server().Get("/moved/.*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    for (int code : {301, 302, 303}) {
        SCOPED_TRACE(code);
        useStore(std::to_string(code));
        log.clear();
        redirect = code;
        // The server's request list accumulates across cases, so counts are taken relative to this
        // value.
        const std::size_t before = server.requests().size();
        AnalyticsCore& client = start();
        ASSERT_TRUE(waitForEnded(1));
        EXPECT_TRUE(logged(
            "Analytics SDK ERROR while sending user event(s). Unknown error with the response code of " +
            std::to_string(code)));
        EXPECT_TRUE(
            logged("Analytics SDK ERROR - There was an error with the Analytics Server. Error #2032: Stream "
                   "Error. URL: " +
                   server.url(kPath + "user") + " (HTTP status " + std::to_string(code) + ", a redirect to " +
                   server.url("/moved" + kPath + "user") + " not followed for a POST)"));
        EXPECT_EQ(client.eventQueue()["user"].size(), 1u);
        EXPECT_EQ(storedFile()["ANALYTICS_EVENTQUEUE"]["user"].size(), 1u);
        auto requests = server.requests();
        // Exactly one request: the client did not follow up at /moved.
        ASSERT_EQ(requests.size(), before + 1);
        const std::string sent = requests.back().body;

        // The service answers again: the same records go to it, with their body.
        redirect = 0;
        client.sendData();
        ASSERT_TRUE(waitForEnded(2));
        requests = server.requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().target, kPath + "user");
        // The retry carries the kept records byte for byte.
        EXPECT_EQ(requests.back().body, sent);
        EXPECT_TRUE(client.eventQueue()["user"].empty());
        core = nullptr;
    }
}

// A refused connection ends at once and keeps the records, so an immediate sendData tries again. A
// port that never answers keeps its request open until requestTimeout; meanwhile a send for that
// category is only logged as waiting, while other categories still go out.
TEST_F(AnalyticsTransport, WithoutAnAnswerTheRecordsStayAndTheCategoryWaitsForItsOpenRequest) {
    // Refused: at once.
    setServer("http://127.0.0.1:" + std::to_string(testing_support::refusedPort()));
    AnalyticsCore& refused = start();
    ASSERT_TRUE(waitForEnded(1));
    EXPECT_EQ(refused.eventQueue()["user"].size(), 1u);
    refused.sendData();
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending 1 user event(s): ").size(), 2u);
    ASSERT_TRUE(waitForEnded(2));

    // Never answered: the request stays open until its own time is up.
    testing_support::SilentPort silent;
    setServer(silent.url(""));
    useStore("silent");
    // Set before start(), which is where the fixture passes it to the core.
    requestTimeout = 300;
    log.clear();
    AnalyticsCore& waiting = start();
    waiting.newDesignEvent("other", 1);
    waiting.sendData();
    EXPECT_TRUE(logged("Analytics SDK Not sending user event(s) yet: the previous request is still open"));
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending 1 user event(s): ").size(), 1u);
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending 1 design event(s): ").size(), 1u);
    // Both the user request and the design request end when the 300 ms limit is reached.
    ASSERT_TRUE(waitForEnded(2));
    EXPECT_EQ(waiting.eventQueue()["user"].size(), 1u);
    waiting.sendData();
    // Once the open request has ended, the kept user record goes out again.
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending 1 user event(s): ").size(), 2u);
}

// While design is held at the server, a second send makes no new design request. The answer
// removes only the record it carried, so "later", queued during the flight, stays and forms the
// whole next body.
TEST_F(AnalyticsTransport, RecordsQueuedWhileTheirCategoryIsInFlightSurviveItsAnswer) {
    AnalyticsCore& client = start();
    ASSERT_TRUE(waitForEnded(1));
    gate("design");
    client.newDesignEvent("carried", 1);
    client.sendData();
    client.newDesignEvent("later", 2);
    client.sendData();
    openGate();
    // Two ended requests: the initial user send and the held design send.
    ASSERT_TRUE(waitForEnded(2));

    const json design = client.eventQueue()["design"];
    ASSERT_EQ(design.size(), 1u);
    EXPECT_EQ(design[0]["event_id"], "later");
    EXPECT_EQ(storedFile()["ANALYTICS_EVENTQUEUE"]["design"], design);
    client.sendData();
    ASSERT_TRUE(waitForEnded(3));
    const auto requests = server.requests();
    // Three requests in all, so the second sendData sent nothing for design while it was in
    // flight.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(json::parse(requests[2].body), design);
}

// Status 500 keeps the user record, so each tick has something to send. A tick comes 7000 ms after
// start: 6999 ms gives no send, one more ms gives one. A send by hand at 3000 ms moves the next
// tick to 7000 ms after it.
TEST_F(AnalyticsTransport, TheTimerSendsAgainEvery7000Milliseconds) {
    status = 500;
    start();
    ASSERT_TRUE(waitForEnded(1));
    platform::MainLoop::instance().advance(6999);
    // The only Sending line so far is the initial user send.
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 1u);
    platform::MainLoop::instance().advance(1);
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 2u);
    ASSERT_TRUE(waitForEnded(2));
    EXPECT_EQ(server.requests().size(), 2u);

    // A send by hand puts the next timed one 7000 ms after it.
    platform::MainLoop::instance().advance(3000);
    core->sendData();
    ASSERT_TRUE(waitForEnded(3));
    platform::MainLoop::instance().advance(6999);
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 3u);
    platform::MainLoop::instance().advance(1);
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 4u);
}

// The first start's requests all end with 500, so its records stay in the store. The second
// start's first sends carry them, older records first.
TEST_F(AnalyticsTransport, TheNextStartSendsWhatTheLastOneLeftFirst) {
    status = 500;
    AnalyticsCore& first = start();
    first.newDesignEvent("a", 1);
    first.newDesignEvent("b", 2);
    first.sendData();
    ASSERT_TRUE(waitForEnded(2));
    const std::string firstSession = first.getSessionId();

    restart();
    log.clear();
    status = 200;
    AnalyticsCore& second = start();
    ASSERT_TRUE(waitForEnded(2));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Requests 0 and 1 belong to the first start; 2 and 3 belong to the second.
    for (std::size_t i = 2; i < 4; ++i) {
        const json body = json::parse(requests[i].body);
        if (requests[i].target == kPath + "design") {
            EXPECT_EQ(body[0]["event_id"], "a");
            EXPECT_EQ(body[1]["event_id"], "b");
        } else {
            // The first session's user record comes before the new session's, in queue order.
            ASSERT_EQ(body.size(), 2u);
            EXPECT_EQ(body[0]["session_id"], firstSession);
            EXPECT_EQ(body[1]["session_id"], second.getSessionId());
        }
    }
}

// destroy() logs, sets the stored queue to null, empties every category in memory and stops the
// timer. 14000 ms, two full periods, pass with no further send.
TEST_F(AnalyticsTransport, DestroyStopsSendingAndEmptiesTheQueueAndItsStoredCopy) {
    status = 500;
    AnalyticsCore& client = start();
    client.newDesignEvent("left", 1);
    ASSERT_TRUE(waitForEnded(1));
    client.destroy();
    EXPECT_TRUE(logged("Analytics SDK All events deleted from the queue and local shared object"));
    EXPECT_TRUE(storedFile()["ANALYTICS_EVENTQUEUE"].is_null());
    const json queue = client.eventQueue();
    for (const auto& [category, events] : queue.items())
        EXPECT_TRUE(events.empty()) << category;
    platform::MainLoop::instance().advance(14000);
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 1u);
}

// In editor mode, sendData logs the category and its records as a JSON array and empties it. No
// request reaches the server beyond the initial user send.
TEST_F(AnalyticsTransport, InEditorModeASendIsOnlyLoggedAndEmptiesTheCategory) {
    AnalyticsCore& client = start();
    ASSERT_TRUE(waitForEnded(1));
    client.newDesignEvent("x", 1);
    const std::string record = client.eventQueue()["design"][0].dump();
    client.RUN_IN_EDITOR_MODE = true;
    client.sendData();
    EXPECT_EQ(
        log.lines().back(),
        "Analytics SDK Event would be sent to the server if we were not in RUN_IN_EDITOR_MODE: design - [" +
            record + "]");
    EXPECT_TRUE(client.eventQueue()["design"].empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

// A record holding a discarded JSON value is refused when it is added, with a logged error. It is
// neither queued nor stored, so a later send carries only the good records.
TEST_F(AnalyticsTransport, ARecordWithoutJsonFormIsRefusedAloneAndNothingIsSentForIt) {
    AnalyticsCore& client = start();
    ASSERT_TRUE(waitForEnded(1));
    // A discarded value has no JSON text, so this record cannot be encoded.
    client.addEventToQueue("design", {{"event_id", "broken"}, {"value", json(json::value_t::discarded)}});
    EXPECT_EQ(log.lines().back(),
              "Analytics SDK ERROR: sendEvent - There was an error encoding the event as a JSON object. "
              "Error: the design record holds a value that has no JSON form");
    client.newDesignEvent("fine", 1);
    client.sendData();
    ASSERT_TRUE(waitForEnded(2));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const json body = json::parse(requests[1].body);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]["event_id"], "fine");
    // The store stays readable.
    EXPECT_TRUE(storedFile()["ANALYTICS_EVENTQUEUE"]["design"].empty());
}

// A second init through the facade replaces the core. The first core, still held here, has its
// timer stopped, so at the next 7000 ms tick only the second core sends.
TEST_F(AnalyticsTransport, ASecondStartOfTheClientStopsTheFirstOnesTimer) {
    status = 500;
    zolvane::AnalyticsMobile::init(kSecretKey, kGameKey, "1.2");
    // This reference keeps the first core alive, so a timer that had not been stopped would still
    // fire.
    platform::Ref<AnalyticsCore> first(zolvane::AnalyticsMobile::core());
    first->setDEBUG_MODE(true);
    ASSERT_TRUE(waitForEnded(1));
    zolvane::AnalyticsMobile::init(kSecretKey, kGameKey, "1.2");
    zolvane::AnalyticsMobile::core()->setDEBUG_MODE(true);
    // Two ended requests: the initial user sends of both cores.
    ASSERT_TRUE(waitForEnded(2));
    log.clear();
    platform::MainLoop::instance().advance(7000);
    // Only the second core sends.
    EXPECT_EQ(linesStartingWith("Analytics SDK Sending ").size(), 1u);
}

} // namespace
