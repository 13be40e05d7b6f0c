#pragma once

#include <cstdint>

#include "scene/Sprite.h"

namespace engine {

class EnterFrameEvent;
class Quad;
class TextField;

// A small overlay with the frame rate, the memory in use and the draw calls of the last frame,
// written in the built-in bitmap font over a black box and refreshed twice a second. It counts
// frames only while it is on a stage. The engine places it (`Engine::showStatsAt`) and feeds it
// the draw count after every rendered frame.
class StatsDisplay : public Sprite {
public:
    static constexpr double UPDATE_INTERVAL = 0.5;

    StatsDisplay();
    ~StatsDisplay() override;

    // Recomputes the frame rate and memory and rewrites the text.
    void update();
    // Draws in batches of its own, never merged with what was drawn before.
    void render(RenderSupport& support, double parentAlpha) override;

    int drawCount() const noexcept { return mDrawCount; }
    void setDrawCount(int value) noexcept { mDrawCount = value; }
    double fps() const noexcept { return mFps; }
    void setFps(double value) noexcept { mFps = value; }
    // Megabytes.
    double memory() const noexcept { return mMemory; }
    void setMemory(double value) noexcept { mMemory = value; }

    TextField* textField() const noexcept { return mTextField.get(); }

private:
    void onAddedToStage();
    void onRemovedFromStage();
    void onEnterFrame(EnterFrameEvent* event);

    Ref<Quad> mBackground;
    Ref<TextField> mTextField;
    std::int32_t mFrameCount = 0;
    double mTotalTime = 0;
    double mFps = 0;
    double mMemory = 0;
    std::int32_t mDrawCount = 0;
};

} // namespace engine
