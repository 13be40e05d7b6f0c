#include "platform/URLLoader.h"
#include "platform/Error.h"
#include "platform/HTTPStatusEvent.h"
#include "platform/IOErrorEvent.h"
#include "platform/MainLoop.h"
#include "platform/SecurityErrorEvent.h"
#include "platform/URLRequestMethod.h"
#include "tests/support/HttpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <future>

namespace {

using platform::Event;
using platform::HTTPStatusEvent;
using platform::IOErrorEvent;
using platform::make;
using platform::Ref;
using platform::SecurityErrorEvent;
using platform::URLLoader;
using platform::URLRequest;
using platform::URLRequestHeader;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::HttpTestServer;
using testing_support::MainLoopWaiter;

// The notifications of one loader, in order, as "complete", "httpStatus 404", "ioError",
// "securityError"; the error texts apart.
struct Heard {
    std::vector<std::string> events;
    std::vector<std::string> texts;
    std::string dataAtStatus;

    void listenTo(URLLoader& loader) {
        URLLoader* source = &loader;
        loader.addEventListener(HTTPStatusEvent::HTTP_STATUS,
                                platform::EventListener::keyed(this, [this, source](HTTPStatusEvent& e) {
                                    events.push_back("httpStatus " + std::to_string(e.status()));
                                    dataAtStatus = source->data();
                                }));
        loader.addEventListener(
            Event::COMPLETE, platform::EventListener::keyed(this, [this] { events.push_back("complete"); }));
        loader.addEventListener(IOErrorEvent::IO_ERROR,
                                platform::EventListener::keyed(this, [this](IOErrorEvent& e) {
                                    events.push_back("ioError");
                                    texts.push_back(e.text());
                                }));
        loader.addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                                platform::EventListener::keyed(this, [this](SecurityErrorEvent& e) {
                                    events.push_back("securityError");
                                    texts.push_back(e.text());
                                }));
    }
    // True once a final notification came.
    bool ended() const { return !events.empty() && events.back().rfind("httpStatus", 0) != 0; }
};

class URLLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        platform::MainLoop::instance().useVirtualClock();
        server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>no such page</html>", "text/html");
        });
        server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server failed", "text/plain");
        });
        server.server().Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        server.server().Get(
            "/to-hello", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // A redirect with nowhere to go, whose body must not pass for the document.
        server.server().Get("/no-location", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_content("{\"banner_freq\":3}", "application/json");
        });
        server.server().Get(
            "/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.server().Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            std::size_t size = std::stoul(req.get_param_value("n"));
            res.set_chunked_content_provider("text/plain", [size](std::size_t, httplib::DataSink& sink) {
                std::string chunk(1000, 'y');
                for (std::size_t sent = 0; sent < size; sent += chunk.size()) {
                    if (!sink.write(chunk.data(), std::min(chunk.size(), size - sent))) return false;
                }
                sink.done();
                return true;
            });
        });
    }
    void TearDown() override { platform::MainLoop::instance().reset(); }

    // Loads the address, adding the listeners after the load as the runtime's callers do, and
    // waits for the last notification.
    Heard loadAndWait(const std::string& url, double timeout = 5000,
                      std::size_t cap = URLLoader::kDefaultMaxReplyBytes) {
        Heard heard;
        auto loader = make<URLLoader>();
        loader->setTimeout(timeout);
        loader->setMaxReplyBytes(cap);
        loader->load(URLRequest(url));
        heard.listenTo(*loader);
        EXPECT_TRUE(waiter.waitUntil([&] { return heard.ended(); })) << url;
        return heard;
    }

    HttpTestServer server;
    MainLoopWaiter waiter;
};

TEST_F(URLLoaderTest, GetAndPostArriveAsSent) {
    server.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("got " + req.body, "text/plain");
    });
    server.server().Get("/echo", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("got", "text/plain");
    });
    const struct {
        const char* method;
        std::string path;
        std::string body;
        std::string sentBody;
        std::string reply;
    } cases[] = {
        {platform::URLRequestMethod::GET, "/echo?app=zolvane&plateform=iphone", "ignored", "", "got"},
        {platform::URLRequestMethod::POST, "/echo", "[{\"name\":\"café ✓\"}]", "[{\"name\":\"café ✓\"}]",
         "got [{\"name\":\"café ✓\"}]"},
        {platform::URLRequestMethod::POST, "/echo", std::string(3000, 'b'), std::string(3000, 'b'),
         "got " + std::string(3000, 'b')},
    };
    for (const auto& c : cases) {
        URLRequest request(server.url(c.path));
        request.setMethod(c.method);
        request.setData(c.body);
        request.requestHeaders().push_back(
            URLRequestHeader("Authorization", "0123456789abcdef0123456789abcdef"));
        auto loader = make<URLLoader>();
        // The caller's own text stays readable until the reply replaces it.
        loader->setData("design");
        loader->load(request);
        Heard heard;
        heard.listenTo(*loader);
        ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }));

        EXPECT_THAT(heard.events, ElementsAre("httpStatus 200", "complete")) << c.method;
        EXPECT_EQ(heard.dataAtStatus, "design");
        EXPECT_EQ(loader->data(), c.reply);
        HttpTestServer::Request seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.path);
        EXPECT_EQ(seen.body, c.sentBody);
        EXPECT_EQ(seen.headers.find("Authorization")->second, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(seen.headers.count("Expect"), 0u);
    }
}

// A redirected POST would either lose its body (turned into a GET) or carry it on to wherever
// the server points: it is not followed, and the caller hears that it failed.
TEST_F(URLLoaderTest, APostIsNeverRedirected) {
    server.server().Post("/moved", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect("/target", std::stoi(req.get_param_value("code")));
    });
    server.server().Post("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("taken", "text/plain");
    });
    server.server().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("taken without a body", "text/plain");
    });
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        const std::size_t before = server.requests().size();
        const std::string url = server.url("/moved?code=" + std::to_string(code));
        URLRequest request(url);
        request.setMethod(platform::URLRequestMethod::POST);
        request.setData("[{\"event_id\":\"a\"}]");
        auto loader = make<URLLoader>();
        loader->load(request);
        Heard heard;
        heard.listenTo(*loader);
        ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }));
        EXPECT_THAT(heard.events, ElementsAre("httpStatus " + std::to_string(code), "ioError"));
        EXPECT_EQ(heard.texts.at(0), "Error #2032: Stream Error. URL: " + url + " (HTTP status " +
                                         std::to_string(code) + ", a redirect to " + server.url("/target") +
                                         " not followed for a POST)");
        EXPECT_EQ(loader->data(), "");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, "POST");
    }
}

TEST_F(URLLoaderTest, SendsHeaderLinesAsGivenEmptyValuesIncluded) {
    testing_support::CannedReplyPort port("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    URLRequest request(port.url("/raw"));
    request.setRequestHeaders({{"X-First", "one two"}, {"X-Empty", ""}, {"Authorization", "abc"}});
    auto loader = make<URLLoader>();
    loader->load(request);
    Heard heard;
    heard.listenTo(*loader);
    ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }));
    EXPECT_THAT(heard.events, ElementsAre("httpStatus 204", "complete"));
    EXPECT_THAT(port.received(), HasSubstr("\r\nX-First: one two\r\nX-Empty:\r\nAuthorization: abc\r\n"));
}

TEST_F(URLLoaderTest, AnnouncesTheStatusBeforeTheOutcome) {
    testing_support::SilentPort silent;
    testing_support::CannedReplyPort garbage("this is not HTTP\r\n\r\n");
    std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::refusedPort()) + "/";
    const struct {
        std::string url;
        std::vector<std::string> events;
        const char* reason;
    } cases[] = {
        {server.url("/hello"), {"httpStatus 200", "complete"}, ""},
        {server.url("/missing"), {"httpStatus 404", "ioError"}, "(HTTP status 404)"},
        {server.url("/broken"), {"httpStatus 500", "ioError"}, "(HTTP status 500)"},
        {refused, {"ioError"}, "Failed to connect"},
        {silent.url("/never"), {"ioError"}, "timed out"},
        {garbage.url("/"), {"ioError"}, "URL: "},
        {"http://127.0.0.1:" + std::to_string(server.port()) + "/with space",
         {"ioError"},
         "(malformed address)"},
        // Redirects are followed on http and https only.
        {server.url("/to-hello"), {"httpStatus 200", "complete"}, ""},
        {server.url("/to-file"), {"httpStatus 302", "ioError"}, "(Protocol \"file\" not supported"},
        {server.url("/no-location"),
         {"httpStatus 302", "ioError"},
         "(HTTP status 302, a redirect without a Location)"},
        {server.url("/loop"), {"httpStatus 302", "ioError"}, "(Maximum (5) redirects followed)"},
        // Reply caps, with and without a declared length: the limit itself still passes.
        {server.url("/sized?n=1000"), {"httpStatus 200", "complete"}, ""},
        {server.url("/sized?n=1001"), {"httpStatus 200", "ioError"}, "(reply larger than 1000 bytes)"},
        {server.url("/chunked?n=1000"), {"httpStatus 200", "complete"}, ""},
        {server.url("/chunked?n=5000"), {"httpStatus 200", "ioError"}, "(reply larger than 1000 bytes)"},
    };
    for (const auto& c : cases) {
        Heard heard = loadAndWait(c.url, 300, 1000);
        EXPECT_EQ(heard.events, c.events) << c.url;
        if (!heard.texts.empty()) {
            EXPECT_THAT(heard.texts[0], HasSubstr("Error #2032: Stream Error. URL: " + c.url)) << c.url;
            EXPECT_THAT(heard.texts[0], HasSubstr(c.reason)) << c.url;
        }
    }
}

TEST_F(URLLoaderTest, GivesUpOnAConnectionThatIsNeverAccepted) {
    testing_support::SilentPort full(true);
    auto loader = make<URLLoader>();
    loader->setConnectTimeout(200);
    // Far beyond the wait: only the connect timeout can end this load in time.
    loader->setTimeout(60000);
    loader->load(URLRequest(full.url("/")));
    Heard heard;
    heard.listenTo(*loader);
    ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }, std::chrono::milliseconds(5000)));
    EXPECT_THAT(heard.events, ElementsAre("ioError"));
}

TEST_F(URLLoaderTest, RefusesAddressesThatAreNotHttp) {
    const char* urls[] = {"file:///etc/passwd", "ftp://127.0.0.1/",    "javascript:alert(1)",
                          "data:text/plain,hi", "127.0.0.1/no-scheme", "",
                          "://127.0.0.1/",      "httpx://127.0.0.1/"};
    for (const char* url : urls) {
        Heard heard = loadAndWait(url);
        EXPECT_THAT(heard.events, ElementsAre("securityError")) << url;
        EXPECT_EQ(heard.texts.at(0),
                  std::string("Error #2048: Security sandbox violation: only http and https "
                              "addresses can be loaded: ") +
                      url);
    }
    EXPECT_TRUE(server.requests().empty());
    // The scheme is matched in any case.
    EXPECT_THAT(loadAndWait("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/hello").events,
                ElementsAre("httpStatus 200", "complete"));
}

TEST_F(URLLoaderTest, NeverDeliversInsideLoad) {
    std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::refusedPort()) + "/";
    for (const std::string& url : {refused, std::string("file:///etc/passwd"), server.url("/hello")}) {
        auto loader = make<URLLoader>();
        Heard heard;
        heard.listenTo(*loader);
        loader->load(URLRequest(url));
        EXPECT_TRUE(heard.events.empty()) << url;
        ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); })) << url;
    }
}

TEST_F(URLLoaderTest, KeepsItselfAliveWhileLoading) {
    Heard heard;
    {
        auto loader = make<URLLoader>();
        loader->load(URLRequest(server.url("/hello")));
        heard.listenTo(*loader);
    }
    ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }));
    EXPECT_THAT(heard.events, ElementsAre("httpStatus 200", "complete"));
}

TEST_F(URLLoaderTest, DeliversNothingOfALoadClosedOrDroppedInFlight) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.server().Get("/slow", [released](const httplib::Request&, httplib::Response& res) {
        released.wait_for(std::chrono::seconds(5));
        res.set_content("late", "text/plain");
    });
    Heard closedHeard;
    {
        // Closed and released at once: a late result must not reach freed memory.
        auto closed = make<URLLoader>();
        closed->load(URLRequest(server.url("/slow")));
        closedHeard.listenTo(*closed);
        closed->close();
    }
    auto reused = make<URLLoader>();
    Heard reusedHeard;
    reused->load(URLRequest(server.url("/slow")));
    reusedHeard.listenTo(*reused);
    // A new load replaces the one in flight.
    reused->load(URLRequest(server.url("/hello")));
    ASSERT_TRUE(waiter.waitUntil([&] { return reusedHeard.ended(); }));
    release.set_value();

    // Closing from the status listener ends the load before its outcome.
    auto closer = make<URLLoader>();
    closer->load(URLRequest(server.url("/hello")));
    Heard closerHeard;
    closerHeard.listenTo(*closer);
    closer->addEventListener(HTTPStatusEvent::HTTP_STATUS,
                             platform::EventListener::keyed(&closer, [&] { closer->close(); }));
    ASSERT_TRUE(waiter.waitUntil([&] { return !closerHeard.events.empty(); }));
    // A later load on the same server is answered after anything the closed ones could send.
    EXPECT_THAT(loadAndWait(server.url("/hello")).events, ElementsAre("httpStatus 200", "complete"));

    EXPECT_TRUE(closedHeard.events.empty());
    EXPECT_THAT(reusedHeard.events, ElementsAre("httpStatus 200", "complete"));
    EXPECT_EQ(reused->data(), "hello there");
    EXPECT_THAT(closerHeard.events, ElementsAre("httpStatus 200"));
}

TEST_F(URLLoaderTest, ReleasesTheLoaderWhenTheLoopDropsItsResult) {
    auto loader = make<URLLoader>();
    loader->load(URLRequest("file:///etc/passwd"));
    EXPECT_EQ(loader->refCount(), 2);
    platform::MainLoop::instance().reset();
    EXPECT_EQ(loader->refCount(), 1);
}

TEST_F(URLLoaderTest, RefusesRequestsThatCannotBeSent) {
    auto loader = make<URLLoader>();
    Heard heard;
    heard.listenTo(*loader);
    const URLRequestHeader headers[] = {{"Bad Name", "x"},           {"", "x"},
                                        {"X-Split", "a\r\nHost: b"}, {"X-Line", "a\nb"},
                                        {"Content-Length", "5"},     {"transfer-encoding", "chunked"}};
    for (const URLRequestHeader& header : headers) {
        URLRequest request(server.url("/hello"));
        request.requestHeaders().push_back(header);
        EXPECT_THROW(loader->load(request), platform::ArgumentError) << header.name;
    }
    URLRequest request(server.url("/hello"));
    EXPECT_THROW(request.setMethod("PUT"), platform::ArgumentError);
    EXPECT_EQ(request.method(), "GET");
    EXPECT_THROW(loader->setTimeout(0), platform::RangeError);
    EXPECT_THROW(loader->setConnectTimeout(std::nan("")), platform::RangeError);
    EXPECT_THROW(loader->setMaxReplyBytes(0), platform::RangeError);

    EXPECT_FALSE(waiter.waitUntil([&] { return !heard.events.empty(); }, std::chrono::milliseconds(50)));
    EXPECT_TRUE(server.requests().empty());
}

// A headless run's network: answers held until delivered, then all at once, in the order the
// loads started, whatever order they came in.
TEST_F(URLLoaderTest, HeldAnswersComeOnlyWhenDeliveredInTheOrderTheLoadsStarted) {
    platform::URLTransport& transport = platform::URLTransport::instance();
    struct Release {
        ~Release() { platform::URLTransport::instance().holdAnswers(false); }
    } release;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    server.server().Get("/gated", [opened](const httplib::Request&, httplib::Response& res) {
        opened.wait_for(std::chrono::seconds(5));
        res.set_content("late", "text/plain");
    });
    transport.holdAnswers(true);
    std::vector<std::string> heard;
    std::vector<Ref<URLLoader>> loaders;
    const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::refusedPort()) + "/";
    for (const std::string& url : {server.url("/gated"), refused, server.url("/hello")}) {
        Ref<URLLoader> loader = make<URLLoader>();
        loader->load(URLRequest(url));
        loader->addEventListener(
            Event::COMPLETE, platform::EventListener::keyed(&heard, [&heard, url] { heard.push_back(url); }));
        loader->addEventListener(
            IOErrorEvent::IO_ERROR,
            platform::EventListener::keyed(&heard, [&heard, url] { heard.push_back("ioError " + url); }));
        loaders.push_back(loader);
    }
    // The first one still waits for its server: the wait gives up, and nothing came meanwhile.
    EXPECT_FALSE(transport.waitForAnswers(std::chrono::milliseconds(100)));
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(heard.empty());
    open.set_value();
    ASSERT_TRUE(transport.waitForAnswers(std::chrono::milliseconds(5000)));
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(heard.empty());

    transport.deliverAnswers();
    EXPECT_TRUE(heard.empty());
    platform::MainLoop::instance().runPending();
    EXPECT_THAT(heard, ElementsAre(server.url("/gated"), "ioError " + refused, server.url("/hello")));
}

TEST_F(URLLoaderTest, HeldAnswersAreNotWaitedForOnceClosedAndAreDroppedWhenNoLongerHeld) {
    platform::URLTransport& transport = platform::URLTransport::instance();
    struct Release {
        ~Release() { platform::URLTransport::instance().holdAnswers(false); }
    } release;
    transport.holdAnswers(true);
    // Closed before its server answers, at once or once the server has the request: there is
    // nothing to wait for.
    std::promise<void> arrived;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    server.server().Get("/gated", [&arrived, opened](const httplib::Request&, httplib::Response& res) {
        arrived.set_value();
        opened.wait_for(std::chrono::seconds(5));
        res.set_content("late", "text/plain");
    });
    testing_support::SilentPort silent;
    auto closed = make<URLLoader>();
    closed->load(URLRequest(silent.url("/never")));
    closed->close();
    EXPECT_TRUE(transport.waitForAnswers(std::chrono::milliseconds(5000)));
    closed->load(URLRequest(server.url("/gated")));
    ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    closed->close();
    EXPECT_TRUE(transport.waitForAnswers(std::chrono::milliseconds(2000)));
    open.set_value();

    // Answered but held when the holding ends: the loader lets itself go, hearing nothing.
    auto dropped = make<URLLoader>();
    Heard heard;
    heard.listenTo(*dropped);
    dropped->load(URLRequest(server.url("/hello")));
    ASSERT_TRUE(transport.waitForAnswers(std::chrono::milliseconds(5000)));
    EXPECT_EQ(dropped->refCount(), 2);
    transport.holdAnswers(false);
    EXPECT_EQ(dropped->refCount(), 1);
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(heard.events.empty());

    // Not held: posted as they come.
    dropped->load(URLRequest(server.url("/hello")));
    ASSERT_TRUE(waiter.waitUntil([&] { return heard.ended(); }));
    EXPECT_THAT(heard.events, ElementsAre("httpStatus 200", "complete"));
}

// A load in flight does not hold the program back at exit, nor crash it there.
TEST_F(URLLoaderTest, ExitsWithALoadInFlight) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::SilentPort silent;
            make<URLLoader>()->load(URLRequest(silent.url("/never")));
            make<URLLoader>()->load(URLRequest(silent.url("/never/either")));
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
