/*
 * Gives the service tests a shared setup: a virtual main-loop clock, a quiet log, and a data
 * folder named by process and test where SharedObject keeps its files. It also makes a 640 × 960
 * stage with native views attached, and resets services and navigation at both ends. Tests drive
 * it by tapping points, releasing keys and running pending main-loop work. They inspect it through
 * the event types collected in heard and through texts() of native views.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AdMob.h"
#include "platform/AdNetworks.h"
#include "platform/CanOpenUrl.h"
#include "platform/DisplayObject.h"
#include "platform/Event.h"
#include "platform/EventListener.h"
#include "platform/FPAdSettings.h"
#include "platform/GameCenter.h"
#include "platform/IAd.h"
#include "platform/KeyboardEvent.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/MouseEvent.h"
#include "platform/NativeViews.h"
#include "platform/Navigation.h"
#include "platform/RateBox.h"
#include "platform/ServiceCalls.h"
#include "platform/Services.h"
#include "platform/SharedObject.h"
#include "platform/SocialUI.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/WallClock.h"

// The services' stand-ins on the virtual clock, with their files in a fresh data folder and a
// 640 × 960 native stage (two pixels a point) for their views.
class ServiceFixture : public testing::Test {
protected:
    ServiceFixture() {
        platform::MainLoop::instance().useVirtualClock();
        log.setQuiet(true);
        folder = std::filesystem::temp_directory_path() /
                 ("zolvane-services-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run of the same test is removed before SharedObject is
        // pointed at it.
        std::filesystem::remove_all(folder);
        // SharedObject is reset before its directory is set, so nothing loaded from another test's
        // folder remains.
        platform::SharedObject::reset();
        platform::SharedObject::setDirectory(folder.string());
        stage = platform::make<platform::Stage>(640, 960);
        // The 2 is native pixels per point, which tap's doubling matches.
        platform::NativeViews::attach(stage.get(), 2);
        resetServices();
    }
    ~ServiceFixture() override {
        // Teardown undoes the setup in reverse: services first while native views are still
        // attached to the stage, then the stage, SharedObject and main loop, and the folder last.
        resetServices();
        platform::NativeViews::detach(stage.get());
        stage = nullptr;
        platform::SharedObject::reset();
        platform::MainLoop::instance().reset();
        std::filesystem::remove_all(folder);
    }

    static void resetServices() {
        platform::Services::reset();
        platform::Navigation::clear();
    }

    // Runs whatever the main loop holds pending, at the moment the test chooses.
    void runPending() { platform::MainLoop::instance().runPending(); }

    // Records the type of every event of these types that `source` announces.
    void hear(platform::EventDispatcher& source, std::initializer_list<const char*> types) {
        for (const char* type : types)
            source.addEventListener(type, platform::EventListener::keyed(this, [this](platform::Event& e) {
                                        heard.push_back(e.type());
                                    }));
    }

    // A tap of the mouse at a point of the stage, in points.
    void tap(double x, double y) {
        using platform::MouseEvent;
        // Points are doubled into the stage's native pixels: tap(10, 20) delivers a down and an up
        // at (20, 40).
        stage->deliverEvent(platform::make<MouseEvent>(MouseEvent::MOUSE_DOWN, x * 2, y * 2, true));
        stage->deliverEvent(platform::make<MouseEvent>(MouseEvent::MOUSE_UP, x * 2, y * 2, false));
    }
    void releaseKey(uint32_t keyCode) {
        using platform::KeyboardEvent;
        // A key down and then a key up with the same code, so handlers of either phase see the
        // key.
        stage->deliverEvent(platform::make<KeyboardEvent>(KeyboardEvent::KEY_DOWN, true, true, 0, keyCode));
        stage->deliverEvent(platform::make<KeyboardEvent>(KeyboardEvent::KEY_UP, true, true, 0, keyCode));
    }

    // The texts shown by a native view and everything in it.
    static std::vector<std::string> texts(const platform::DisplayObject& view) {
        std::vector<std::string> result;
        // A view's own text comes before its children's, depth first and in child order.
        if (auto* field = dynamic_cast<const platform::TextField*>(&view)) result.push_back(field->text());
        if (auto* container = dynamic_cast<const platform::DisplayObjectContainer*>(&view))
            for (int i = 0; i < container->numChildren(); ++i)
                for (std::string& text : texts(*container->getChildAt(i)))
                    result.push_back(std::move(text));
        return result;
    }

    std::filesystem::path folder;
    platform::LogCapture log;
    platform::Ref<platform::Stage> stage;
    std::vector<std::string> heard;
};
