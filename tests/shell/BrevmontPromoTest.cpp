#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>

#include "game/Game.h"
#include "game/JsonFetch.h"
#include "platform/BitmapData.h"
#include "platform/MouseEvent.h"
#include "platform/Navigation.h"
#include "platform/PngCodec.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "scene/Stage.h"
#include "screens/RateLayer.h"
#include "shell/BrevmontPromo.h"
#include "tests/game/GameFixture.h"
#include "tests/platform/JpegFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

using nlohmann::json;
using zolvane::BrevmontPromo;
using zolvane::Config;
using zolvane::GameMode;
using Lines = std::vector<std::string>;

const std::string kFeedPath = "/iphone/pushnotification/interstitiel_quelm.php";

std::string png(int width, int height) {
    const std::vector<uint8_t> bytes =
        platform::PngCodec::encode(*platform::make<platform::BitmapData>(width, height, false, 0xFF3366AA));
    return {bytes.begin(), bytes.end()};
}

// The start of a PNG whose header claims 5000 × 5000 pixels.
std::string hugePngHeader() {
    const unsigned char bytes[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                   13,   'I',  'H', 'D', 'R',  0,    0,    0x13, 0x88, 0, 0,
                                   0x13, 0x88, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    return {reinterpret_cast<const char*>(bytes), sizeof bytes};
}

// A promotion server on 127.0.0.1: the feed a test sets, and a few pictures.
class PromoServer {
public:
    PromoServer() {
        mPictures["/pic/640x960.png"] = png(640, 960);
        mPictures["/pic/200x200.png"] = png(200, 200);
        mPictures["/pic/huge.png"] = hugePngHeader();
        mPictures["/pic/heavy.png"] = png(2, 2) + std::string(BrevmontPromo::kMaxPictureBytes, '\0');
        mPictures["/pic/text.png"] = "not a picture";
        const std::vector<uint8_t> photo = testing_support::encodeJpeg(64, 96, 0x3366AA);
        const std::size_t dataStart = testing_support::jpegScanStart(photo);
        mPictures["/pic/header-only.jpg"] =
            std::string(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(dataStart));
        mPictures["/pic/cut.jpg"] = std::string(
            photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>((dataStart + photo.size()) / 2));
        mPictures["/pic/cut-ended.jpg"] = mPictures["/pic/cut.jpg"] + "\xFF\xD9";
        const std::vector<uint8_t> bare = testing_support::bareJpeg();
        mPictures["/pic/bare.jpg"] = std::string(bare.begin(), bare.end());
        mServer.server().Get(kFeedPath, [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mMutex);
            response.set_content(mFeed, "application/json");
        });
        mServer.server().Get(R"(/pic/.*)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 const auto found = mPictures.find(request.path);
                                 if (found == mPictures.end()) {
                                     response.status = 404;
                                     return;
                                 }
                                 response.set_content(found->second, "image/png");
                             });
    }

    void setReply(std::string reply) {
        std::lock_guard lock(mMutex);
        mFeed = std::move(reply);
    }
    void setApps(const json& apps) { setReply(json{{"apps", apps}}.dump()); }
    void setApps(std::initializer_list<json> apps) { setApps(json(std::vector<json>(apps))); }

    // A campaign entry whose picture (a name under /pic/) is served when it exists.
    json campaign(const json& id, const json& repeat, const std::string& picture = "640x960.png") const {
        const std::string name = id.is_string() ? id.get<std::string>() : id.dump();
        return {{"Id", id},
                {"Repeat", repeat},
                {"Appname", "game" + name},
                {"Image", mServer.url("/pic/" + picture)},
                {"Link", "https://apps.example/game/" + name}};
    }

    std::string url(const std::string& path) const { return mServer.url(path); }
    std::vector<testing_support::HttpTestServer::Request> requests() const { return mServer.requests(); }

private:
    testing_support::HttpTestServer mServer;
    // Written before the first request only.
    std::map<std::string, std::string> mPictures;
    std::mutex mMutex;
    std::string mFeed = "{}";
};

bool loggedStart(const platform::LogCapture& log, const std::string& prefix) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Waits until the panel has had its feed and, when it chose a campaign, its picture or its
// failure.
void settle(BrevmontPromo& panel, const platform::LogCapture& log) {
    EXPECT_TRUE(testing_support::MainLoopWaiter().waitUntil([&] {
        if (!loggedStart(log, "answer received:") && !loggedStart(log, "something wrong on brevmont server"))
            return false;
        return panel.bannerInfo().is_null() || panel.banner() || loggedStart(log, "crosspromo picture not");
    }));
}

// The panel behind a recording shell of a 640 × 960 iPhone, its counts in a fresh data folder.
// Without `start` there is no game: the panel fetches and chooses, and shows nothing. With it,
// the game runs on a stage of 320 × 480 points at a content scale factor of 2.
class Promo : public testing_support::GameFixture {
protected:
    Promo() {
        shell.fullWidth = 640;
        shell.fullHeight = 960;
        shell.platformCode = 2;
        shell.analyticsPresent = true;
        Config::set(Config::Key::PromoServer, server.url(""));
        platform::Navigation::clear();
    }
    ~Promo() override {
        if (mPanel) mPanel->dispose();
        platform::Navigation::clear();
    }

    // A new panel, loaded as the shell does at a launch; returns once it has settled.
    BrevmontPromo& loadPanel() {
        if (mPanel) {
            mPanel->dispose();
            mPanel->removeFromParent();
        }
        log.clear();
        shell.calls.clear();
        mPanel = platform::make<BrevmontPromo>();
        if (zolvane::Game* game = zolvane::R::game) {
            game->showCrosspromo(mPanel);
        } else {
            mPanel->load();
        }
        settle(*mPanel, log);
        return *mPanel;
    }

    // The counts as the next process finds them: the record written as the program writes it
    // at its end, then read from the data folder.
    json storedCounts() {
        platform::SharedObject::flushAll();
        std::ifstream in(folder / "data.json");
        const json record = in ? json::parse(in) : json::object();
        return record.value("crosspromo", json());
    }
    // The counts this launch found in the record (null: none stored).
    static void storeCounts(const json& counts) {
        json& data = platform::SharedObject::getLocal("data")->data();
        if (counts.is_null()) {
            data.erase("crosspromo");
        } else {
            data["crosspromo"] = counts;
        }
    }

    // Ends the program as it ends (its record written, nothing kept in memory) and starts it
    // again on the same data folder.
    zolvane::Game& relaunch() {
        if (mPanel) mPanel->dispose();
        mPanel = nullptr;
        if (engineObject) {
            platform::SharedObject::flushAll();
            engineObject->dispose();
            engineObject = nullptr;
            nativeStage = nullptr;
            zolvane::R::reset();
            zolvane::R::main = &shell;
            platform::SharedObject::reset();
            platform::MainLoop::instance().reset();
        }
        log.clear();
        return start();
    }

    static const Lines& links() { return platform::Navigation::requested(); }

    // Brings the game to `mode` as a player does: the menu shown; a run under way, its path in
    // place (a dark one, whose circling dancer shrinks as soon as it circles, on a first tile
    // made plain, where waiting counts); that run lost, its pair dying; or its shrink over too.
    void reach(GameMode mode) {
        zolvane::Game& game = *zolvane::R::game;
        // A panel a case left open closes first.
        if (mPanel) mPanel->hide();
        if (mode == GameMode::Menu) {
            game.mainmenu->show();
        } else {
            game.mainmenu->hide();
            game.startRun(zolvane::PlayMode::Dark);
            runFor(0.6);
            game.world->duet->lastStand->solid = false;
            if (mode != GameMode::Playing) game.lose();
            if (mode == GameMode::GameOver) runFor(0.6);
        }
        ASSERT_EQ(game.mode(), mode);
    }

    bool logged(const std::string& line) const {
        return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
    }

    // A press and release at a point of the game's stage, one frame each.
    void tap(platform::Point at) {
        const double scale = engineObject->contentScaleFactor();
        for (bool down : {true, false}) {
            nativeStage->deliverEvent(platform::make<platform::MouseEvent>(
                down ? platform::MouseEvent::MOUSE_DOWN : platform::MouseEvent::MOUSE_UP, at.x * scale,
                at.y * scale, down));
            platform::MainLoop::instance().advanceFrame();
        }
    }
    platform::Point centreOf(engine::DisplayObject& object) {
        const platform::Rectangle bounds = object.getBounds(engineObject->stage());
        return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    }

    PromoServer server;

private:
    platform::Ref<BrevmontPromo> mPanel;
};

TEST_F(Promo, TheFeedIsAskedForByPlatform) {
    const std::pair<unsigned, const char*> cases[] = {{2, "iphone"}, {3, "ipad"}, {4, "ipad"}};
    for (const auto& [os, platform] : cases) {
        SCOPED_TRACE(platform);
        shell.platformCode = os;
        const std::size_t before = server.requests().size();
        loadPanel();
        const std::string target = kFeedPath + "?app=zolvane&plateform=" + platform;
        EXPECT_TRUE(logged("loading crosspromo from:  " + server.url(target)));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().method, "GET");
        EXPECT_EQ(requests.back().target, target);
        // A reply without campaigns says nothing more.
        EXPECT_EQ(log.lines(),
                  (Lines{"loading crosspromo from:  " + server.url(target), "answer received: {}"}));
    }
}

TEST_F(Promo, TheFirstCampaignBelowItsRepeatWhoseGameIsNotInstalledIsChosen) {
    struct Case {
        const char* name;
        json before;
        json apps;
        std::set<std::string> installed;
        // The installed-app checks made, in order.
        Lines asked;
        // The Id of the campaign shown, or null.
        json shown;
        json after;
    };
    const auto entry = [this](const json& id, const json& repeat) { return server.campaign(id, repeat); };
    const auto with = [](json e, const char* member, const json& value) {
        if (value.is_null()) {
            e.erase(member);
        } else {
            e[member] = value;
        }
        return e;
    };
    const Case cases[] = {
        {"an installed game is skipped for the next",
         nullptr,
         {entry(1, 5), entry(2, 5)},
         {"game1"},
         {"hasApp game1", "hasApp game2"},
         2,
         {{"1", 0}, {"2", 1}}},
        {"a repeat of 0, none or not a number never qualifies; a text of digits counts",
         nullptr,
         {entry(1, 0), with(entry(2, 5), "Repeat", nullptr), entry(3, "abc"), entry(4, "3")},
         {},
         {"hasApp game4"},
         4,
         {{"1", 0}, {"2", 0}, {"3", 0}, {"4", 1}}},
        {"a text of digits reached", {{"4", 3}}, json::array({entry(4, "3")}), {}, {}, nullptr, {{"4", 3}}},
        {"a number and its text share one count",
         {{"5", 1}},
         {entry(5, 1), entry("5", 2)},
         {},
         {"hasApp game5"},
         "5",
         {{"5", 2}}},
        {"new campaigns counted beside the stored ones, which stay",
         {{"7", 2}},
         json::array({entry(8, 0)}),
         {},
         {},
         nullptr,
         {{"7", 2}, {"8", 0}}},
        {"stored counts of another kind give way to new ones when a panel shows",
         17,
         json::array({entry(6, 1)}),
         {},
         {"hasApp game6"},
         6,
         {{"6", 1}}},
        {"an Id neither a text nor a finite number is skipped",
         nullptr,
         {entry(nullptr, 5), entry(true, 5), entry(json::object(), 5), entry(json::array({1}), 5),
          with(entry(0, 5), "Id", nullptr), entry("x", 5)},
         {},
         {"hasApp gamex"},
         "x",
         {{"x", 1}}},
        {"a picture or link outside the web is skipped before its game is looked for",
         nullptr,
         {with(entry(1, 5), "Image", "file:///etc/passwd"), with(entry(2, 5), "Link", "javascript:alert(1)"),
          with(entry(3, 5), "Link", "ftp://apps.example/3"), with(entry(4, 5), "Image", 12),
          with(entry(6, 5), "Link", "https://apps.example/6\n\x1b[2Jforged"), entry(5, 5)},
         {},
         {"hasApp game5"},
         5,
         {{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 1}, {"6", 0}}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeCounts(c.before);
        shell.installedApps = c.installed;
        server.setApps(c.apps);
        BrevmontPromo& panel = loadPanel();
        EXPECT_FALSE(loggedStart(log, "JSON parsing error:"));
        EXPECT_EQ(shell.callsStartingWith("hasApp"), c.asked);
        EXPECT_EQ(panel.banner() ? panel.bannerInfo()["Id"] : json(), c.shown);
        EXPECT_EQ(logged("no available banners for crosspromo"), c.shown.is_null());
        // When the record had no counts, a choice without a panel stores none.
        EXPECT_EQ(storedCounts(), c.after);
        EXPECT_EQ(logged("crosspromo: stored counts are not a record: 17"), c.before == json(17));
    }
    EXPECT_TRUE(logged("crosspromo: campaign 1 skipped, its picture or link is not a web address: "
                       "file:///etc/passwd https://apps.example/game/1"));
    EXPECT_TRUE(logged("crosspromo: campaign 4 skipped, its picture or link is not a web address: "
                       "12 https://apps.example/game/4"));
    // The feed's addresses reach the log escaped.
    EXPECT_TRUE(logged("crosspromo: campaign 6 skipped, its picture or link is not a web address: " +
                       server.url("/pic/640x960.png") + " https://apps.example/6\\n\\x1b[2Jforged"));
}

TEST_F(Promo, ACampaignIsShownAsOftenAsItsRepeatAllowsOverSuccessiveLaunches) {
    server.setApps({server.campaign(7, 2)});
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        relaunch();
        BrevmontPromo& panel = loadPanel();
        EXPECT_EQ(panel.banner() != nullptr, launch <= 2);
        EXPECT_EQ(logged("no available banners for crosspromo"), launch == 3);
        EXPECT_EQ(logged("new capaign into stats: 7 0"), launch == 1);
        EXPECT_EQ(storedCounts(), (json{{"7", std::min(launch, 2)}}));
    }
}

TEST_F(Promo, ARefusedFeedLeavesNoPanelAndTheModeAndCountsAsTheyWereAtEveryLaunch) {
    // As the built-in address does: a port of 127.0.0.1 that refuses at once.
    const std::string address = "http://127.0.0.1:" + std::to_string(testing_support::refusedPort());
    Config::set(Config::Key::PromoServer, address);
    const std::string feed = address + kFeedPath + "?app=zolvane&plateform=iphone";
    // The second launch and the one after it, over the menu.
    for (int launch = 2; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        zolvane::Game& game = relaunch();
        if (launch == 2) storeCounts({{"7", 1}});
        ASSERT_EQ(game.mode(), GameMode::Menu);
        BrevmontPromo& panel = loadPanel();
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "loading crosspromo from:  " + feed);
        EXPECT_EQ(log.lines()[1].rfind(
                      "something wrong on brevmont server: Error #2032: Stream Error. URL: " + feed +
                          " (Failed to connect",
                      0),
                  0u)
            << log.lines()[1];
        EXPECT_EQ(panel.numChildren(), 0);
        EXPECT_TRUE(panel.bannerInfo().is_null());
        EXPECT_EQ(game.mode(), GameMode::Menu);
        EXPECT_TRUE(shell.calls.empty());
        EXPECT_EQ(storedCounts(), (json{{"7", 1}}));
    }
}

// Both fetches say why they failed after their lines, so that a deployer can tell a dead server
// from a wrong one.
TEST_F(Promo, BothFailureLinesGiveTheReason) {
    struct Restore {
        ~Restore() { zolvane::JsonFetch::setTimeout(zolvane::JsonFetch::kDefaultTimeout); }
    } restore;
    zolvane::JsonFetch::setTimeout(300);
    using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;
    const struct {
        const char* name;
        // How the server answers both documents; none: it takes the request and never answers.
        Answer answer;
        const char* reason;
    } causes[] = {
        {"timeout", nullptr, "(Operation timed out after "},
        {"size cap",
         [](const httplib::Request&, httplib::Response& response) {
             response.set_content(std::string(70 * 1024, ' '), "application/json");
         },
         "(reply larger than 65536 bytes)"},
        {"status", [](const httplib::Request&, httplib::Response& response) { response.status = 503; },
         "(HTTP status 503)"},
        {"too many redirects",
         [](const httplib::Request& request, httplib::Response& response) {
             response.set_redirect(request.target);
         },
         "(Maximum (5) redirects followed)"},
        {"refused protocol",
         [](const httplib::Request&, httplib::Response& response) {
             response.set_redirect("file:///etc/passwd");
         },
         "(Protocol \"file\" not supported"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        testing_support::HttpTestServer server;
        testing_support::SilentPort silent;
        for (const std::string& path : {std::string("/data_duo.json"), kFeedPath})
            if (cause.answer) server.server().Get(path, cause.answer);
        const std::string base = cause.answer ? server.url("") : silent.url("");
        Config::set(Config::Key::SettingsServer, base);
        Config::set(Config::Key::PromoServer, base);

        relaunch();
        const Lines settings = log.lines();
        loadPanel();
        const Lines promo = log.lines();
        const struct {
            const Lines& lines;
            std::string expected;
        } failures[] = {
            {settings,
             "something wrong on server: Error #2032: Stream Error. URL: " + base + "/data_duo.json ("},
            {promo, "something wrong on brevmont server: Error #2032: Stream Error. URL: " + base +
                        kFeedPath + "?app=zolvane&plateform=iphone ("},
        };
        for (const auto& failure : failures) {
            const auto line =
                std::find_if(failure.lines.begin(), failure.lines.end(),
                             [&](const std::string& l) { return l.rfind(failure.expected, 0) == 0; });
            ASSERT_NE(line, failure.lines.end()) << failure.expected;
            EXPECT_NE(line->find(cause.reason), std::string::npos) << *line;
        }
    }
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game's program launched again and again on one data folder, as a player starts the game:
// each launch finds the counts the one before stored.
TEST(PromoProgram, EachLaunchFindsTheCountsTheLastOneStored) {
#ifndef ZOLVANE_PROGRAM
    GTEST_SKIP() << "the game's program is not built";
#else
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / ("zolvane-promo-program-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code error;
            fs::remove_all(path, error);
        }
    } remove{work};

    PromoServer server;
    server.setApps({server.campaign(7, 2)});
    // The other servers refuse at once, as the built-in addresses do.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::refusedPort());
    std::ofstream(work / "config.json") << json{
        {"promo_server", server.url("")},
        {"settings_server", refused},
        {"analytics_server", refused}}.dump();
    // A headless run is an Android device.
    const std::string feed = kFeedPath + "?app=zolvane&plateform=ipad";
    const std::string picture = "/pic/640x960.png";

    const struct {
        // The counts stored at the end, the game's mode then (5: the panel covers the game) and
        // what the launch asked the server for.
        json counts;
        unsigned mode;
        Lines requested;
    } launches[] = {
        {nullptr, 0, {}},
        {{{"7", 1}}, 5, {feed, picture}},
        {{{"7", 2}}, 5, {feed, picture}},
        {{{"7", 2}}, 0, {feed}},
    };
    for (std::size_t i = 0; i < std::size(launches); ++i) {
        const int launch = static_cast<int>(i) + 1;
        SCOPED_TRACE("launch " + std::to_string(launch));
        const std::size_t before = server.requests().size();
        // The network answers between frames: the feed asked for at start-up arrives before
        // frame 2, the picture it names before frame 3.
        const int status = testing_support::runToEnd(
            ZOLVANE_PROGRAM,
            {"--headless", "--frames", "3", "--data-dir", (work / "data").string(), "--config",
             (work / "config.json").string(), "--summary", (work / "summary.json").string()},
            (work / "log.txt").string());
        const std::string log = readText(work / "log.txt");
        ASSERT_EQ(status, 0) << log;
        Lines lines;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const auto logged = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };

        const json record = json::parse(readText(work / "data" / "data.json"));
        EXPECT_EQ(record["stats"]["launches"], launch);
        EXPECT_EQ(record.value("crosspromo", json()), launches[i].counts);
        EXPECT_EQ(json::parse(readText(work / "summary.json"))["mode"], launches[i].mode);
        Lines requested;
        const auto requests = server.requests();
        for (std::size_t r = before; r < requests.size(); ++r)
            requested.push_back(requests[r].target);
        EXPECT_EQ(requested, launches[i].requested);
        EXPECT_EQ(logged("first launch, no interstitials!"), launch == 1) << log;
        EXPECT_EQ(logged("no available banners for crosspromo"), launch == 4) << log;
    }
#endif
}

TEST_F(Promo, ABrokenReplyShowsNothingAndKeepsTheCounts) {
    struct Case {
        const char* name;
        std::string reply;
        bool error;
        json after;
    };
    const std::string good = server.campaign(1, 5).dump();
    const Case cases[] = {
        {"not JSON", "<html>", true, {{"9", 4}}},
        {"apps an object", R"({"apps": {"Id": 1}})", true, {{"9", 4}}},
        // The counts added before the bad entry stay.
        {"an entry a number", R"({"apps": [)" + good + ", 5]}", true, {{"1", 0}, {"9", 4}}},
        {"nested too deep",
         R"({"apps": )" + std::string(40, '[') + std::string(40, ']') + "}",
         true,
         {{"9", 4}}},
        {"no apps", R"({"banner_freq": 3})", false, {{"9", 4}}},
        {"apps null", R"({"apps": null})", false, {{"9", 4}}},
        {"a list", "[1, 2]", false, {{"9", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeCounts({{"9", 4}});
        server.setReply(c.reply);
        BrevmontPromo& panel = loadPanel();
        EXPECT_EQ(loggedStart(log, "JSON parsing error:"), c.error);
        EXPECT_FALSE(logged("no available banners for crosspromo"));
        EXPECT_TRUE(panel.bannerInfo().is_null());
        EXPECT_TRUE(shell.calls.empty());
        EXPECT_EQ(storedCounts(), c.after);
    }
}

TEST_F(Promo, APictureThatCannotBeShownLeavesNoPanelAndTheCountsAndModeAsTheyWere) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "crosspromo picture not loaded: Error #2032"},
        {"heavy.png", "reply larger than 2097152 bytes"},
        {"huge.png", "Picture of 5000x5000 pixels is over the cap of 4194304 pixels"},
        {"text.png", "Loaded file is an unknown type"},
        {"header-only.jpg", "Invalid JPEG data: the data ends before the picture does"},
        {"cut.jpg", "Invalid JPEG data: the data ends before the picture does"},
        {"cut-ended.jpg", "Invalid JPEG data: the data ends before the picture does"},
        {"bare.jpg", "Invalid JPEG data: the data ends before the picture does"},
    };
    zolvane::Game& game = start();
    reach(GameMode::GameOver);
    for (const auto& [picture, expected] : cases) {
        SCOPED_TRACE(picture);
        const std::string reason = expected;
        storeCounts({{"1", 0}});
        server.setApps({server.campaign(1, 5, picture)});
        BrevmontPromo& panel = loadPanel();
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
            return line.find(reason) != std::string::npos;
        }));
        EXPECT_EQ(panel.numChildren(), 0);
        EXPECT_EQ(game.mode(), GameMode::GameOver);
        EXPECT_EQ(shell.calls, Lines{"hasApp game1"});
        EXPECT_EQ(storedCounts(), (json{{"1", 0}}));
    }
}

TEST_F(Promo, TheCountsKeepAtMostAHundredCampaignsDroppingThoseNoLongerOffered) {
    json stale = json::object();
    for (int i = 0; i < 100; ++i)
        stale["old" + std::to_string(i)] = 1;
    stale["old5"] = 3;
    json apps = json::array({server.campaign("old5", 0)});
    for (int i = 0; i < 150; ++i)
        apps.push_back(server.campaign("new" + std::to_string(i), 0));
    storeCounts(stale);
    server.setApps(apps);
    loadPanel();
    EXPECT_TRUE(logged("crosspromo: campaign new99 skipped, already 100 campaigns counted"));
    const json counts = storedCounts();
    EXPECT_EQ(counts.size(), 100u);
    // The one still offered keeps its count; the first 99 new ones take the others' places.
    EXPECT_EQ(counts["old5"], 3);
    EXPECT_EQ(counts["new98"], 0);
    EXPECT_FALSE(counts.contains("new99"));
    EXPECT_FALSE(counts.contains("old0"));
}

TEST_F(Promo, AShownPanelCoversTheGameAtTheScaleOfTheScreen) {
    zolvane::Game& game = start();
    for (const auto& [picture, scale] : {std::pair{"640x960.png", 0.5}, std::pair{"200x200.png", 1.0}}) {
        SCOPED_TRACE(picture);
        storeCounts(nullptr);
        server.setApps({server.campaign(3, 9, picture)});
        BrevmontPromo& panel = loadPanel();
        engine::Image* banner = panel.banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(game.getChildIndex(&panel), game.numChildren() - 1);
        EXPECT_EQ(game.mode(), GameMode::Modal);
        EXPECT_EQ(shell.calls, (Lines{"hasApp game3", "hideBanner"}));
        EXPECT_DOUBLE_EQ(banner->scaleX(), scale);
        EXPECT_DOUBLE_EQ(banner->scaleY(), scale);
        EXPECT_EQ(banner->x(), 160);
        EXPECT_EQ(banner->y(), 240);
        // The buttons inside the picture's bottom corners.
        const platform::Rectangle bounds = banner->getBounds(&game);
        const platform::Rectangle close = panel.closeButton()->getBounds(&game);
        const platform::Rectangle validate = panel.validateButton()->getBounds(&game);
        EXPECT_DOUBLE_EQ(close.x, bounds.x);
        EXPECT_DOUBLE_EQ(close.bottom(), bounds.bottom());
        EXPECT_DOUBLE_EQ(validate.right(), bounds.right());
        EXPECT_DOUBLE_EQ(validate.bottom(), bounds.bottom());
        // On disk at once: a kill now would not let it show once more than it allows.
        std::ifstream in(folder / "data.json");
        EXPECT_EQ(json::parse(in)["crosspromo"], (json{{"3", 1}}));
    }
}

TEST_F(Promo, ThePictureAfterASecondAndValidateOpenTheLinkCloseOnlyCloses) {
    struct Case {
        const char* name;
        const char* target;
        double waitSeconds;
        // The mode the panel covers, and whether a run starts from the menu beneath meanwhile.
        GameMode covered;
        bool runMeanwhile;
        bool closes;
        GameMode after;
        Lines clicks;
    };
    const Case cases[] = {
        {"the picture in its first second",
         "picture",
         0.9,
         GameMode::Menu,
         false,
         false,
         GameMode::Modal,
         {}},
        {"the picture after a second",
         "picture",
         1.05,
         GameMode::Menu,
         false,
         true,
         GameMode::Menu,
         {"design crosspromo click 0 ''"}},
        {"validate at once, over a game over",
         "validate",
         0,
         GameMode::GameOver,
         false,
         true,
         GameMode::GameOver,
         {"design crosspromo click 1 ''"}},
        {"close at once, over a run", "close", 0, GameMode::Playing, false, true, GameMode::Playing, {}},
        {"close after a run started beneath", "close", 0, GameMode::Menu, true, true, GameMode::Playing, {}},
    };
    zolvane::Game& game = start();
    game.stats()["best_dark"] = 40;
    server.setApps({server.campaign(4, 99)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reach(c.covered);
        BrevmontPromo& panel = loadPanel();
        ASSERT_NE(panel.banner(), nullptr);
        EXPECT_EQ(game.mode(), GameMode::Modal);
        if (c.runMeanwhile) {
            // A touch through the panel, which has no backdrop, on the menu's label.
            game.mainmenu->startDark();
            EXPECT_EQ(game.mode(), GameMode::Modal);
            shell.calls.clear();
        }
        platform::MainLoop::instance().advance(c.waitSeconds * 1000);
        const std::string target = c.target;
        engine::DisplayObject* object = panel.closeButton();
        if (target == "picture") object = panel.banner();
        if (target == "validate") object = panel.validateButton();
        tap(centreOf(*object));
        EXPECT_EQ(panel.visible(), !c.closes);
        EXPECT_EQ(game.mode(), c.after);
        EXPECT_EQ(shell.callsStartingWith("design"), c.clicks);
        EXPECT_EQ(links(), c.clicks.empty() ? Lines{} : Lines{"https://apps.example/game/4"});
        platform::Navigation::clear();
    }
}

// The rating dialog and the panel over one another, as when an activation opens the dialog over
// a shown panel: the game stays covered until the last of them closes, whichever closes first,
// and then takes back its own mode: the one they covered, or the one a run's end or start left
// beneath them. Meanwhile the pair neither moves nor shrinks and no run is counted.
TEST_F(Promo, CoversOverCoversHoldTheGameUntilTheLastCloses) {
    struct Case {
        const char* name;
        GameMode covered;
        bool panelFirst;
        bool panelClosesFirst;
        // A run starts from the menu beneath the covers.
        bool runStarts;
        GameMode after;
    };
    const Case cases[] = {
        {"a run: panel, then dialog; the panel closes first", GameMode::Playing, true, true, false,
         GameMode::Playing},
        {"a run: panel, then dialog; the dialog closes first", GameMode::Playing, true, false, false,
         GameMode::Playing},
        {"a run: dialog, then panel; the dialog closes first", GameMode::Playing, false, false, false,
         GameMode::Playing},
        {"a run: dialog, then panel; the panel closes first", GameMode::Playing, false, true, false,
         GameMode::Playing},
        {"the menu: panel, then dialog", GameMode::Menu, true, true, false, GameMode::Menu},
        {"the menu: dialog, then panel", GameMode::Menu, false, false, false, GameMode::Menu},
        {"game over: panel, then dialog", GameMode::GameOver, true, false, false, GameMode::GameOver},
        {"game over: dialog, then panel", GameMode::GameOver, false, true, false, GameMode::GameOver},
        {"a losing run, whose end comes beneath", GameMode::Losing, true, true, false, GameMode::GameOver},
        {"the menu, a run starting beneath", GameMode::Menu, true, true, true, GameMode::Playing},
    };
    zolvane::Game& game = start();
    // No tutorial over the runs started from the menu.
    game.stats()["best_dark"] = 40;
    // A picture smaller than the screen: the dialog beneath takes the taps beside it.
    server.setApps({server.campaign(4, 99, "200x200.png")});
    const platform::Point besideThePicture{20, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reach(c.covered);
        const zolvane::Dancer& circling = *game.world->duet->spiner;
        const json plays = game.stats()["plays"];
        // As an activation opens it.
        if (!c.panelFirst) game.rateBox->show();
        BrevmontPromo& panel = loadPanel();
        ASSERT_NE(panel.banner(), nullptr);
        if (c.panelFirst) game.rateBox->show();
        EXPECT_EQ(game.mode(), GameMode::Modal);
        if (c.runStarts) {
            game.mainmenu->startDark();
            EXPECT_EQ(game.mode(), GameMode::Modal);
        }
        const auto close = [&](bool thePanel) {
            tap(thePanel ? centreOf(*panel.closeButton()) : besideThePicture);
            EXPECT_NE(thePanel ? panel.visible() : game.rateBox->visible(), true);
        };

        runFor(0.5);
        close(c.panelClosesFirst);
        EXPECT_EQ(game.mode(), GameMode::Modal);
        runFor(0.5);
        if (c.covered == GameMode::Playing) {
            EXPECT_EQ(circling.scale(), 1);
        }
        EXPECT_EQ(game.stats()["plays"], plays);

        close(!c.panelClosesFirst);
        EXPECT_EQ(game.mode(), c.after);
        EXPECT_TRUE(logged("game mode before rate: " + std::to_string(code(c.covered))));
        if (c.covered == GameMode::Playing) {
            // Uncovered, the run goes on where it stood.
            runFor(0.5);
            EXPECT_LT(circling.scale(), 1);
            EXPECT_EQ(game.mode(), GameMode::Playing);
        }
    }
}

// A cover lets go of its own place only: the dialog closed while not shown leaves the panel's,
// and a shown panel taken away gives its place up.
TEST_F(Promo, ACoverGivesUpOnlyItsOwnPlace) {
    zolvane::Game& game = start();
    server.setApps({server.campaign(4, 99)});
    reach(GameMode::Playing);
    BrevmontPromo& panel = loadPanel();
    ASSERT_NE(panel.banner(), nullptr);
    game.rateBox->hide();
    EXPECT_EQ(game.mode(), GameMode::Modal);
    EXPECT_FALSE(loggedStart(log, "game mode before rate:"));
    panel.dispose();
    EXPECT_EQ(game.mode(), GameMode::Playing);
}

} // namespace
