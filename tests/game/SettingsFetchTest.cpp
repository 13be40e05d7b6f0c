/*
 * Parameterised tests run the game's startup fetch of "/data_duo.json" against a local HTTP test
 * server, or against a port that refuses connections, and then check the logged lines about the
 * reply, the banner_freq held in stats and in the saved record, and the single GET the server saw.
 * Each SettingsCase gives one reply and its expected outcome, and replyLines picks the matching
 * lines out of the fixture's log. The SettingsLog tests check that a logged reply is escaped and
 * cut short, and that a failure line keeps its reason however long the address is. Every test sets
 * the server address and writes the saved record before start(), then waits on the main loop until
 * the lines it needs have been logged.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Config.h"
#include "tests/game/GameFixture.h"
#include "tests/support/HttpTestServer.h"

namespace {

using testing_support::GameFixture;
using testing_support::HttpTestServer;
using testing_support::MainLoopWaiter;

struct SettingsCase {
    // The instantiation's name generator turns this into the gtest parameter name, so each case
    // needs a distinct name made only of letters, digits and underscores.
    const char* name;
    // The reply to "/data_duo.json"; without `served` the address refuses.
    std::string body;
    // The status the handler sets on its reply. Cases with 404 or with a 302 that has no Location
    // expect a failure line rather than an answer.
    int status = 200;
    bool served = true;
    // The saved value afterwards (6 before).
    int bannerFreq = 6;
    // The game's lines about the reply, each matched by its start.
    std::vector<std::string> lines;
    // Found in the last line: the reason a failed request gives.
    std::string reason;
};

// Every failure line starts with this prefix. kFailed adds the loopback scheme and host but leaves
// out the port, which changes from run to run, so the match is done on the line's start.
const std::string kFailedAt = "something wrong on server: Error #2032: Stream Error. URL: ";
const std::string kFailed = kFailedAt + "http://127.0.0.1:";

// Builds balanced empty arrays, for example depth 3 gives "[[[]]]". The "deep" case uses depth 40
// to go past the parser's 16-level limit.
std::string nestedArrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The game starts with a saved `banner_freq` of 6 and fetches the settings from a server on
// 127.0.0.1.
class SettingsFetch : public GameFixture, public testing::WithParamInterface<SettingsCase> {
protected:
    // The lines that follow the request, once the last of them came.
    std::vector<std::string> replyLines() {
        // Keeps, in log order, each line that starts with one of the four reply prefixes.
        // rfind(prefix, 0) == 0 is a starts-with test, because the search only tries position 0.
        std::vector<std::string> found;
        for (const std::string& line : log.lines()) {
            if (line.rfind("answer received:", 0) == 0 || line.rfind("JSON parsing error:", 0) == 0 ||
                line.rfind("settings:", 0) == 0 || line.rfind("something wrong on server", 0) == 0)
                found.push_back(line);
        }
        return found;
    }
};

// Serves the case's reply, starts the game from a saved banner_freq of 6, and checks both the
// logged lines and where banner_freq ended up.
TEST_P(SettingsFetch, OnlyAWholeBannerFrequencyIsTaken) {
    const SettingsCase& c = GetParam();
    HttpTestServer server;
    // The handler answers every GET of the path with the case's status and body, whatever the
    // request holds.
    server.server().Get("/data_duo.json", [&c](const httplib::Request&, httplib::Response& response) {
        response.status = c.status;
        response.set_content(c.body, "application/json");
    });
    // If the case is not served, the address points at refusedPort() so the connection fails. The
    // server still runs but gets no request, which is why the request checks below only apply to
    // served cases.
    zolvane::Config::set(zolvane::Config::Key::SettingsServer,
                         c.served ? server.url("")
                                  : "http://127.0.0.1:" + std::to_string(testing_support::refusedPort()));
    // A banner_freq of 6 in the saved record is the value every case that rejects or ignores the
    // reply expects to find afterwards.
    writeRecord(R"({"stats": {"banner_freq": 6, "plays": 2}})");
    MainLoopWaiter waiter;
    start();
    // Waits until at least as many reply lines as expected have arrived. runPending then runs any
    // queued main-loop work, so an extra line would show up and make the size check below fail.
    ASSERT_TRUE(waiter.waitUntil([&] { return replyLines().size() >= c.lines.size(); }));
    // Nothing more comes after.
    platform::MainLoop::instance().runPending();

    const std::vector<std::string> lines = replyLines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    // For failure cases, the last line must contain the parenthesised cause, such as the HTTP
    // status or the size limit.
    EXPECT_NE(lines.back().find(c.reason), std::string::npos) << lines.back();
    // banner_freq is checked both in the live stats and in the record written back to storage, so
    // a value taken in memory but not saved still fails the test.
    EXPECT_EQ(stats()["banner_freq"], c.bannerFreq);
    EXPECT_EQ(savedRecord()["stats"]["banner_freq"], c.bannerFreq);
    // Only a served case can have reached the handler, and it must have made exactly one GET of
    // the settings path.
    if (c.served) {
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/data_duo.json");
    }
}

// Accepted values: 3, the text "7" and 1000, the largest. Kept silently, with only the answer
// line: {}, a banner_freq of 0, a bare 0 and null. Refused with a "settings:" line: -3, 2.5, 1001,
// "often", true and [3]. A parse error for an HTML page and for nesting deeper than 16 levels. A
// failure line for a reply over 65536 bytes, for 404, for a 302 without Location, and for a
// refused connection.
INSTANTIATE_TEST_SUITE_P(
    Replies, SettingsFetch,
    testing::Values(
        SettingsCase{
            "three", R"({"banner_freq":3})", 200, true, 3, {R"(answer received: {"banner_freq":3})"}, ""},
        SettingsCase{"text", R"({"banner_freq":"7"})", 200, true, 7, {"answer received:"}, ""},
        SettingsCase{
            "largest", R"({"banner_freq":1000,"other":[1]})", 200, true, 1000, {"answer received:"}, ""},
        SettingsCase{"empty", "{}", 200, true, 6, {"answer received: {}"}, ""},
        SettingsCase{"zero", R"({"banner_freq":0})", 200, true, 6, {"answer received:"}, ""},
        SettingsCase{"falsy", "0", 200, true, 6, {"answer received: 0"}, ""},
        SettingsCase{"null", "null", 200, true, 6, {"answer received: null"}, ""},
        SettingsCase{"page",
                     "<html><body>Settings</body></html>",
                     200,
                     true,
                     6,
                     {"answer received: <html>", "JSON parsing error: "},
                     ""},
        SettingsCase{"negative",
                     R"({"banner_freq":-3})",
                     200,
                     true,
                     6,
                     {"answer received:", "settings: banner_freq -3 refused; keeping 6"},
                     ""},
        SettingsCase{"fraction",
                     R"({"banner_freq":2.5})",
                     200,
                     true,
                     6,
                     {"answer received:", "settings: banner_freq 2.5 refused; keeping 6"},
                     ""},
        SettingsCase{"huge",
                     R"({"banner_freq":1001})",
                     200,
                     true,
                     6,
                     {"answer received:", "settings: banner_freq 1001 refused; keeping 6"},
                     ""},
        SettingsCase{"word",
                     R"({"banner_freq":"often"})",
                     200,
                     true,
                     6,
                     {"answer received:", R"(settings: banner_freq "often" refused; keeping 6)"},
                     ""},
        SettingsCase{"flag",
                     R"({"banner_freq":true})",
                     200,
                     true,
                     6,
                     {"answer received:", "settings: banner_freq true refused; keeping 6"},
                     ""},
        SettingsCase{"list",
                     R"({"banner_freq":[3]})",
                     200,
                     true,
                     6,
                     {"answer received:", "settings: banner_freq [3] refused; keeping 6"},
                     ""},
        SettingsCase{"deep",
                     R"({"banner_freq":)" + nestedArrays(40) + "}",
                     200,
                     true,
                     6,
                     {"answer received:", "JSON parsing error: nested deeper than 16 levels"},
                     ""},
        SettingsCase{"oversized",
                     std::string(70 * 1024, ' ') + R"({"banner_freq":3})",
                     200,
                     true,
                     6,
                     {kFailed},
                     "(reply larger than 65536 bytes)"},
        SettingsCase{"missing", "<html>no such page</html>", 404, true, 6, {kFailed}, "(HTTP status 404)"},
        // A redirect that cannot be followed is no answer, whatever its body says.
        SettingsCase{"redirectWithoutLocation",
                     R"({"banner_freq":3})",
                     302,
                     true,
                     6,
                     {kFailed},
                     "(HTTP status 302, a redirect without a Location)"},
        SettingsCase{"refused", "", 200, false, 6, {kFailed}, "Failed to connect"}),
    [](const testing::TestParamInfo<SettingsCase>& param) { return std::string(param.param.name); });

class SettingsLog : public GameFixture {};

// The reply reaches the log escaped and shortened: the server can neither forge a line of its
// own nor drive the terminal of whoever reads the log.
TEST_F(SettingsLog, AReplyIsLoggedEscapedAndShortened) {
    // The head holds an escape sequence, a CR and an LF, plus a line that copies the answer
    // prefix. It is 30 bytes long, so the reply totals 3030 bytes, well over the 2048 bytes that
    // get shown.
    const std::string head = "\x1b[2J\nanswer received: forged\r\n";
    const std::string reply = head + std::string(3000, 'x');
    HttpTestServer server;
    server.server().Get("/data_duo.json", [&reply](const httplib::Request&, httplib::Response& response) {
        response.set_content(reply, "application/json");
    });
    zolvane::Config::set(zolvane::Config::Key::SettingsServer, server.url(""));
    writeRecord(R"({"stats": {"banner_freq": 6, "plays": 2}})");
    MainLoopWaiter waiter;
    start();
    ASSERT_TRUE(waiter.waitUntil([&] {
        return std::any_of(log.lines().begin(), log.lines().end(),
                           [](const std::string& line) { return line.rfind("JSON parsing error:", 0) == 0; });
    }));

    // Exactly one line starts with the answer prefix, so the newline inside the reply did not
    // split off a forged line.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.rfind("answer received:", 0) == 0; }),
              1);
    // The cut is counted in raw reply bytes before escaping: the 30-byte head plus 2018 x's make
    // 2048 bytes. The control characters then appear as the written escapes \x1b, \n and \r, and
    // the line ends with "... (3030 bytes in all)".
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(),
                        "answer received: \\x1b[2J\\nanswer received: forged\\r\\n" +
                            std::string(2048 - head.size(), 'x') + "... (" + std::to_string(reply.size()) +
                            " bytes in all)"),
              log.lines().end());
    // No logged line may contain a raw ESC, CR or LF, and none may be longer than 2200 bytes, even
    // after the escapes make the shown text longer.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find_first_of("\x1b\r\n"), std::string::npos) << line;
        EXPECT_LE(line.size(), 2200u) << line;
    }
    // The reply is not JSON, so the saved banner_freq of 6 stays.
    EXPECT_EQ(stats()["banner_freq"], 6);
}

// However long the address, the line that says a fetch failed ends with the reason: the address is
// shown by its start and its size.
TEST_F(SettingsLog, AFailureLineKeepsItsReasonWhateverTheAddressLength) {
    // A user name of any length is an address the transfer library fetches.
    const std::string server =
        "http://" + std::string(100000, 'u') + "@127.0.0.1:" + std::to_string(testing_support::refusedPort());
    // The address carries a 100000-character user name and points at a port that refuses
    // connections, so the fetch fails only after the library has taken the whole address.
    zolvane::Config::set(zolvane::Config::Key::SettingsServer, server);
    // The failure line shows the full requested address, that is, the server address with the
    // settings path added.
    const std::string address = server + "/data_duo.json";
    MainLoopWaiter waiter;
    start();
    // Finds the first line that starts with the failure prefix. It is called again after the wait
    // because log.lines() may have grown in the meantime.
    const auto failed = [&] {
        return std::find_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.rfind(kFailedAt, 0) == 0; });
    };
    ASSERT_TRUE(waiter.waitUntil([&] { return failed() != log.lines().end(); }));

    const std::string line = *failed();
    // The expected display is the first 1024 bytes of the address, then "... (N bytes in all)",
    // where N is the length of the whole address.
    const std::string shown =
        address.substr(0, 1024) + "... (" + std::to_string(address.size()) + " bytes in all)";
    // The shortened address must be followed directly by the reason, which opens with "Failed to
    // connect".
    EXPECT_EQ(line.rfind(kFailedAt + shown + " (Failed to connect", 0), 0u) << line.substr(0, 200);
    // The reason is not cut: the line still ends with the library's closing message and the
    // bracket.
    EXPECT_TRUE(line.ends_with("Couldn't connect to server)")) << line.substr(line.size() - 200);
}

} // namespace
