#pragma once

#include <string>

namespace engine {
class Engine;
}
namespace platform {
class AdMob;
class IAd;
class RateBox;
} // namespace platform

namespace zolvane {

class Analytics;

// What the game and its screens reach of the application shell, through `R::main`. The shell
// (`MainIOS`) implements it; tests put a recording stand-in behind it.
//
// An optional service is a pointer that is null while the service is absent: callers test it
// and skip the call.
class Shell {
public:
    virtual ~Shell() = default;

    // The logical stage in points, and the whole screen in device pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual int fscreenWidth() const = 0;
    virtual int fscreenHeight() const = 0;
    // The platform code: 2 iPhone, 3 iPad, 4 Android.
    virtual unsigned os() const = 0;
    virtual engine::Engine* engine() const = 0;

    virtual Analytics* analytics() const = 0;
    // The rating prompt's instance.
    virtual platform::RateBox* ratebox() const = 0;
    virtual platform::IAd* iad() const = 0;
    virtual platform::AdMob* admob() const = 0;

    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void showAdmobBig() = 0;
    virtual void sendScores(unsigned val) = 0;
    virtual void sendAchievement(const std::string& id) = 0;
    virtual void showLeaderboard() = 0;
    virtual void showAchievements() = 0;
    // "Facebook" or "Twitter".
    virtual void saveScreenshot(const std::string& platform) = 0;
    // Whether an installed application answers the URL scheme `name`.
    virtual bool hasApp(const std::string& name) = 0;

protected:
    Shell() = default;
    Shell(const Shell&) = default;
    Shell& operator=(const Shell&) = default;
};

} // namespace zolvane
