#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/MainLoop.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "render/Engine.h"
#include "scene/Sprite.h"

// A started engine on a small native stage with a GPU context of the given profile, for one
// test; lost contexts are handled unless asked otherwise.
class TextureFixture : public ::testing::Test {
protected:
    explicit TextureFixture(std::string profile = "baseline", int width = 64, int height = 64,
                            bool handleLostContext = true)
        : mProfile(std::move(profile)), mWidth(width), mHeight(height),
          mHandleLostContext(handleLostContext) {}

    void SetUp() override {
        platform::MainLoop::instance().useVirtualClock();
        engine::Engine::setHandleLostContext(mHandleLostContext);
        nativeStage = platform::make<platform::Stage>(mWidth, mHeight);
        engineObject = platform::make<engine::Engine>(engine::Engine::rootClass<engine::Sprite>(),
                                                      nativeStage, std::nullopt, nullptr, "auto", mProfile);
        engineObject->start();
        platform::MainLoop::instance().runPending();
        ASSERT_NE(engine::Engine::currentContext(), nullptr);
    }

    void TearDown() override {
        engineObject->dispose();
        engineObject = nullptr;
        nativeStage = nullptr;
        platform::MainLoop::instance().reset();
        engine::Engine::setHandleLostContext(false);
    }

    platform::Context3D& context() { return *engine::Engine::currentContext(); }

    // Loses the device and lets the new context be announced.
    void loseDevice() {
        nativeStage->stage3Ds().front()->simulateDeviceLoss();
        platform::MainLoop::instance().runPending();
    }

    platform::Ref<platform::Stage> nativeStage;
    platform::Ref<engine::Engine> engineObject;

private:
    std::string mProfile;
    int mWidth;
    int mHeight;
    bool mHandleLostContext;
};
