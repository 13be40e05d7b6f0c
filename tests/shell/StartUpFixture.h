/*
 * Sets up each shell test in a fixed, isolated state and puts the process back afterwards. The
 * constructor saves the real OS and language strings before overwriting them, moves the main loop
 * onto the virtual clock, and points the shared-object record at a folder made for this process
 * and test. `make` builds the native stage and then the shell on it; a test calls it once, after
 * any setup of its own. The destructor disposes the shell first, then restores the statics and
 * deletes the folder, so the next test in the same binary starts from the same state.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/Config.h"
#include "game/R.h"
#include "game/Random.h"
#include "platform/AdMob.h"
#include "platform/AdNetworks.h"
#include "platform/CanOpenUrl.h"
#include "platform/Capabilities.h"
#include "platform/FPAdSettings.h"
#include "platform/GameCenter.h"
#include "platform/IAd.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/NativeApplication.h"
#include "platform/Navigation.h"
#include "platform/RateBox.h"
#include "platform/ServiceCalls.h"
#include "platform/Services.h"
#include "platform/SharedObject.h"
#include "platform/SocialUI.h"
#include "platform/SoundMixer.h"
#include "platform/Stage.h"
#include "platform/WallClock.h"
#include "render/Engine.h"
#include "shell/MainIOS.h"
#include "tests/support/HttpTestServer.h"

// The shell made on a native stage of a device's size, on the virtual clock, with the record in
// a fresh folder and the services as a fresh process has them. The settings, analytics and
// promotion servers are a port that never answers (a test may name another), so that no reply
// of theirs lands in the middle of a test.
class StartUp : public testing::Test {
protected:
    // The members are initialized from the current capability values before the body overwrites
    // them, so the destructor can hand the real ones back.
    StartUp() : mOs(platform::Capabilities::os()), mLanguage(platform::Capabilities::language()) {
        platform::MainLoop::instance().useVirtualClock();
        log.setQuiet(true);
        // Adding the pid and test name keeps parallel runs of the binary and different tests
        // apart: pid 4242 and test "Boots" give "zolvane-shell-4242-Boots" under the temp
        // directory.
        folder = std::filesystem::temp_directory_path() /
                 ("zolvane-shell-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything an earlier run with the same pid and test name left behind; remove_all
        // on a missing path simply removes nothing.
        std::filesystem::remove_all(folder);
        platform::SharedObject::reset();
        platform::SharedObject::setDirectory(folder.string());
        zolvane::R::reset();
        zolvane::Random::reset();
        platform::Capabilities::setOs("iPhone OS 9.3.5");
        platform::Capabilities::setLanguage("en");
        resetServices();
        // `mSilent` is constructed before this body runs and destroyed only after the destructor
        // body, so its URL stays valid after `Config::restoreDefaults`.
        zolvane::Config::set(zolvane::Config::Key::SettingsServer, mSilent.url(""));
        zolvane::Config::set(zolvane::Config::Key::AnalyticsServer, mSilent.url(""));
        zolvane::Config::set(zolvane::Config::Key::PromoServer, mSilent.url(""));
    }
    // The shell is disposed before any of the statics below are reset, and the fixture's
    // references are dropped before the main loop is reset.
    ~StartUp() override {
        if (shell) shell->dispose();
        shell = nullptr;
        nativeStage = nullptr;
        // These two are put back to fixed values rather than saved ones, because a test may have
        // changed either.
        engine::Engine::setHandleLostContext(false);
        platform::NativeApplication::setAvailable(true);
        resetServices();
        platform::Capabilities::setOs(mOs);
        platform::Capabilities::setLanguage(mLanguage);
        zolvane::R::reset();
        platform::SharedObject::reset();
        platform::SoundMixer::reset();
        platform::MainLoop::instance().reset();
        zolvane::Config::restoreDefaults();
        std::filesystem::remove_all(folder);
    }

    // Static, and shared by the constructor and destructor so services and navigation start and
    // end each test empty.
    static void resetServices() {
        platform::Services::reset();
        platform::Navigation::clear();
    }

    // The stage is made first because the shell is built on it. A second call replaces both
    // references, and only the latest shell is disposed by the destructor.
    zolvane::MainIOS& make(int width, int height) {
        nativeStage = platform::make<platform::Stage>(width, height);
        shell = platform::make<zolvane::MainIOS>(nativeStage);
        return *shell;
    }

    // Matches a whole captured line exactly, not a substring of one.
    bool logged(const std::string& line) const {
        return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
    }

    platform::LogCapture log;
    std::filesystem::path folder;
    platform::Ref<platform::Stage> nativeStage;
    platform::Ref<zolvane::MainIOS> shell;

private:
    testing_support::SilentPort mSilent;
    std::string mOs;
    std::string mLanguage;
};
