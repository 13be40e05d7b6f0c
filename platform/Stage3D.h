#pragma once

#include "platform/Context3D.h"
#include "platform/EventDispatcher.h"

#include <functional>
#include <string>

namespace platform {

// A GPU layer of the native stage. `requestContext3D` answers later, through the main loop:
// "context3DCreate" once `context3D` is ready, or an "error" ErrorEvent (3702 when no GPU
// context can be had). After a lost device a new context follows with a new "context3DCreate".
class Stage3D : public EventDispatcher {
public:
    static constexpr int kContextUnavailable = 3702;

    Stage3D() = default;
    ~Stage3D() override;

    // Position of the back buffer on the native stage, in pixels.
    double x() const noexcept { return mX; }
    double y() const noexcept { return mY; }
    void setX(double value) noexcept { mX = value; }
    void setY(double value) noexcept { mY = value; }
    bool visible() const noexcept { return mVisible; }
    void setVisible(bool value) noexcept { mVisible = value; }

    // The context, or null before the first one. A lost context stays here (its driverInfo
    // reading "Disposed") until its replacement is announced.
    Context3D* context3D() const noexcept { return mContext.get(); }

    // renderMode "auto" or "software"; profile one of "baselineConstrained", "baseline",
    // "baselineExtended", "standardConstrained", "standard", "standardExtended", "enhanced".
    // An unknown value raises ArgumentError at once. A context asked for while one exists
    // replaces it (the old one is disposed).
    void requestContext3D(const std::string& renderMode = "auto", const std::string& profile = "baseline");

    // Tests: loses the device. The context's resources die at once, its driverInfo reads
    // "Disposed", and a new context is announced with "context3DCreate" from the main loop.
    void simulateDeviceLoss();

    // Tests: decides each request: return 0 to grant it, or an error id to refuse it with an
    // "error" event; throwing makes requestContext3D throw. Null restores the default.
    using RequestHook = std::function<int(const std::string& renderMode, const std::string& profile)>;
    static void setRequestHook(RequestHook hook);

private:
    void createContext(const std::string& profile);

    double mX = 0;
    double mY = 0;
    bool mVisible = true;
    Ref<Context3D> mContext;
    // Bumped by every request, so that an answer overtaken by a newer request is dropped.
    uint32_t mRequestSerial = 0;
};

} // namespace platform
