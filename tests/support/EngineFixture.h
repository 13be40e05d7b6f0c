#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Context3D.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/Multitouch.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "render/Engine.h"
#include "scene/Sprite.h"

namespace testing_support {

// A native stage of 320 × 480 pixels on the virtual clock, and the engines a test makes on it.
// Every engine is disposed, and the statics it may have set are put back, after the test.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        platform::MainLoop::instance().useVirtualClock();
        log.setQuiet(true);
        nativeStage = platform::make<platform::Stage>(320, 480);
    }
    ~EngineFixture() override {
        for (auto& engine : engines)
            engine->dispose();
        engines.clear();
        platform::Stage3D::setRequestHook(nullptr);
        engine::Engine::setHandleLostContext(false);
        platform::Multitouch::setInputMode(platform::Multitouch::GESTURE);
        nativeStage = nullptr;
        platform::MainLoop::instance().reset();
    }

    // An engine with a Sprite root, its context granted (the main loop has run once).
    engine::Engine& makeEngine(platform::Value profile = "baselineConstrained", std::string renderMode = "auto") {
        engines.push_back(platform::make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>("Sprite"),
                                                         nativeStage, std::nullopt, nullptr, renderMode, profile));
        engines.back()->setEnableErrorChecking(true);
        platform::MainLoop::instance().runPending();
        return *engines.back();
    }

    platform::Context3D& context() { return *engines.back()->context(); }

    // Runs one native frame (about 16.7 ms of virtual time).
    static void frame() { platform::MainLoop::instance().advanceFrame(); }

    platform::LogCapture log;
    platform::Ref<platform::Stage> nativeStage;
    std::vector<platform::Ref<engine::Engine>> engines;
};

} // namespace testing_support
