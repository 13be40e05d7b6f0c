#pragma once

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/Analytics.h"
#include "game/Shell.h"
#include "platform/Number.h"
#include "platform/RateBox.h"

namespace testing_support {

// A shell for tests of the game: it records every service call, in order, as one line ("sendScores
// 12", "design new best 35 ''"), and offers the optional services only when a test switches them
// on.
class RecordingShell : public zolvane::Shell, public zolvane::Analytics {
public:
    int width = 320;
    int height = 480;
    int fullWidth = 320;
    int fullHeight = 480;
    unsigned platformCode = 4;
    engine::Engine* engineObject = nullptr;
    // The optional services, absent until set.
    platform::Ref<platform::RateBox> rateBoxService;
    bool analyticsPresent = false;
    bool iadPresent = false;
    bool admobPresent = false;
    // The URL schemes `hasApp` finds an installed application for.
    std::set<std::string> installedApps;

    std::vector<std::string> calls;

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    int fscreenWidth() const override { return fullWidth; }
    int fscreenHeight() const override { return fullHeight; }
    unsigned os() const override { return platformCode; }
    engine::Engine* engine() const override { return engineObject; }
    zolvane::Analytics* analytics() const override {
        return analyticsPresent ? const_cast<RecordingShell*>(this) : nullptr;
    }
    platform::RateBox* ratebox() const override { return rateBoxService.get(); }
    // The ad clients are only tested for presence: any address stands for one.
    platform::IAd* iad() const override { return iadPresent ? presence<platform::IAd>() : nullptr; }
    platform::AdMob* admob() const override { return admobPresent ? presence<platform::AdMob>() : nullptr; }

    void showBanner() override { calls.push_back("showBanner"); }
    void hideBanner() override { calls.push_back("hideBanner"); }
    void showAdmobBig() override { calls.push_back("showAdmobBig"); }
    void sendScores(unsigned val) override { calls.push_back("sendScores " + std::to_string(val)); }
    void sendAchievement(const std::string& id) override { calls.push_back("sendAchievement " + id); }
    void showLeaderboard() override { calls.push_back("showLeaderboard"); }
    void showAchievements() override { calls.push_back("showAchievements"); }
    void saveScreenshot(const std::string& platform) override {
        calls.push_back("saveScreenshot " + platform);
    }
    bool hasApp(const std::string& name) override {
        calls.push_back("hasApp " + name);
        return installedApps.count(name) != 0;
    }

    void newDesignEvent(const std::string& eventId, double value, const std::string& area, double x, double y,
                        double z) override {
        std::string line = "design " + eventId + " " + platform::numberToString(value) + " '" + area + "'";
        for (double coordinate : {x, y, z})
            if (!std::isnan(coordinate)) line += " " + platform::numberToString(coordinate);
        calls.push_back(line);
    }

    // The calls whose text starts with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0) result.push_back(call);
        return result;
    }

private:
    template <class T> static T* presence() {
        static char token;
        return reinterpret_cast<T*>(&token);
    }
};

} // namespace testing_support
