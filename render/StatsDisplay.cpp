#include "render/StatsDisplay.h"

#include <algorithm>
#include <string>

#include "platform/Number.h"
#include "platform/System.h"
#include "render/BitmapFont.h"
#include "render/BlendMode.h"
#include "render/RenderSupport.h"
#include "render/TextField.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Event.h"
#include "scene/HAlign.h"
#include "scene/Quad.h"
#include "scene/VAlign.h"

namespace engine {

namespace {

// Small figures keep one decimal; from 100 on the decimal only takes room.
std::string formatFigure(double value) {
    return platform::toFixed(value, value < 100 ? 1 : 0);
}

} // namespace

StatsDisplay::StatsDisplay()
    : mBackground(platform::make<Quad>(50, 25, 0x0)),
      mTextField(platform::make<TextField>(48, 25, "", BitmapFont::MINI, BitmapFont::NATIVE_SIZE, 0xffffff)) {
    mTextField->setX(2);
    mTextField->setHAlign(std::string(HAlign::LEFT));
    mTextField->setVAlign(std::string(VAlign::TOP));
    addChild(mBackground);
    addChild(mTextField);
    setBlendMode(std::string(BlendMode::NONE));
    addEventListener(Event::ADDED_TO_STAGE, Listener::bind<&StatsDisplay::onAddedToStage>(this));
    addEventListener(Event::REMOVED_FROM_STAGE, Listener::bind<&StatsDisplay::onRemovedFromStage>(this));
}

StatsDisplay::~StatsDisplay() = default;

void StatsDisplay::onAddedToStage() {
    addEventListener(Event::ENTER_FRAME, Listener::bind<&StatsDisplay::onEnterFrame>(this));
    mTotalTime = 0;
    mFrameCount = 0;
    update();
}

void StatsDisplay::onRemovedFromStage() {
    removeEventListener(Event::ENTER_FRAME, Listener::bind<&StatsDisplay::onEnterFrame>(this));
}

void StatsDisplay::onEnterFrame(EnterFrameEvent* event) {
    mTotalTime += event->passedTime();
    ++mFrameCount;
    if (mTotalTime > UPDATE_INTERVAL) {
        update();
        mFrameCount = 0;
        mTotalTime = 0;
    }
}

void StatsDisplay::update() {
    mFps = mTotalTime > 0 ? mFrameCount / mTotalTime : 0;
    mMemory = static_cast<double>(platform::System::totalMemory()) * 0.000000954;
    // The display's own background and text cost two draw calls in every frame it was drawn.
    // Before it was drawn at all there is nothing to take off, and a count below zero would be
    // nonsense.
    int drawCount = mTotalTime > 0 ? std::max(mDrawCount - 2, 0) : mDrawCount;
    mTextField->setText("FPS: " + formatFigure(mFps) + "\nMEM: " + formatFigure(mMemory) +
                        "\nDRW: " + std::to_string(drawCount));
}

void StatsDisplay::render(RenderSupport& support, double parentAlpha) {
    support.finishQuadBatch();
    Sprite::render(support, parentAlpha);
}

} // namespace engine
