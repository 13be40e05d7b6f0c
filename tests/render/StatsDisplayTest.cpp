#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/System.h"
#include "render/RenderSupport.h"
#include "render/StatsDisplay.h"
#include "render/TextField.h"
#include "scene/Event.h"
#include "scene/Quad.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Engine;
using engine::StatsDisplay;
using platform::make;
using platform::Ref;
using testing_support::EngineFixture;

// The display on the engine's stage, none while it is hidden.
StatsDisplay* shownStats(Engine& e) {
    for (int i = 0; i < e.stage()->numChildren(); ++i)
        if (auto* stats = dynamic_cast<StatsDisplay*>(e.stage()->getChildAt(i))) return stats;
    return nullptr;
}

std::vector<std::string> textLines(StatsDisplay& stats) {
    std::vector<std::string> lines;
    std::istringstream in(stats.textField()->text());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class StatsDisplayTest : public EngineFixture {
protected:
    // An engine showing the display; frames are then scripted with `e.advanceTime`, which
    // drives the stage's enter-frame without drawing.
    StatsDisplay& show() {
        Engine& e = makeEngine();
        e.setShowStats(true);
        StatsDisplay* stats = shownStats(e);
        if (!stats) throw std::runtime_error("no statistics display on the stage");
        return *stats;
    }
    void frames(int count, double passedTime) {
        for (int i = 0; i < count; ++i)
            engines.back()->advanceTime(passedTime);
    }
};

TEST_F(StatsDisplayTest, IsBuiltAsABlackBoxWithTheMiniFontAndIgnoresTouches) {
    StatsDisplay& stats = show();
    EXPECT_EQ(stats.numChildren(), 2);
    auto* background = dynamic_cast<engine::Quad*>(stats.getChildAt(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->color(), 0x000000u);
    EXPECT_EQ(stats.getChildAt(1), stats.textField());
    EXPECT_EQ(stats.textField()->fontName(), "mini");
    EXPECT_EQ(stats.textField()->x(), 2);
    EXPECT_EQ(stats.blendMode(), "none");
    EXPECT_FALSE(stats.touchable());
    EXPECT_EQ(stats.width(), 50);
    EXPECT_EQ(stats.height(), 25);
}

TEST_F(StatsDisplayTest, RefreshesOnlyOnceTheIntervalIsExceeded) {
    StatsDisplay& stats = show();
    EXPECT_EQ(textLines(stats).at(0), "FPS: 0.0");
    EXPECT_EQ(textLines(stats).at(2), "DRW: 0");

    stats.setDrawCount(5);
    frames(2, 0.25);
    EXPECT_EQ(textLines(stats).at(0), "FPS: 0.0") << "0.5 s is not past the interval";
    EXPECT_EQ(textLines(stats).at(2), "DRW: 0");
    frames(1, 0.25);
    EXPECT_EQ(stats.fps(), 4.0);
    // The display's own two draw calls are taken off at a refresh.
    EXPECT_EQ(textLines(stats), (std::vector<std::string>{"FPS: 4.0", textLines(stats).at(1), "DRW: 3"}));

    // Counting starts again after a refresh: 65 frames of 1/128 s are 128 per second.
    frames(65, 1.0 / 128);
    EXPECT_EQ(textLines(stats).at(0), "FPS: 128");
}

TEST_F(StatsDisplayTest, DrawCountBelowTheDisplaysOwnIsShownAsZero) {
    StatsDisplay& stats = show();
    for (int count : {0, 1}) {
        stats.setDrawCount(count);
        frames(3, 0.25);
        EXPECT_EQ(textLines(stats).at(2), "DRW: 0") << count;
    }
}

TEST_F(StatsDisplayTest, MemoryIsTheProcessFigureInMegabytes) {
    StatsDisplay& stats = show();
    double before = platform::System::totalMemory() * 0.000000954;
    stats.update();
    double after = platform::System::totalMemory() * 0.000000954;
    EXPECT_GE(stats.memory(), before - 1);
    EXPECT_LE(stats.memory(), after + 1);
    EXPECT_GT(stats.memory(), 0);

    std::string line = textLines(stats).at(1);
    ASSERT_EQ(line.rfind("MEM: ", 0), 0u) << line;
    std::string figure = line.substr(5);
    ASSERT_FALSE(figure.empty());
    ASSERT_EQ(figure.find_first_not_of("0123456789."), std::string::npos) << line;
    // One decimal below 100, none from there on.
    std::size_t point = figure.find('.');
    if (stats.memory() < 100)
        EXPECT_EQ(point, figure.size() - 2) << line;
    else
        EXPECT_EQ(point, std::string::npos) << line;
    EXPECT_NEAR(std::strtod(line.c_str() + 5, nullptr), stats.memory(), 0.5);
}

TEST_F(StatsDisplayTest, RenderedFramesFeedTheDrawCountWithoutTheDisplaysOwn) {
    Engine& e = makeEngine();
    auto* root = dynamic_cast<engine::Sprite*>(e.root());
    ASSERT_NE(root, nullptr);
    // Drawn like the display's own box, so only the display's own break keeps them apart.
    auto content = make<engine::Quad>(10, 10, 0xff0000);
    content->setBlendMode("none");
    root->addChild(content);
    e.start();
    e.setShowStats(true);
    StatsDisplay& stats = *shownStats(e);

    frame();
    // The content's quad is drawn on its own, not merged into the display's black box.
    EXPECT_EQ(stats.drawCount(), 3);
    EXPECT_EQ(e.support()->drawCount(), 3);
    // About 60 frames per second on the virtual clock; the refresh comes past half a second.
    for (int i = 0; i < 100 && textLines(stats).at(0) == "FPS: 0.0"; ++i)
        frame();
    EXPECT_NEAR(stats.fps(), 60, 1);
    EXPECT_EQ(textLines(stats).at(2), "DRW: 1");

    // Hidden, the display is still told the count of each frame, but counts no frames.
    e.setShowStats(false);
    frame();
    EXPECT_EQ(stats.drawCount(), 1);
    EXPECT_FALSE(stats.hasEventListener(engine::Event::ENTER_FRAME));
}

TEST_F(StatsDisplayTest, ShowingAndHidingKeepTheOneDisplay) {
    Engine& e = makeEngine();
    EXPECT_FALSE(e.showStats());
    e.setShowStats(true);
    e.setShowStats(true);
    EXPECT_TRUE(e.showStats());
    Ref<StatsDisplay> stats(shownStats(e));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(e.stage()->numChildren(), 2) << "root and one display";
    EXPECT_EQ(e.stage()->getChildAt(1), stats.get());

    e.setShowStats(false);
    EXPECT_FALSE(e.showStats());
    EXPECT_EQ(stats->parent(), nullptr);

    // Placing a hidden display does not show it.
    e.showStatsAt("right", "bottom");
    EXPECT_FALSE(e.showStats());
    EXPECT_EQ(stats->x(), 270);
    EXPECT_EQ(stats->y(), 455);

    // Shown again: the same display, where it was put, with a fresh count and the draw count
    // as last set, uncorrected.
    stats->setDrawCount(5);
    e.setShowStats(true);
    EXPECT_EQ(shownStats(e), stats.get());
    EXPECT_EQ(stats->x(), 270);
    EXPECT_EQ(textLines(*stats).at(0), "FPS: 0.0");
    EXPECT_EQ(textLines(*stats).at(2), "DRW: 5");
}

TEST_F(StatsDisplayTest, PlacedByAlignmentAndScale) {
    struct Case {
        const char* hAlign;
        const char* vAlign;
        double scale;
        double x, y;
    };
    // The stage is 320 × 480, the display 50 × 25 before scaling; centring truncates.
    const Case cases[] = {
        {"left", "top", 1, 0, 0},          {"right", "bottom", 1, 270, 455},
        {"center", "center", 1, 135, 227}, {"middle", "bottom", 2, 110, 430},
        {"right", "top", 1.5, 245, 0},     {"left", "center", 0.5, 0, 233},
    };
    Engine& e = makeEngine();
    for (const Case& c : cases) {
        e.showStatsAt(c.hAlign, c.vAlign, c.scale);
        StatsDisplay* stats = shownStats(e);
        ASSERT_NE(stats, nullptr);
        SCOPED_TRACE(std::string(c.hAlign) + " " + c.vAlign + " " + std::to_string(c.scale));
        EXPECT_EQ(stats->scaleX(), c.scale);
        EXPECT_EQ(stats->scaleY(), c.scale);
        EXPECT_EQ(stats->x(), c.x);
        EXPECT_EQ(stats->y(), c.y);
    }
    EXPECT_EQ(e.stage()->numChildren(), 2);
}

TEST_F(StatsDisplayTest, RequestBeforeTheContextIsServedOnceTheRootExists) {
    auto e = make<Engine>(Engine::rootClass<engine::Sprite>("Sprite"), nativeStage);
    engines.push_back(e);
    e->showStatsAt("left", "top", 1);
    e->showStatsAt("right", "bottom", 2);
    EXPECT_FALSE(e->showStats());

    platform::MainLoop::instance().runPending();
    ASSERT_TRUE(e->showStats());
    StatsDisplay* stats = shownStats(*e);
    EXPECT_EQ(stats->x(), 220) << "the latest request wins";
    EXPECT_EQ(stats->y(), 430);
    EXPECT_EQ(e->stage()->getChildAt(0), e->root());
}

TEST_F(StatsDisplayTest, HidingBeforeTheContextWithdrawsTheRequest) {
    auto e = make<Engine>(Engine::rootClass<engine::Sprite>("Sprite"), nativeStage);
    engines.push_back(e);
    e->setShowStats(true);
    e->setShowStats(false);
    platform::MainLoop::instance().runPending();
    ASSERT_NE(e->root(), nullptr);
    EXPECT_FALSE(e->showStats());
    EXPECT_EQ(shownStats(*e), nullptr);
}

} // namespace
