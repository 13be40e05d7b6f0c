/*
 * Drives the MainIOS shell through start-up on simulated screens, using the StartUp fixture.
 * fitScreen matches the pixel size to the nearest entry of an aspect table, giving the stage size,
 * the device code and the launch image. make builds the shell and sets R::main at once. The game
 * root is built and the engine started only when the main loop's pending tasks run in runPending.
 * Later tests cover context loss, the launch image, cross promotion, activation and deactivation,
 * the rating dialog and the analytics client. Each reads back what the shell logged, wrote to
 * data.json in the fixture's folder, or sent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

#include "game/Config.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Random.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/EventListener.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/NativeApplication.h"
#include "platform/PngCodec.h"
#include "platform/RateBox.h"
#include "platform/SharedObject.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "render/Engine.h"
#include "render/Texture.h"
#include "render/TextureAtlas.h"
#include "scene/Stage.h"
#include "screens/RateLayer.h"
#include "shell/AnalyticsCore.h"
#include "shell/AnalyticsMobile.h"
#include "shell/BrevmontPromo.h"
#include "shell/MainIOS.h"
#include "tests/shell/StartUpFixture.h"
#include "tests/support/GameModes.h"
#include "tests/support/HttpTestServer.h"

namespace {

using zolvane::GameMode;

namespace fs = std::filesystem;
using platform::make;
using zolvane::MainIOS;
using Strings = std::vector<std::string>;

TEST(MainIOS, TheScreenRunsAsTheNearestAspectOfTheTable) {
    // One screen, the device code and aspect expected from fitScreen, the stage size in points,
    // and the launch image, which is null when the entry has none.
    struct Case {
        int width;
        int height;
        const char* os;
        unsigned code;
        const char* aspect;
        int stageWidth;
        int stageHeight;
        const char* launchImage;
    };
    const char* iPhone = "iPhone OS 9.3.5";
    const char* android = "Linux 6.1.0";
    // With "iPhone OS 9.3.5", the 3/4 screens give code 3 and the others give 2. Any other text
    // gives 4, and that includes lower-case "iphone os", so the test is case sensitive.
    const Case cases[] = {
        {768, 1024, iPhone, 3, "3/4", 384, 512, "Default~ipad_png"},
        {1536, 2048, iPhone, 3, "3/4", 384, 512, "Default_2x~ipad_png"},
        // Not wider than 1024: the smaller picture.
        {1024, 1365, iPhone, 3, "3/4", 384, 512, "Default~ipad_png"},
        {640, 960, iPhone, 2, "2/3", 320, 480, "Default_2x_png"},
        {640, 1136, iPhone, 2, "16/9", 320, 568, "Default-568h_2x_png"},
        {750, 1334, iPhone, 2, "16/9", 320, 568, "Default-568h_2x_png"},
        {800, 1280, iPhone, 2, "16/10", 320, 512, nullptr},
        {720, 1200, iPhone, 2, "3/5", 320, 533, nullptr},
        // Without "iPhone" in the OS text: Android, with no iPad test.
        {768, 1024, android, 4, "3/4", 384, 512, "Default~ipad_png"},
        {1080, 1920, android, 4, "16/9", 320, 568, "Default-568h_2x_png"},
        {800, 1280, "iphone os", 4, "16/10", 320, 512, nullptr},
        // Far outside the table: the nearest entry all the same.
        {1024, 768, iPhone, 2, "3/4", 384, 512, "Default~ipad_png"},
        {1125, 2436, iPhone, 2, "16/9", 320, 568, "Default-568h_2x_png"},
        {100, 0, android, 4, "3/4", 384, 512, "Default~ipad_png"},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the screen size and the OS text.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.os);
        const MainIOS::ScreenFit fit = MainIOS::fitScreen(c.width, c.height, c.os);
        EXPECT_EQ(fit.os, c.code);
        EXPECT_EQ(fit.aspect, c.aspect);
        EXPECT_EQ(fit.screenWidth, c.stageWidth);
        EXPECT_EQ(fit.screenHeight, c.stageHeight);
        // A null launch image is compared as an empty string on both sides.
        EXPECT_EQ(fit.launchImage ? std::string(fit.launchImage) : "", c.launchImage ? c.launchImage : "");
    }
}

TEST_F(StartUp, TheRootAndItsRecordComeFirstThenTheRootHandlerThenTheEngineStarts) {
    // make sets R::main straight away. The game stays null and the engine stopped until
    // runPending.
    MainIOS& main = make(640, 960);
    engine::Engine* e = main.engine();
    EXPECT_EQ(zolvane::R::main, &main);
    EXPECT_FALSE(e->isStarted());
    EXPECT_EQ(zolvane::R::game, nullptr);
    // 640 × 960 at scale 2 gives a 320 × 480 stage, which is the 2/3 entry, device 2.
    EXPECT_TRUE(
        logged("screenWidth:  320 screenHeight:  480 640 960 scaleFactor: 2 device: 2 lang: en aspect 2/3"));

    // Listeners that run after the shell's own: on "rootCreated" after its root handler, on the
    // layer's "context3DCreate" (priority -1) after its context handler.
    Strings events;
    // The listener is added after the shell's own. By the time it runs, R::game exists, and on a
    // first launch its launches count reads 1.
    e->addEventListener(engine::Event::ROOT_CREATED, engine::Listener(this, [&] {
                            events.push_back("root handler ran, launches " +
                                             zolvane::R::game->stats()["launches"].dump() +
                                             (e->isStarted() ? ", started" : ", not started"));
                        }));
    e->stage3D()->addEventListener(
        platform::Event::CONTEXT3D_CREATE,
        platform::EventListener::keyed(
            this, [&] { events.push_back(e->isStarted() ? "context, started" : "context, not started"); }),
        -1);
    platform::MainLoop::instance().runPending();
    // The root is built while the engine is still stopped. Only the context handler starts the
    // engine, and the listener running after it sees the engine started.
    EXPECT_EQ(events, (Strings{"root handler ran, launches 1, not started", "context, started"}));
    // With no saved record this is a first launch, so interstitials are counted but not shown.
    EXPECT_TRUE(logged("time to show interstitials 1"));
    EXPECT_TRUE(logged("first launch, no interstitials!"));
    zolvane::Game* game = zolvane::R::game;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(e->root(), game);

    // A lost context: the engine starts again on the new one; no second root.
    e->stop();
    events.clear();
    e->stage3D()->simulateDeviceLoss();
    for (int i = 0; i < 5 && events.empty(); ++i)
        platform::MainLoop::instance().advanceFrame();
    EXPECT_EQ(events, (Strings{"context, started"}));
    EXPECT_EQ(zolvane::R::game, game);
    // The stage still holds a single child, the existing game root.
    EXPECT_EQ(e->stage()->numChildren(), 1);
}

TEST_F(StartUp, TheLaunchImageAndAtlasesAreThoseOfTheScreenWhateverWasPreparedBefore) {
    // Prepared for a 2/3 screen of the base resolution, started on a 16/9 one of twice that:
    // what the worker decoded for the other screen is not what the shell and the game get.
    MainIOS::prepare(320, 480);
    // prepare was given the 320 × 480 base size, but the shell starts at 640 × 1136. That screen
    // is the 16/9 entry at scale 2.
    MainIOS& main = make(640, 1136);
    ASSERT_NE(main.background(), nullptr);
    // The background must match the 568h 2x image decoded straight from its file, not the image
    // prepared for the other screen.
    EXPECT_EQ(main.background()->bitmapData()->height(),
              platform::PngCodec::decodeFile(zolvane::R::assetPath("Default-568h_2x_png"))->height());
    platform::MainLoop::instance().runPending();
    ASSERT_NE(zolvane::R::game, nullptr);
    // atlasSet(2) names the image files for scale 2. Both the main atlas and the interface atlas
    // must show texture scale 2 and the native width of their own file.
    const zolvane::R::AtlasSet set = zolvane::R::atlasSet(2);
    for (const auto& [atlas, image] : {std::pair{zolvane::R::atlas.get(), set.image},
                                       std::pair{zolvane::R::atlasiface.get(), set.ifaceImage}}) {
        SCOPED_TRACE(image);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->texture()->scale(), 2);
        EXPECT_EQ(atlas->texture()->nativeWidth(),
                  platform::PngCodec::decodeFile(zolvane::R::assetPath(image))->width());
    }
}

TEST_F(StartUp, AfterALostContextTheAtlasesComeBackFromTheirFiles) {
    // The assets in a folder of the test's own, so that one of them can go missing.
    const fs::path assets = folder / "assets";
    // The assets are copied and R is pointed at the copy, so removing a file touches only this
    // test's folder.
    fs::create_directories(folder);
    fs::copy(zolvane::R::assetsDirectory(), assets, fs::copy_options::recursive);
    zolvane::R::setAssetsDirectory(assets.string());
    MainIOS& main = make(640, 960);
    engine::Engine* e = main.engine();
    platform::MainLoop::instance().runPending();
    ASSERT_NE(zolvane::R::game, nullptr);
    e->stop();
    // Renders the stage and copies its width × height 32-bit pixels, so that two renders can be
    // compared by value.
    auto picture = [e] {
        platform::Ref<platform::BitmapData> shot = e->stage()->drawToBitmapData(nullptr, false);
        return std::vector<uint32_t>(shot->data(), shot->data() + shot->width() * shot->height());
    };
    // Loses the device and lets the loop restore the context and textures. The context must then
    // be valid, or the test stops.
    auto loseContext = [e] {
        e->stage3D()->simulateDeviceLoss();
        platform::MainLoop::instance().runPending();
        ASSERT_TRUE(e->contextValid());
    };
    const std::vector<uint32_t> before = picture();
    loseContext();
    EXPECT_EQ(picture(), before);

    // Nothing decoded was kept: the images are read again.
    const std::string iface = zolvane::R::assetPath(zolvane::R::atlasSet(2).ifaceImage);
    // Once the interface atlas file is removed, restoration logs that it cannot open the PNG and
    // the render changes. This shows the images are read from disk again on each loss.
    fs::remove(iface);
    log.clear();
    loseContext();
    EXPECT_TRUE(logged("[Engine] Texture restoration failed: Cannot open PNG file: " + iface));
    EXPECT_NE(picture(), before);
}

TEST_F(StartUp, TheLaunchImageCoversTheScreenUntilTheRootExists) {
    MainIOS& main = make(640, 960);
    platform::Bitmap* image = main.background();
    ASSERT_NE(image, nullptr);
    // The image is a child of the shell, and the shell hangs on the native stage. The image covers
    // the full 640 × 960 pixels.
    EXPECT_EQ(image->parent(), &main);
    EXPECT_EQ(main.parent(), nativeStage.get());
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 960);
    // None of the four named Background fields is set; the image is reached only through
    // background().
    EXPECT_EQ(main.Background, nullptr);
    EXPECT_EQ(main.BackgroundIpad, nullptr);
    EXPECT_EQ(main.Background568, nullptr);
    EXPECT_EQ(main.BackgroundIpadAir, nullptr);
    platform::MainLoop::instance().runPending();
    // runPending builds the root, and the launch image is taken off the shell.
    EXPECT_EQ(image->parent(), nullptr);
}

TEST_F(StartUp, AShapeWithoutLaunchImageStartsAllTheSame) {
    // 800 × 1280 maps to 16/10, which has no launch image. The stage still gets 320 × 512 points.
    MainIOS& main = make(800, 1280);
    EXPECT_EQ(main.background(), nullptr);
    EXPECT_EQ(main.aspect(), "16/10");
    platform::MainLoop::instance().runPending();
    EXPECT_NE(zolvane::R::game, nullptr);
    EXPECT_EQ(main.engine()->stage()->stageWidth(), 320);
    EXPECT_EQ(main.engine()->stage()->stageHeight(), 512);
}

TEST_F(StartUp, FromTheSecondLaunchOnTheCrossPromotionIsAskedFor) {
    fs::create_directories(folder);
    // A saved record with one launch makes this start the second launch, which is when
    // interstitials and cross promotion come in.
    std::ofstream(folder / "data.json") << R"({"stats": {"launches": 1}})";
    make(640, 1136);
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(logged("time to show interstitials 2"));
    EXPECT_TRUE(logged("time for crosspromo "));
    // The shell's panel, on top of the game and already asking for its campaigns.
    zolvane::Game* game = zolvane::R::game;
    ASSERT_NE(game, nullptr);
    // The promotion panel must be the game's topmost child.
    EXPECT_NE(dynamic_cast<zolvane::BrevmontPromo*>(game->getChildAt(game->numChildren() - 1)), nullptr);
    // Only the start of the line is checked, because the port varies.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.rfind("loading crosspromo from:  http://127.0.0.1:", 0) == 0;
    }));
}

TEST_F(StartUp, DeactivationStopsTheEngineAndWritesTheRecordActivationStartsIt) {
    MainIOS& main = make(640, 960);
    platform::MainLoop::instance().runPending();
    // Once the game exists, the shell has set ambient audio playback.
    EXPECT_EQ(platform::SoundMixer::audioPlaybackMode(), "ambient");
    platform::NativeApplication* application = platform::NativeApplication::lookup();
    // The value is set only in memory. Finding it in data.json after deactivation shows that
    // deactivation writes the record.
    platform::SharedObject::getLocal("data")->data()["crosspromo"] = {{"7", 1}};

    application->deactivate();
    EXPECT_FALSE(main.engine()->isStarted());
    EXPECT_TRUE(logged("see you later, app!"));
    std::ifstream saved(folder / "data.json");
    EXPECT_EQ(nlohmann::json::parse(saved)["crosspromo"]["7"], 1);

    application->activate();
    EXPECT_TRUE(main.engine()->isStarted());
    EXPECT_TRUE(logged("here we are again!"));
}

// Trace of the launch count: make counts 1. An activation before the game exists counts 2 and
// opens nothing. An activation with the game in the menu counts 3, opens the dialog and switches
// to Modal. A further activation counts 4 and leaves the open dialog as it is.
TEST_F(StartUp, EveryActivationCountsALaunchAndOpensTheRatingDialogWhenDue) {
    platform::RateBox::setSupported(true);
    MainIOS& main = make(640, 960);
    platform::RateBox* rating = main.ratebox();
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->launches(), 1);
    rating->setConditionsMet(true);
    platform::NativeApplication* application = platform::NativeApplication::lookup();

    // Before the game exists: a second launch counted at start-up, and nothing else.
    application->activate();
    EXPECT_EQ(rating->launches(), 2);
    EXPECT_TRUE(logged("here we are again!"));

    platform::MainLoop::instance().runPending();
    zolvane::Game& game = *zolvane::R::game;
    EXPECT_EQ(game.mode(), GameMode::Menu);
    application->activate();
    EXPECT_TRUE(game.rateBox->visible());
    EXPECT_EQ(game.mode(), GameMode::Modal);
    // Already open: it stays so, and closing it still gives back the menu.
    application->activate();
    EXPECT_EQ(rating->launches(), 4);
    game.rateBox->hide();
    // Hiding the dialog returns the game to the menu even after the repeated activation.
    EXPECT_EQ(game.mode(), GameMode::Menu);
}

TEST_F(StartUp, WithoutTheApplicationObjectTheStartGoesOnWithoutLifecycle) {
    // With no application object there are no lifecycle events, and audio stays in "media" mode.
    // The start still completes.
    platform::NativeApplication::setAvailable(false);
    MainIOS& main = make(640, 960);
    EXPECT_TRUE(logged("The application object is not available"));
    EXPECT_EQ(platform::SoundMixer::audioPlaybackMode(), "media");
    platform::MainLoop::instance().runPending();
    EXPECT_TRUE(main.engine()->isStarted());
    EXPECT_NE(zolvane::R::game, nullptr);
}

TEST_F(StartUp, TheAnalyticsClientStartsWithTheShellAndHearsTheGame) {
    testing_support::HttpTestServer server;
    // Answers every POST under /1/ with an empty JSON object.
    server.server().Post(R"(/1/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    // Config is restored when the test leaves its scope, even when an ASSERT returns early.
    struct Restore {
        ~Restore() { zolvane::Config::restoreDefaults(); }
    } restore;
    zolvane::Config::set(zolvane::Config::Key::AnalyticsServer, server.url(""));
    make(640, 960);
    ASSERT_TRUE(zolvane::AnalyticsMobile::isInitialized());
    zolvane::AnalyticsCore& client = *zolvane::AnalyticsMobile::core();
    testing_support::MainLoopWaiter waiter;
    // The game's first map start may come after the first post and waits for the next one.
    auto sent = [&] {
        const nlohmann::json queue = client.eventQueue();
        const nlohmann::json& design = queue["design"];
        return queue["user"].empty() &&
               std::none_of(design.begin(), design.end(),
                            [](const nlohmann::json& e) { return e.value("event_id", "") == "start game"; });
    };
    ASSERT_TRUE(waiter.waitUntil(sent));

    // The user record once (its request was still open when the shell sent), and the start.
    const std::string path = "/1/0a9b8c7d6e5f40312a2b3c4d5e6f7a8b/";
    auto requests = server.requests();
    // Exactly two requests arrive, in no fixed order. Sorting by target puts "design" before
    // "user".
    ASSERT_EQ(requests.size(), 2u);
    std::sort(requests.begin(), requests.end(),
              [](const auto& a, const auto& b) { return a.target < b.target; });
    EXPECT_EQ(requests[0].target, path + "design");
    EXPECT_EQ(requests[1].target, path + "user");
    // The design post carries only the start event: value 1, its area, and no x field.
    const nlohmann::json start = nlohmann::json::parse(requests[0].body);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].value("event_id", ""), "start game");
    EXPECT_EQ(start[0].value("value", 0), 1);
    EXPECT_EQ(start[0].value("area", ""), "the one level");
    EXPECT_FALSE(start[0].contains("x"));

    zolvane::Game& game = *zolvane::R::game;
    // reset, a score of 5 and lose leave three trailing design events. The end event carries the
    // score and has no area.
    game.reset();
    game.setScores(5);
    game.lose();
    const nlohmann::json design = client.eventQueue()["design"];
    ASSERT_GE(design.size(), 3u);
    // The run's map start, its new best and its end.
    const std::size_t last = design.size() - 1;
    EXPECT_EQ(design[last - 2]["event_id"], "start journey");
    EXPECT_EQ(design[last - 1]["event_id"], "new best");
    EXPECT_EQ(design[last]["event_id"], "end journey");
    EXPECT_EQ(design[last]["value"], 5);
    EXPECT_FALSE(design[last].contains("area"));
}

TEST_F(StartUp, WithoutASetUpAnalyticsClientTheGameSendsNothingAndGoesOn) {
    MainIOS& main = make(640, 960);
    ASSERT_NE(main.analytics(), nullptr);
    // The client gone as after a failed set-up: the game finds no client and plays on.
    zolvane::AnalyticsMobile::reset();
    EXPECT_EQ(main.analytics(), nullptr);
    platform::MainLoop::instance().runPending();
    ASSERT_NE(zolvane::R::game, nullptr);
    zolvane::Game& game = *zolvane::R::game;
    game.reset();
    game.setScores(5);
    game.lose();
    EXPECT_EQ(game.stats()["best"], 5);
}

} // namespace
