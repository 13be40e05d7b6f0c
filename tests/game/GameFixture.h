#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/Config.h"
#include "game/Dancer.h"
#include "game/Duet.h"
#include "game/Game.h"
#include "game/R.h"
#include "game/Random.h"
#include "game/Tile.h"
#include "game/World.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/SharedObject.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "render/Engine.h"
#include "scene/Stage.h"
#include "screens/MenuLayer.h"
#include "tests/support/GameModes.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/RecordingShell.h"
#include "tests/support/Stepping.h"

namespace testing_support {

// A game root made by the engine on a 320 × 480 stage (content scale factor 1), on the virtual
// clock, behind a recording shell, with its record in a fresh data folder. `start` makes it;
// a test may first write a record file with `writeRecord`. The settings server is a port that
// refuses (a test may name another before `start`), and `start` returns once the game's settings
// fetch has ended, so that its line never lands in the middle of a test.
class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        platform::MainLoop::instance().useVirtualClock();
        log.setQuiet(true);
        folder = std::filesystem::temp_directory_path() /
                 ("zolvane-game-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::SharedObject::reset();
        platform::SharedObject::setDirectory(folder.string());
        zolvane::R::reset();
        zolvane::Random::reset();
        zolvane::R::main = &shell;
        zolvane::Config::set(zolvane::Config::Key::SettingsServer,
                             "http://127.0.0.1:" + std::to_string(refusedPort()));
    }
    ~GameFixture() override {
        // The ambient loop would hold one of the mixer's channels for the rest of the tests.
        if (zolvane::R::game && zolvane::R::game->world) zolvane::R::game->world->stopAmbientSound();
        if (engineObject) engineObject->dispose();
        engineObject = nullptr;
        nativeStage = nullptr;
        zolvane::R::reset();
        platform::SharedObject::reset();
        platform::SoundMixer::reset();
        platform::MainLoop::instance().reset();
        zolvane::Config::restoreDefaults();
        std::filesystem::remove_all(folder);
    }

    void writeRecord(const std::string& text) {
        std::ofstream(folder / "data.json", std::ios::binary) << text;
    }

    zolvane::Game& start() {
        nativeStage = platform::make<platform::Stage>(shell.fullWidth, shell.fullHeight);
        engineObject =
            platform::make<engine::Engine>(engine::Engine::rootClass<zolvane::Game>("Game"), nativeStage,
                                           platform::Rectangle(0, 0, shell.fullWidth, shell.fullHeight));
        engineObject->stage()->setStageWidth(shell.width);
        engineObject->stage()->setStageHeight(shell.height);
        shell.engineObject = engineObject.get();
        platform::MainLoop::instance().runPending();
        engineObject->start();
        MainLoopWaiter().waitUntil([this] {
            return std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
                return line.rfind("something wrong on server:", 0) == 0 ||
                       line.rfind("answer received:", 0) == 0;
            });
        });
        return *zolvane::R::game;
    }

    zolvane::Game& game() { return *zolvane::R::game; }
    zolvane::Game& started() { return zolvane::R::game ? game() : start(); }
    nlohmann::json& stats() { return game().stats(); }

    // The record as written in its file.
    nlohmann::json savedRecord() {
        std::ifstream in(folder / "data.json", std::ios::binary);
        return nlohmann::json::parse(in);
    }

    // A touch of the native stage at a point of the game's stage, pressed for one frame.
    void tap(double x, double y) {
        nativeStage->deliverEvent(
            platform::make<platform::MouseEvent>(platform::MouseEvent::MOUSE_DOWN, x, y, true));
        platform::MainLoop::instance().advanceFrame();
        nativeStage->deliverEvent(
            platform::make<platform::MouseEvent>(platform::MouseEvent::MOUSE_UP, x, y, false));
        platform::MainLoop::instance().advanceFrame();
    }

    // A run under way in the play mode, its first tiles in place.
    zolvane::Game& startRun(zolvane::PlayMode playmode = zolvane::PlayMode::Classic) {
        zolvane::Game& g = started();
        g.mainmenu->hide();
        g.startRun(playmode);
        runFor(0.6);
        return g;
    }

    // Frames for that much of the game's time, drawn only at the end (stepFrames).
    void runFor(double seconds) { stepFrames(static_cast<int>(std::ceil(seconds * 60))); }

    // Puts the circling dancer over the first tile after the stand that a tap can land on, so
    // that the next step lands there; none when no such tile is in place yet.
    zolvane::Tile* overNextTile() {
        zolvane::World& world = *game().world;
        zolvane::Duet& duet = *world.duet;
        for (std::size_t i = duet.lastStand->index() + 1; i < world.map.size(); ++i) {
            zolvane::Tile& tile = *world.map[i];
            if (!tile.alive || tile.empty) continue;
            duet.spiner->setX(tile.x());
            duet.spiner->setY(tile.y());
            return &tile;
        }
        return nullptr;
    }

    platform::LogCapture log;
    RecordingShell shell;
    std::filesystem::path folder;
    platform::Ref<platform::Stage> nativeStage;
    platform::Ref<engine::Engine> engineObject;
};

} // namespace testing_support
