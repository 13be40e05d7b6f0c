#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Rectangle.h"
#include "platform/Value.h"
#include "scene/EventDispatcher.h"

namespace platform {
class ByteArray;
class Context3D;
class Event;
class Program3D;
class Sprite;
class Stage;
class Stage3D;
} // namespace platform

namespace engine {

class DisplayObject;
class Juggler;
class RenderSupport;
class Stage;
class StatsDisplay;
class TouchProcessor;
struct Internal;

// The framework's root object: started on a native stage, it obtains the GPU context (trying
// profiles in order), owns the framework's stage, touch processor, default juggler and render
// support, creates the application's root object once a context exists, runs the frame loop
// and survives (or reports) the loss of the device. It announces "context3DCreate" (data: the
// context), "rootCreated" (data: the root) and "fatalError" (data: the message).
//
//     auto engine = make<Engine>(Engine::rootClass<Game>(), nativeStage);
//     engine->start();
class Engine : public EventDispatcher {
public:
    static inline const std::string VERSION = "1.6";
    static inline const std::string PROGRAM_DATA_NAME = "Engine.programs";

    // How the engine makes the application's root object, once, after its constructor has
    // returned: a factory and a name for messages.
    struct RootClass {
        std::string name;
        std::function<Ref<DisplayObject>()> create;
        explicit operator bool() const noexcept { return static_cast<bool>(create); }
    };
    template <class T> static RootClass rootClass(std::string name = "root") {
        return {std::move(name), [] { return Ref<DisplayObject>(platform::make<T>()); }};
    }

    // The programs of one GPU context by name.
    class ProgramRegistry : public platform::Object {
    public:
        std::unordered_map<std::string, Ref<platform::Program3D>> programs;
    };
    // What is kept per Stage3D: text keys to any value.
    using ContextData = std::unordered_map<std::string, platform::Value>;

    // `profile` is a text, or a list of texts that is consumed as the profiles are tried.
    Engine(RootClass rootClass, Ref<platform::Stage> stage,
           std::optional<platform::Rectangle> viewPort = std::nullopt,
           Ref<platform::Stage3D> stage3D = nullptr, std::string renderMode = "auto",
           platform::Value profile = "baselineConstrained");
    // Framework-internal: an engine around a given stage without native stage or context, for
    // tests of the display tree.
    Engine(Ref<Stage> stage, Internal);
    ~Engine() override;

    void dispose();

    // The frame (normally driven by the native "enterFrame").
    void nextFrame();
    void advanceTime(double passedTime);
    void render();

    void makeCurrent() noexcept { sCurrent = this; }
    void start();
    void stop(bool suspendRendering = false);
    bool isStarted() const noexcept { return mStarted; }

    // Programs of the current context, by name.
    platform::Program3D* registerProgram(const std::string& name, const platform::ByteArray& vertexShader,
                                         const platform::ByteArray& fragmentShader);
    platform::Program3D* registerProgramFromSource(const std::string& name, const std::string& vertexShader,
                                                   const std::string& fragmentShader);
    void deleteProgram(const std::string& name);
    platform::Program3D* getProgram(const std::string& name) const;
    bool hasProgram(const std::string& name) const;
    std::unordered_map<std::string, Ref<platform::Program3D>>& programs() const;

    Juggler* juggler() const noexcept { return mJuggler.get(); }
    platform::Context3D* context() const noexcept { return mContext.get(); }
    ContextData& contextData() const;
    int backBufferWidth() const;
    int backBufferHeight() const;
    int backBufferPixelsPerPoint() const;
    double contentScaleFactor() const;
    bool simulateMultitouch() const noexcept { return mSimulateMultitouch; }
    void setSimulateMultitouch(bool value);
    bool enableErrorChecking() const noexcept { return mEnableErrorChecking; }
    void setEnableErrorChecking(bool value);
    int antiAliasing() const noexcept { return mAntiAliasing; }
    void setAntiAliasing(int value);
    bool supportHighResolutions() const noexcept { return mSupportHighResolutions; }
    void setSupportHighResolutions(bool value);
    // The stored rectangle itself: changing it takes effect at the next rendered frame.
    platform::Rectangle& viewPort() noexcept { return mViewPort; }
    void setViewPort(const platform::Rectangle& value) { mViewPort = value; }
    platform::Sprite* nativeOverlay() const noexcept { return mNativeOverlay.get(); }
    // Whether the statistics display is on the stage. Showing it places it at the top left
    // unless it was placed before; hiding keeps it (and its place) for the next time.
    bool showStats() const;
    void setShowStats(bool value);
    // Shows the statistics display at "left", "right" or centred horizontally and at "top",
    // "bottom" or centred vertically, scaled. Before a context exists this waits for
    // "rootCreated"; a display that was hidden is placed without being shown.
    void showStatsAt(const std::string& hAlign = "left", const std::string& vAlign = "top", double scale = 1);
    Stage* stage() const noexcept { return mStage.get(); }
    platform::Stage3D* stage3D() const noexcept { return mStage3D.get(); }
    platform::Stage* nativeStage() const noexcept { return mNativeStage.get(); }
    DisplayObject* root() const noexcept { return mRoot.get(); }
    bool shareContext() const noexcept { return mShareContext; }
    void setShareContext(bool value) noexcept { mShareContext = value; }
    const std::string& profile() const noexcept { return mProfile; }
    TouchProcessor* touchProcessor() const noexcept { return mTouchProcessor.get(); }
    void setTouchProcessor(Ref<TouchProcessor> value);
    RenderSupport* support() const noexcept { return mSupport.get(); }
    bool contextValid() const;
    // The native event types listened to for touches.
    static std::vector<std::string> touchEventTypes();

    // The instance made current last; none while there is none.
    static Engine* current() noexcept { return sCurrent; }
    static const std::vector<Engine*>& all() noexcept { return sAll; }
    static platform::Context3D* currentContext() noexcept { return sCurrent ? sCurrent->context() : nullptr; }
    static Juggler* currentJuggler() noexcept { return sCurrent ? sCurrent->juggler() : nullptr; }
    static double currentContentScaleFactor() { return sCurrent ? sCurrent->contentScaleFactor() : 1.0; }
    static bool multitouchEnabled();
    static void setMultitouchEnabled(bool value);
    static bool handleLostContext() noexcept { return sHandleLostContext; }
    static void setHandleLostContext(bool value);
    // Whether a native frame draws the stage after advancing it (it does unless switched off).
    // Off, frames still pass: touches, the stage's "enterFrame", the jugglers and the main loop's
    // timers run as before, and only drawing and presenting are left out; tests of logic step
    // long spans of play that way.
    static bool drawsFrames() noexcept { return sDrawsFrames; }
    static void setDrawsFrames(bool value) noexcept { sDrawsFrames = value; }

private:
    struct ContextRequest;

    void setUp(RootClass rootClass, Ref<platform::Stage> stage, const platform::Rectangle& viewPort,
               Ref<platform::Stage3D> stage3D, const std::string& renderMode, const platform::Value& profile);
    void abandon();
    void requestContext3D(const std::string& renderMode, const platform::Value& profile);
    void initialize();
    void initializeGraphicsAPI();
    void initializeRoot();
    void updateViewPort(bool forceUpdate = false);
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                             bool wantsBestResolution = false);
    void updateNativeOverlay();
    void presentNativeOverlay();
    // Seconds since the last frame, at most one; the frame's time stamp moves on.
    double passedFrameTime();
    void stopWithFatalError(const std::string& message);

    void onStage3DError(platform::Event& event);
    void onContextCreated(platform::Event& event);
    void onEnterFrame();
    void onKey(platform::Event& event);
    void onResize(platform::Event& event);
    void onMouseLeave();
    void dispatchPendingResize();
    void onTouch(platform::Event& event);
    void removeNativeListeners();
    void onRootCreated();

    Ref<platform::Stage3D> mStage3D;
    Ref<Stage> mStage;
    RootClass mRootClass;
    Ref<DisplayObject> mRoot;
    Ref<Juggler> mJuggler;
    Ref<RenderSupport> mSupport;
    Ref<TouchProcessor> mTouchProcessor;
    int mAntiAliasing = 0;
    bool mSimulateMultitouch = false;
    bool mEnableErrorChecking = false;
    double mLastFrameTimestamp = 0;
    bool mLeftMouseDown = false;
    bool mShareContext = false;
    std::string mProfile;
    // Held, so that a lost context the layer has replaced can still be asked for its state.
    Ref<platform::Context3D> mContext;
    // The native overlay last shown while idle.
    std::uint64_t mPresentedOverlayVersion = 0;
    bool mStarted = false;
    // A context existed before the current one: the current one replaces a lost context.
    bool mHadContext = false;
    bool mRendering = false;
    bool mSupportHighResolutions = false;
    platform::Rectangle mViewPort;
    platform::Rectangle mPreviousViewPort;
    platform::Rectangle mClippedViewPort;
    Ref<platform::Stage> mNativeStage;
    Ref<platform::Sprite> mNativeOverlay;
    double mNativeStageContentScaleFactor = 1.0;
    std::shared_ptr<ContextRequest> mRequest;
    uint32_t mSharedInitTimer = 0;
    // A resize that waits for a context, with the size read when it arrived.
    std::optional<std::pair<int, int>> mPendingResize;
    // Made on the first request, kept while hidden.
    Ref<StatsDisplay> mStatsDisplay;
    // A placement asked for before there was a context; the latest request wins.
    struct StatsPlacement {
        std::string hAlign;
        std::string vAlign;
        double scale;
    };
    std::optional<StatsPlacement> mPendingStats;

    static Engine* sCurrent;
    static bool sHandleLostContext;
    static bool sDrawsFrames;
    static std::vector<Engine*> sAll;
};

} // namespace engine
