/*
 * Runs one rendering layer and its scene. The constructor registers the instance among all
 * engines, makes it current and either shares a context already on the layer, initializing from a
 * 1 ms timeout, or starts a ContextRequest that tries GPU profiles in turn. Once a context
 * arrives, initialize configures it, dispatches "context3DCreate" (where textures restore) and
 * creates the root only the first time. Each native frame advances time and renders, or only
 * re-presents the native overlay, according to the started and rendering flags, while native input
 * becomes touches and keyboard events for the stage. Program registries live in a map keyed by
 * layer address, shared by engines on one layer; dispose and abandon remove every listener and
 * timer that points at the instance.
 */
#include "render/Engine.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/Capabilities.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/KeyboardEvent.h"
#include "platform/Log.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Multitouch.h"
#include "platform/Number.h"
#include "platform/Program3D.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/Stage3D.h"
#include "platform/TextField.h"
#include "platform/Time.h"
#include "platform/TouchEvent.h"
#include "render/RenderSupport.h"
#include "render/StatsDisplay.h"
#include "scene/Internal.h"
#include "scene/Juggler.h"
#include "scene/KeyboardEvent.h"
#include "scene/MissingContextError.h"
#include "scene/ResizeEvent.h"
#include "scene/Stage.h"
#include "scene/SystemUtil.h"
#include "scene/TouchProcessor.h"

namespace engine {

using platform::Context3D;
using platform::EventListener;

// Cleared by abandon and the destructor when it is the instance going away.
Engine* Engine::sCurrent = nullptr;
// Settable only while no engine is current.
bool Engine::sHandleLostContext = false;
// When false, frames only advance time, and only while started; nothing is rendered or presented.
bool Engine::sDrawsFrames = true;
// Every engine constructed and not yet abandoned; the destructor checks membership to decide
// whether dispose still has to run.
std::vector<Engine*> Engine::sAll;

namespace {

// Per-Stage3D data. Keys are only compared, never followed: an entry is replaced by the next
// engine made on a layer at the same address.
std::unordered_map<const platform::Stage3D*, Engine::ContextData>& contextDataMap() {
    // Made on first use, so it exists before any engine touches it.
    static std::unordered_map<const platform::Stage3D*, Engine::ContextData> map;
    return map;
}

// The platform timer divided by 1000: every frame timestamp is in seconds.
double timerSeconds() {
    return platform::getTimer() / 1000.0;
}

} // namespace

// The state of one context request, shared by its callbacks: the profiles still to try and the
// one being tried.
struct Engine::ContextRequest {
    Engine* engine = nullptr;
    Ref<platform::Stage3D> stage3D;
    std::string renderMode;
    std::deque<std::string> profiles;
    // The caller's list, emptied as its profiles are tried.
    platform::Value::List callerList;
    std::string currentProfile;
    EventListener createdListener;
    EventListener errorListener;
    // 0 while no retry is waiting.
    uint32_t retryTimer = 0;

    bool profilesRemain() const { return !profiles.empty(); }

    // Callers keep at least one profile in the list. A request that throws is retried on a timer
    // while profiles remain; the last one's error goes to the caller. The caller's list loses its
    // first entry each time, so it shows what is still to try.
    void requestNextProfile() {
        retryTimer = 0;
        currentProfile = profiles.front();
        profiles.pop_front();
        if (callerList && !callerList->empty()) callerList->erase(callerList->begin());
        try {
            stage3D->requestContext3D(renderMode, currentProfile);
        } catch (const platform::Error&) {
            if (!profilesRemain()) throw;
            scheduleRetry();
        }
    }

    void scheduleRetry() {
        // Weak, so a timer that fires after abandon reset the request does nothing.
        std::weak_ptr<ContextRequest> self = engine->mRequest;
        retryTimer = platform::setTimeout(
            [self] {
                if (auto request = self.lock()) request->requestNextProfile();
            },
            1);
    }

    // With "auto" render mode, a software driver counts as a failure while profiles remain, so the
    // next profile is tried; the last profile is accepted even in software.
    void onCreated(platform::Event& event) {
        Context3D* context = stage3D->context3D();
        if (renderMode == "auto" && profilesRemain() && context &&
            context->driverInfo().find("Software") != std::string::npos) {
            onError(event);
            return;
        }
        engine->mProfile = currentProfile;
        onFinished();
    }

    // The request's listeners are added at 100 and the engine's own at 10, so stopping the event
    // here keeps the engine from showing a fatal error, or from initializing with a software
    // context, while a retry waits. The last failure passes on.
    void onError(platform::Event& event) {
        if (profilesRemain()) {
            event.stopImmediatePropagation();
            scheduleRetry();
        } else {
            onFinished();
        }
    }

    // The same keyed listener objects that were added, so the removals match.
    void onFinished() {
        stage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE, createdListener);
        stage3D->removeEventListener(platform::ErrorEvent::ERROR, errorListener);
    }

    // Also stops a retry already scheduled, so nothing runs against the request after it is
    // dropped.
    void cancel() {
        if (retryTimer) platform::clearTimeout(retryTimer);
        retryTimer = 0;
        onFinished();
    }
};

// A missing view port becomes the whole native stage; a missing layer becomes the stage's first
// one.
Engine::Engine(RootClass rootClass, Ref<platform::Stage> stage, std::optional<platform::Rectangle> viewPort,
               Ref<platform::Stage3D> stage3D, std::string renderMode, platform::Value profile) {
    if (!stage) throw platform::ArgumentError("Stage must not be null");
    if (!rootClass) throw platform::ArgumentError("Root class must not be null");
    if (!viewPort) viewPort = platform::Rectangle(0, 0, stage->stageWidth(), stage->stageHeight());
    if (!stage3D) stage3D = stage->stage3Ds().front();

    SystemUtil::initialize();
    sAll.push_back(this);
    makeCurrent();
    // Registration and currency come before setUp; on any failure abandon undoes them before the
    // exception leaves.
    try {
        setUp(std::move(rootClass), std::move(stage), *viewPort, std::move(stage3D), renderMode, profile);
    } catch (...) {
        // A constructor that fails leaves nothing behind that points at the lost instance.
        abandon();
        throw;
    }
}

// Serves both a failed constructor and dispose, so each step allows for fields setUp never
// reached. The request is cancelled before it is released, which removes its listeners from the
// layer.
void Engine::abandon() {
    removeNativeListeners();
    if (mRequest) mRequest->cancel();
    mRequest.reset();
    if (mSharedInitTimer) platform::clearTimeout(mSharedInitTimer);
    mSharedInitTimer = 0;
    if (mStage) mStage->dispose();
    // A hidden display is no longer in the stage's tree.
    if (mStatsDisplay) mStatsDisplay->dispose();
    mPendingStats.reset();
    if (mSupport) mSupport->dispose();
    if (mTouchProcessor) mTouchProcessor->dispose();
    if (sCurrent == this) sCurrent = nullptr;
    std::erase(sAll, this);
}

void Engine::setUp(RootClass rootClass, Ref<platform::Stage> stage, const platform::Rectangle& viewPort,
                   Ref<platform::Stage3D> stage3D, const std::string& renderMode,
                   const platform::Value& profile) {
    mRootClass = std::move(rootClass);
    mViewPort = viewPort;
    mStage3D = stage3D;
    mStage = platform::make<Stage>(platform::toInt32(mViewPort.width), platform::toInt32(mViewPort.height),
                                   stage->color());
    mNativeOverlay = platform::make<platform::Sprite>();
    mNativeStage = stage;
    mNativeStage->addChild(mNativeOverlay);
    mTouchProcessor = platform::make<TouchProcessor>(mStage);
    mJuggler = platform::make<Juggler>();
    mLastFrameTimestamp = timerSeconds();
    mSupport = platform::make<RenderSupport>();

    // Anything an earlier engine left for this layer is dropped and a fresh program registry
    // starts.
    ContextData& data = contextDataMap()[mStage3D.get()];
    data.clear();
    data[PROGRAM_DATA_NAME] = platform::make<ProgramRegistry>();

    mNativeStage->setScaleMode("noScale");
    mNativeStage->setAlign("TL");

    for (const std::string& type : touchEventTypes())
        mNativeStage->addEventListener(type, EventListener::bind<&Engine::onTouch>(this), 0, true);
    mNativeStage->addEventListener(platform::Event::ENTER_FRAME,
                                   EventListener::bind<&Engine::onEnterFrame>(this), 0, true);
    mNativeStage->addEventListener(platform::KeyboardEvent::KEY_DOWN,
                                   EventListener::bind<&Engine::onKey>(this), 0, true);
    mNativeStage->addEventListener(platform::KeyboardEvent::KEY_UP, EventListener::bind<&Engine::onKey>(this),
                                   0, true);
    mNativeStage->addEventListener(platform::Event::RESIZE, EventListener::bind<&Engine::onResize>(this), 0,
                                   true);
    mNativeStage->addEventListener(platform::Event::MOUSE_LEAVE,
                                   EventListener::bind<&Engine::onMouseLeave>(this), 0, true);
    // Priority 10 places these after the request's listeners, which use 100.
    mStage3D->addEventListener(platform::Event::CONTEXT3D_CREATE,
                               EventListener::bind<&Engine::onContextCreated>(this), 10, true);
    mStage3D->addEventListener(platform::ErrorEvent::ERROR,
                               EventListener::bind<&Engine::onStage3DError>(this), 10, true);

    // A context already on the layer and not disposed is shared; its profile wins when it reports
    // one, else the supplied one, which must then be a single concrete name.
    Context3D* shared = mStage3D->context3D();
    if (shared && shared->driverInfo() != "Disposed") {
        if (profile.isList() || profile.toString() == "auto") {
            throw platform::ArgumentError(
                "When sharing the context3D, the actual profile has to be supplied");
        }
        mProfile = shared->profile().empty() ? profile.toString() : shared->profile();
        mShareContext = true;
        Engine* self = this;
        // Initialization runs after the constructor has returned; abandon clears the timer, so it
        // never fires for a lost instance.
        mSharedInitTimer = platform::setTimeout(
            [self] {
                self->mSharedInitTimer = 0;
                self->initialize();
            },
            1);
    } else {
        mShareContext = false;
        requestContext3D(renderMode, profile);
    }
}

// Registers nothing and is not among all engines, so the destructor skips dispose for it.
Engine::Engine(Ref<Stage> stage, Internal) : mStage(std::move(stage)) {}

Engine::~Engine() {
    // After dispose, abandon has removed the instance from the list, so dispose runs at most once
    // through here.
    if (std::find(sAll.begin(), sAll.end(), this) != sAll.end()) dispose();
    if (sCurrent == this) sCurrent = nullptr;
    std::erase(sAll, this);
}

void Engine::requestContext3D(const std::string& renderMode, const platform::Value& profile) {
    auto request = std::make_shared<ContextRequest>();
    request->engine = this;
    request->stage3D = mStage3D;
    request->renderMode = renderMode;
    // "auto" expands to four profiles, most capable first; a list is copied as strings and keeps a
    // link to the caller's list.
    if (profile.isText()) {
        if (profile.text() == "auto")
            request->profiles = {"standard", "baselineExtended", "baseline", "baselineConstrained"};
        else
            request->profiles = {profile.text()};
    } else if (profile.isList() && profile.list()) {
        request->callerList = profile.list();
        for (const platform::Value& entry : *request->callerList)
            request->profiles.push_back(entry.toString());
    } else {
        throw platform::ArgumentError("Profile must be of type 'String' or 'Array'");
    }
    // An empty list is refused like a wrong type, since requestNextProfile needs a profile to
    // take.
    if (request->profiles.empty())
        throw platform::ArgumentError("Profile must be of type 'String' or 'Array'");
    mRequest = request;

    ContextRequest* raw = request.get();
    // The two distinct keys let each listener be found again when it is removed.
    request->createdListener =
        EventListener::keyed(raw, [raw](platform::Event& event) { raw->onCreated(event); });
    request->errorListener =
        EventListener::keyed(raw + 1, [raw](platform::Event& event) { raw->onError(event); });
    mStage3D->addEventListener(platform::Event::CONTEXT3D_CREATE, request->createdListener, 100);
    mStage3D->addEventListener(platform::ErrorEvent::ERROR, request->errorListener, 100);
    try {
        // The first profile is tried at once; when it throws with none left, the listeners are
        // removed and the error reaches the constructor, which abandons.
        request->requestNextProfile();
    } catch (...) {
        request->cancel();
        throw;
    }
}

// A shared context belongs to whoever made it and is left alone.
void Engine::dispose() {
    stop(true);
    abandon();
    if (mContext && !mShareContext) mContext->dispose(false);
}

// Returns early when setUp never reached the native stage; the layer is set before it, so it is
// valid past this check.
void Engine::removeNativeListeners() {
    if (!mNativeStage) return;
    mNativeStage->removeEventListener(platform::Event::ENTER_FRAME,
                                      EventListener::bind<&Engine::onEnterFrame>(this));
    mNativeStage->removeEventListener(platform::KeyboardEvent::KEY_DOWN,
                                      EventListener::bind<&Engine::onKey>(this));
    mNativeStage->removeEventListener(platform::KeyboardEvent::KEY_UP,
                                      EventListener::bind<&Engine::onKey>(this));
    mNativeStage->removeEventListener(platform::Event::RESIZE, EventListener::bind<&Engine::onResize>(this));
    mNativeStage->removeEventListener(platform::Event::MOUSE_LEAVE,
                                      EventListener::bind<&Engine::onMouseLeave>(this));
    if (mNativeOverlay && mNativeOverlay->parent()) mNativeStage->removeChild(mNativeOverlay.get());
    mStage3D->removeEventListener(platform::Event::CONTEXT3D_CREATE,
                                  EventListener::bind<&Engine::onContextCreated>(this));
    mStage3D->removeEventListener(platform::ErrorEvent::ERROR,
                                  EventListener::bind<&Engine::onStage3DError>(this));
    // Every type that may have been listened to, whatever the input mode is now.
    for (const char* type : {platform::TouchEvent::TOUCH_BEGIN, platform::TouchEvent::TOUCH_MOVE,
                             platform::TouchEvent::TOUCH_END, platform::MouseEvent::MOUSE_DOWN,
                             platform::MouseEvent::MOUSE_MOVE, platform::MouseEvent::MOUSE_UP})
        mNativeStage->removeEventListener(type, EventListener::bind<&Engine::onTouch>(this));
}

// Multitouch simulation is applied here because its setter forwards only once a context exists.
// The timestamp is reset so the first frame does not count the setup time.
void Engine::initialize() {
    makeCurrent();
    initializeGraphicsAPI();
    initializeRoot();
    mTouchProcessor->setSimulateMultitouch(mSimulateMultitouch);
    mLastFrameTimestamp = timerSeconds();
}

void Engine::initializeGraphicsAPI() {
    mContext = mStage3D->context3D();
    mContext->setEnableErrorChecking(mEnableErrorChecking);
    // Programs from a lost context are useless, so the registry starts empty with each context.
    contextData()[PROGRAM_DATA_NAME] = platform::make<ProgramRegistry>();
    platform::trace("[Engine] Initialization complete.");
    platform::trace("[Engine] Display Driver: " + mContext->driverInfo());
    updateViewPort(true);
    // Textures restore themselves on the engine's own "context3DCreate"; once every listener
    // of it has run, they are all back.
    const bool restoring = std::exchange(mHadContext, true);
    dispatchEventWith("context3DCreate", false, platform::Value(mContext));
    if (restoring && handleLostContext()) dispatchEventWith(Event::TEXTURES_RESTORED);
}

void Engine::initializeRoot() {
    // A later context keeps the existing root.
    if (mRoot) return;
    Ref<DisplayObject> root = mRootClass.create();
    if (!root) throw platform::Error("Invalid root class: " + mRootClass.name);
    mRoot = root;
    mStage->addChildAt(mRoot, 0);
    dispatchEventWith("rootCreated", false, platform::Value(mRoot));
}

void Engine::onContextCreated(platform::Event& event) {
    // A second context while lost contexts are not handled is fatal, and no later listener sees
    // the event.
    if (!sHandleLostContext && mContext) {
        event.stopImmediatePropagation();
        stopWithFatalError("The application lost the device context!");
        platform::trace("[Engine] Enable 'Engine.handleLostContext' to avoid this error.");
    } else {
        initialize();
    }
}

void Engine::onStage3DError(platform::Event& event) {
    auto* error = dynamic_cast<platform::ErrorEvent*>(&event);
    // An unavailable context names the setting to check: "renderMode" on desktop players, "wmode"
    // elsewhere.
    if (error && error->errorID() == platform::Stage3D::kContextUnavailable) {
        std::string mode = platform::Capabilities::playerType() == "Desktop" ? "renderMode" : "wmode";
        stopWithFatalError("Context3D not available! Possible reasons: wrong " + mode +
                           " or missing device support.");
    } else {
        stopWithFatalError("Stage3D error: " + (error ? error->text() : std::string()));
    }
}

// Builds a message box 75% of the stage wide, centred on an 80% black background, in the native
// overlay. The overlay is first positioned over the view port; stopping with rendering suspended
// makes each frame re-present that overlay once instead of drawing.
void Engine::stopWithFatalError(const std::string& message) {
    double width = mStage->stageWidth();
    double height = mStage->stageHeight();
    auto background = platform::make<platform::Shape>();
    background->graphics().beginFill(0, 0.8);
    background->graphics().drawRect(0, 0, width, height);
    background->graphics().endFill();

    auto textField = platform::make<platform::TextField>();
    platform::TextFormat format("Verdana", 14, 0xFFFFFF);
    format.align = "center";
    textField->setDefaultTextFormat(format);
    textField->setWordWrap(true);
    textField->setWidth(width * 0.75);
    textField->setAutoSize("center");
    textField->setText(message);
    textField->setX((width - textField->width()) * 0.5);
    textField->setY((height - textField->height()) * 0.5);
    textField->setBackground(true);
    textField->setBackgroundColor(0x550000);

    updateNativeOverlay();
    mNativeOverlay->addChild(background);
    mNativeOverlay->addChild(textField);
    stop(true);
    platform::trace("[Engine] " + message);
    dispatchEventWith("fatalError", false, platform::Value(message));
}

void Engine::start() {
    mStarted = mRendering = true;
    // Reset so the first frame after a pause does not count the pause.
    mLastFrameTimestamp = timerSeconds();
}

void Engine::stop(bool suspendRendering) {
    mStarted = false;
    // Without suspension the still picture keeps being rendered every frame.
    mRendering = !suspendRendering;
}

bool Engine::contextValid() const {
    // A context reporting "Disposed" has been lost and cannot draw.
    return mContext && mContext->driverInfo() != "Disposed";
}

Engine::ContextData& Engine::contextData() const {
    return contextDataMap()[mStage3D.get()];
}

std::unordered_map<std::string, Ref<platform::Program3D>>& Engine::programs() const {
    // A missing or foreign entry is replaced by a new registry, so callers always get a usable
    // map.
    platform::Value& entry = contextData()[PROGRAM_DATA_NAME];
    Ref<ProgramRegistry> registry = entry.objectAs<ProgramRegistry>();
    if (!registry) {
        registry = platform::make<ProgramRegistry>();
        entry = registry;
    }
    return registry->programs;
}

int Engine::backBufferWidth() const {
    return platform::toInt32(mClippedViewPort.width);
}
int Engine::backBufferHeight() const {
    return platform::toInt32(mClippedViewPort.height);
}
int Engine::backBufferPixelsPerPoint() const {
    return platform::toInt32(mNativeStageContentScaleFactor);
}

double Engine::contentScaleFactor() const {
    // Example: a view port 960 wide, a stage 480 wide and a native factor of 2 give 960 × 2 / 480
    // = 4.
    return mViewPort.width * mNativeStageContentScaleFactor / mStage->stageWidth();
}

void Engine::setSimulateMultitouch(bool value) {
    mSimulateMultitouch = value;
    // Before a context, initialize applies the stored value.
    if (mContext) mTouchProcessor->setSimulateMultitouch(value);
}

void Engine::setEnableErrorChecking(bool value) {
    mEnableErrorChecking = value;
    if (mContext) mContext->setEnableErrorChecking(value);
}

void Engine::setAntiAliasing(int value) {
    if (value == mAntiAliasing) return;
    mAntiAliasing = value;
    // A changed value reconfigures the back buffer at once when a live context exists; otherwise
    // the next configuration picks it up.
    if (contextValid()) updateViewPort(true);
}

void Engine::setSupportHighResolutions(bool value) {
    if (value == mSupportHighResolutions) return;
    mSupportHighResolutions = value;
    if (contextValid()) updateViewPort(true);
}

void Engine::setTouchProcessor(Ref<TouchProcessor> value) {
    if (value == mTouchProcessor) return;
    // The replaced processor is disposed; assigning the same one again does nothing.
    if (mTouchProcessor) mTouchProcessor->dispose();
    mTouchProcessor = std::move(value);
}

bool Engine::multitouchEnabled() {
    return platform::Multitouch::inputMode() == platform::Multitouch::TOUCH_POINT;
}

void Engine::setMultitouchEnabled(bool value) {
    // Only while no engine is current, since listeners already registered follow the old input
    // mode.
    if (sCurrent) {
        throw platform::IllegalOperationError(
            "'multitouchEnabled' must be set before Engine instance is created");
    }
    platform::Multitouch::setInputMode(value ? platform::Multitouch::TOUCH_POINT
                                             : platform::Multitouch::NONE);
}

void Engine::setHandleLostContext(bool value) {
    if (sCurrent) {
        throw platform::IllegalOperationError(
            "'handleLostContext' must be set before Engine instance is created");
    }
    sHandleLostContext = value;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::onEnterFrame() {
    // Sharing the context or drawing no frames leaves rendering and presenting to others; time
    // still advances while started. Idle engines either keep rendering or only present a changed
    // overlay.
    if (!mShareContext && sDrawsFrames) {
        if (mStarted)
            nextFrame();
        else if (mRendering)
            render();
        else
            presentNativeOverlay();
    } else if (!mShareContext && mStarted) {
        advanceTime(passedFrameTime());
    }
    // Follows view port changes every frame, whatever was drawn.
    updateNativeOverlay();
}

// Nothing presents while idle, yet a native overlay shown meanwhile (the fatal-error message)
// must reach the screen: the last picture is presented once more with each new overlay. Each
// present composites the overlay into the back buffer, so only once per change.
void Engine::presentNativeOverlay() {
    if (!contextValid() || !mNativeStage->overlayBitmap()) return;
    if (mNativeStage->overlayVersion() == mPresentedOverlayVersion) return;
    mPresentedOverlayVersion = mNativeStage->overlayVersion();
    // Skipped while the context reports no back buffer width.
    if (mContext->backBufferWidth() > 0) mContext->present();
}

void Engine::nextFrame() {
    advanceTime(passedFrameTime());
    render();
}

double Engine::passedFrameTime() {
    double now = timerSeconds();
    double passedTime = now - mLastFrameTimestamp;
    mLastFrameTimestamp = now;
    // A stall must not make animations jump.
    return std::min(passedTime, 1.0);
}

void Engine::advanceTime(double passedTime) {
    // Touches are processed before the stage and juggler advance.
    if (!contextValid()) return;
    makeCurrent();
    mTouchProcessor->advanceTime(passedTime);
    mStage->advanceTime(passedTime);
    mJuggler->advanceTime(passedTime);
}

void Engine::render() {
    if (!contextValid()) return;
    makeCurrent();
    updateViewPort();
    mSupport->nextFrame();

    // Native pixels per stage point on each axis.
    double scaleX = mViewPort.width / mStage->stageWidth();
    double scaleY = mViewPort.height / mStage->stageHeight();
    mContext->setDepthTest(false, "always");
    mContext->setCulling("none");
    mSupport->setRenderTarget(nullptr);
    // A view port starting off the native stage shows only its visible part: with x = −100 and
    // scaleX = 2, the projection starts 50 points into the stage.
    mSupport->setProjectionMatrix(mViewPort.x < 0 ? -mViewPort.x / scaleX : 0.0,
                                  mViewPort.y < 0 ? -mViewPort.y / scaleY : 0.0,
                                  mClippedViewPort.width / scaleX, mClippedViewPort.height / scaleY,
                                  mStage->stageWidth(), mStage->stageHeight(), &mStage->cameraPosition());
    // Cleared just before the first draw, which may well cover every pixel (RenderSupport).
    if (!mShareContext) mSupport->clearBeforeDrawing(mStage->color(), 1.0);
    mStage->render(*mSupport, 1.0);
    mSupport->finishQuadBatch();
    if (mStatsDisplay) mStatsDisplay->setDrawCount(mSupport->drawCount());
    if (!mShareContext) {
        mContext->present();
        // Records the overlay just composited, so presentNativeOverlay does not present it again.
        mPresentedOverlayVersion = mNativeStage ? mNativeStage->overlayVersion() : 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The statistics display

bool Engine::showStats() const {
    // A display removed from the stage still exists but counts as hidden.
    return mStatsDisplay && mStatsDisplay->parent();
}

void Engine::setShowStats(bool value) {
    // Hiding before the context arrived withdraws the request to show it then.
    if (!value) mPendingStats.reset();
    // Showing again reattaches the existing display, keeping its placement.
    if (value == showStats()) return;
    if (value) {
        if (mStatsDisplay)
            mStage->addChild(mStatsDisplay);
        else
            showStatsAt("left", "top", 1.0);
    } else {
        mStatsDisplay->removeFromParent(false);
    }
}

void Engine::showStatsAt(const std::string& hAlign, const std::string& vAlign, double scale) {
    // Without a context the placement waits for "rootCreated"; a later call replaces it without a
    // second listener.
    if (!mContext) {
        if (!mPendingStats) addEventListener("rootCreated", Listener::bind<&Engine::onRootCreated>(this));
        mPendingStats = StatsPlacement{hAlign, vAlign, scale};
        return;
    }
    if (!mStatsDisplay) {
        mStatsDisplay = platform::make<StatsDisplay>();
        mStatsDisplay->setTouchable(false);
        mStage->addChild(mStatsDisplay);
    }
    mStatsDisplay->setScaleX(scale);
    mStatsDisplay->setScaleY(scale);
    double freeWidth = mStage->stageWidth() - mStatsDisplay->width();
    double freeHeight = mStage->stageHeight() - mStatsDisplay->height();
    if (hAlign == "left")
        mStatsDisplay->setX(0);
    else if (hAlign == "right")
        mStatsDisplay->setX(freeWidth);
    else
        mStatsDisplay->setX(platform::toInt32(freeWidth * 0.5));
    if (vAlign == "top")
        mStatsDisplay->setY(0);
    else if (vAlign == "bottom")
        mStatsDisplay->setY(freeHeight);
    else
        mStatsDisplay->setY(platform::toInt32(freeHeight * 0.5));
}

void Engine::onRootCreated() {
    // Removed first, so it runs once even when nothing waits any more.
    removeEventListener("rootCreated", Listener::bind<&Engine::onRootCreated>(this));
    if (!mPendingStats) return;
    StatsPlacement placement = std::move(*mPendingStats);
    mPendingStats.reset();
    showStatsAt(placement.hAlign, placement.vAlign, placement.scale);
}

void Engine::updateViewPort(bool forceUpdate) {
    // Runs every frame, so an unchanged view port costs only this comparison unless forced.
    if (!forceUpdate && mViewPort.x == mPreviousViewPort.x && mViewPort.y == mPreviousViewPort.y &&
        mViewPort.width == mPreviousViewPort.width && mViewPort.height == mPreviousViewPort.height)
        return;
    mPreviousViewPort.setTo(mViewPort.x, mViewPort.y, mViewPort.width, mViewPort.height);
    platform::Rectangle nativeBounds(0, 0, mNativeStage->stageWidth(), mNativeStage->stageHeight());
    // Only the part of the view port on the native stage gets back-buffer pixels.
    mClippedViewPort = mViewPort.intersection(nativeBounds);
    // The owner of a shared context configures its back buffer.
    if (mShareContext) return;
    if (mProfile == "baselineConstrained") configureBackBuffer(32, 32, mAntiAliasing, false, false);
    mStage3D->setX(mClippedViewPort.x);
    mStage3D->setY(mClippedViewPort.y);
    configureBackBuffer(platform::toInt32(mClippedViewPort.width), platform::toInt32(mClippedViewPort.height),
                        mAntiAliasing, false, mSupportHighResolutions);
    // The contents scale factor counts only with high resolutions on; otherwise one pixel per
    // point.
    mNativeStageContentScaleFactor = mSupportHighResolutions ? mNativeStage->contentsScaleFactor() : 1.0;
}

void Engine::configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil,
                                 bool wantsBestResolution) {
    // The layer refuses an empty back buffer; a view port off the native stage keeps one pixel.
    mContext->configureBackBuffer(std::max(width, 1), std::max(height, 1), antiAlias, enableDepthAndStencil,
                                  wantsBestResolution);
}

void Engine::updateNativeOverlay() {
    if (!mNativeOverlay) return;
    // Scales the overlay so stage units in it line up with the view port, like the rendered stage.
    mNativeOverlay->setX(mViewPort.x);
    mNativeOverlay->setY(mViewPort.y);
    mNativeOverlay->setScaleX(mViewPort.width / mStage->stageWidth());
    mNativeOverlay->setScaleY(mViewPort.height / mStage->stageHeight());
}

// ---------------------------------------------------------------------------------------------
// Input

std::vector<std::string> Engine::touchEventTypes() {
    // Touch types under multitouch, mouse types without it or when a cursor exists, so a device
    // with both gets all six.
    std::vector<std::string> types;
    if (multitouchEnabled()) {
        types = {platform::TouchEvent::TOUCH_BEGIN, platform::TouchEvent::TOUCH_MOVE,
                 platform::TouchEvent::TOUCH_END};
    }
    if (!multitouchEnabled() || platform::Mouse::supportsCursor()) {
        for (const char* type : {platform::MouseEvent::MOUSE_DOWN, platform::MouseEvent::MOUSE_MOVE,
                                 platform::MouseEvent::MOUSE_UP})
            types.emplace_back(type);
    }
    return types;
}

void Engine::onTouch(platform::Event& event) {
    const std::string& type = event.type();
    // The button state follows the mouse even while paused, so that a release in a pause does
    // not leave the next move looking like a drag.
    if (type == platform::MouseEvent::MOUSE_DOWN) mLeftMouseDown = true;
    if (type == platform::MouseEvent::MOUSE_UP) mLeftMouseDown = false;
    if (!mStarted) return;

    double x = 0;
    double y = 0;
    int touchID = 0;
    double pressure = 1.0;
    double width = 1.0;
    double height = 1.0;
    if (auto* mouse = dynamic_cast<platform::MouseEvent*>(&event)) {
        x = mouse->stageX();
        y = mouse->stageY();
    } else if (auto* touch = dynamic_cast<platform::TouchEvent*>(&event)) {
        // That contact also arrives as mouse events.
        if (platform::Mouse::supportsCursor() && touch->isPrimaryTouchPoint()) return;
        x = touch->stageX();
        y = touch->stageY();
        touchID = touch->touchPointID();
        pressure = touch->pressure();
        width = touch->sizeX();
        height = touch->sizeY();
    }

    std::string phase;
    if (type == platform::TouchEvent::TOUCH_BEGIN || type == platform::MouseEvent::MOUSE_DOWN)
        phase = "began";
    else if (type == platform::TouchEvent::TOUCH_MOVE)
        phase = "moved";
    else if (type == platform::TouchEvent::TOUCH_END || type == platform::MouseEvent::MOUSE_UP)
        phase = "ended";
    else if (type == platform::MouseEvent::MOUSE_MOVE)
        phase = mLeftMouseDown ? "moved" : "hover";

    // Native to stage coordinates: a stage 480 wide in a view port at x 0 and 960 wide maps native
    // x 300 to 150.
    double globalX = mStage->stageWidth() * (x - mViewPort.x) / mViewPort.width;
    double globalY = mStage->stageHeight() * (y - mViewPort.y) / mViewPort.height;
    mTouchProcessor->enqueue(touchID, phase, globalX, globalY, pressure, width, height);
    // After a release the pointer still rests there, so it goes on hovering.
    if (type == platform::MouseEvent::MOUSE_UP) mTouchProcessor->enqueue(touchID, "hover", globalX, globalY);
}

void Engine::dispatchPendingResize() {
    // The listener serves one pending size and is removed before the event goes out.
    removeEventListener("context3DCreate", Listener::bind<&Engine::dispatchPendingResize>(this));
    if (!mPendingResize) return;
    auto [width, height] = *mPendingResize;
    mPendingResize.reset();
    makeCurrent();
    auto resize = platform::make<ResizeEvent>(ResizeEvent::RESIZE, width, height);
    mStage->dispatchEvent(resize.get());
}

void Engine::onMouseLeave() {
    mTouchProcessor->enqueueMouseLeftStage();
}

void Engine::onKey(platform::Event& event) {
    if (!mStarted) return;
    auto* native = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (!native) return;
    auto keyEvent = platform::make<KeyboardEvent>(native->type(), native->charCode(), native->keyCode(),
                                                  native->keyLocation(), native->ctrlKey(), native->altKey(),
                                                  native->shiftKey());
    makeCurrent();
    mStage->broadcastEvent(keyEvent.get());
    // A stage handler that prevents the default passes that on to the native event.
    if (keyEvent->isDefaultPrevented()) native->preventDefault();
}

void Engine::onResize(platform::Event& event) {
    auto* native = dynamic_cast<platform::Stage*>(event.target());
    if (!native) return;
    int width = native->stageWidth();
    int height = native->stageHeight();
    auto dispatchResizeEvent = [this, width, height] {
        makeCurrent();
        auto resize = platform::make<ResizeEvent>(ResizeEvent::RESIZE, width, height);
        mStage->dispatchEvent(resize.get());
    };
    // With a live context the stage hears the new size at once.
    if (contextValid()) {
        dispatchResizeEvent();
    } else {
        // Announced once a context exists; a later resize replaces the size waiting.
        bool waiting = mPendingResize.has_value();
        mPendingResize = std::make_pair(width, height);
        if (waiting) return;
        addEventListener("context3DCreate", Listener::bind<&Engine::dispatchPendingResize>(this));
    }
}

// ---------------------------------------------------------------------------------------------
// Programs

platform::Program3D* Engine::registerProgram(const std::string& name, const platform::ByteArray& vertexShader,
                                             const platform::ByteArray& fragmentShader) {
    // An existing program of that name is disposed first, even when the missing context then stops
    // the new one.
    deleteProgram(name);
    if (!mContext) throw MissingContextError();
    Ref<platform::Program3D> program = mContext->createProgram();
    program->upload(vertexShader, fragmentShader);
    programs()[name] = program;
    return program.get();
}

platform::Program3D* Engine::registerProgramFromSource(const std::string& name,
                                                       const std::string& vertexShader,
                                                       const std::string& fragmentShader) {
    deleteProgram(name);
    // Assembled by the render support, with no context check here.
    Ref<platform::Program3D> program = RenderSupport::assembleAgal(vertexShader, fragmentShader);
    programs()[name] = program;
    return program.get();
}

void Engine::deleteProgram(const std::string& name) {
    auto& registry = programs();
    auto found = registry.find(name);
    // An unknown name is ignored.
    if (found == registry.end()) return;
    found->second->dispose();
    registry.erase(found);
}

platform::Program3D* Engine::getProgram(const std::string& name) const {
    auto& registry = programs();
    auto found = registry.find(name);
    // Null for an unknown name; the lookup may create an empty registry for the layer.
    return found == registry.end() ? nullptr : found->second.get();
}

bool Engine::hasProgram(const std::string& name) const {
    return programs().count(name) != 0;
}

} // namespace engine
