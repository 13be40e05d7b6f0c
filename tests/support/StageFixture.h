#pragma once

#include <gtest/gtest.h>

#include "platform/Object.h"
#include "render/Engine.h"
#include "scene/Internal.h"
#include "scene/Stage.h"

namespace testing_support {

// A current engine around a 320 × 480 stage for the length of one test. Tests in the engine's
// own folders only (the engine is made through the internal access group).
class StageFixture : public ::testing::Test {
protected:
    StageFixture()
        : stage(platform::make<engine::Stage>(320, 480)),
          engineObject(platform::make<engine::Engine>(stage, engine::Internal())) {
        engineObject->makeCurrent();
    }
    ~StageFixture() override {
        // Disposing drops every listener, and with them the stage's enter-frame entries.
        stage->dispose();
    }

    platform::Ref<engine::Stage> stage;
    platform::Ref<engine::Engine> engineObject;
};

} // namespace testing_support
