#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Config.h"
#include "platform/DeviceIdentifier.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/SharedObject.h"
#include "shell/AnalyticsCore.h"
#include "shell/AnalyticsDeviceUtilMobile.h"
#include "shell/AnalyticsMobile.h"
#include "shell/AnalyticsUniqueIdUtil.h"
#include "tests/support/HttpTestServer.h"

namespace testing_support {

// The game's analytics keys.
inline constexpr const char* kSecretKey = "9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d";
inline constexpr const char* kGameKey = "0a9b8c7d6e5f40312a2b3c4d5e6f7a8b";

// The analytics client on the virtual clock, with its store in a fresh folder, seeded ids, a
// device-identifier service off a device, and the service's address on a port that refuses.
class AnalyticsFixture : public ::testing::Test {
protected:
    AnalyticsFixture() {
        platform::MainLoop::instance().useVirtualClock();
        log.setQuiet(true);
        folder = std::filesystem::temp_directory_path() /
                 ("zolvane-analytics-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        useStore("store");
        platform::DeviceIdentifier::reset();
        zolvane::AnalyticsUniqueIdUtil::seed(20);
        setServer("http://127.0.0.1:" + std::to_string(refusedPort()));
    }
    ~AnalyticsFixture() override {
        core = nullptr;
        zolvane::AnalyticsMobile::reset();
        zolvane::Config::restoreDefaults();
        platform::SharedObject::reset();
        platform::DeviceIdentifier::reset();
        platform::MainLoop::instance().reset();
        std::filesystem::remove_all(folder);
    }

    // The store in a subfolder of its own: a new device, as far as the client can tell.
    void useStore(const std::string& name) {
        platform::SharedObject::reset();
        platform::SharedObject::setDirectory((folder / name).string());
    }
    // The next start of the application on the same store.
    void restart() {
        core = nullptr;
        zolvane::AnalyticsMobile::reset();
        platform::SharedObject::reset();
    }
    void setServer(const std::string& url) {
        zolvane::Config::set(zolvane::Config::Key::AnalyticsServer, url);
    }

    // A core with the game's keys, its log traced from the start (debug mode on).
    zolvane::AnalyticsCore& start(const std::string& sessionId = "") {
        core =
            platform::make<zolvane::AnalyticsCore>(platform::make<zolvane::AnalyticsDeviceUtilMobile>(false));
        core->setDEBUG_MODE(true);
        if (requestTimeout > 0) core->setRequestTimeout(requestTimeout);
        core->init(kSecretKey, kGameKey, "1.2", sessionId);
        return *core;
    }

    // The store's file as the next start reads it.
    nlohmann::json storedFile() {
        std::ifstream in(std::filesystem::path(platform::SharedObject::directory()) / "ANALYTICS_SDK.json");
        return nlohmann::json::parse(in);
    }

    bool logged(const std::string& line) const {
        return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    platform::LogCapture log;
    // Milliseconds a request may take (the client's own limit when 0).
    double requestTimeout = 0;
    std::filesystem::path folder;
    platform::Ref<zolvane::AnalyticsCore> core;
};

} // namespace testing_support
