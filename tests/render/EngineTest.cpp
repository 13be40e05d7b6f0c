/*
 * Tests how the engine starts up, picks a context profile, reacts to device loss and fatal errors,
 * routes mouse, touch and keyboard input, runs its frame loop and keeps shader programs. Most
 * tests use EngineFixture's native stage and its makeEngine, frame, context and log helpers, and
 * drive time through the platform main loop: runPending runs queued work, and advance moves the
 * clock on in milliseconds. EventLog and QueueRecorder turn engine events and queued touches into
 * strings, so whole sequences can be compared in one expectation. Engines made directly with
 * make<Engine> are also pushed into the fixture's engines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Error.h"
#include "platform/ErrorEvent.h"
#include "platform/EventListener.h"
#include "platform/KeyboardEvent.h"
#include "platform/MouseEvent.h"
#include "platform/Program3D.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TouchEvent.h"
#include "render/QuadBatch.h"
#include "render/RenderSupport.h"
#include "render/ShaderAssembler.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Juggler.h"
#include "scene/KeyboardEvent.h"
#include "scene/Quad.h"
#include "scene/ResizeEvent.h"
#include "scene/Stage.h"
#include "scene/Touch.h"
#include "scene/TouchEvent.h"
#include "scene/TouchProcessor.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Engine;
using platform::make;
using platform::Ref;
using testing_support::EngineFixture;

// Engine events as "type" lines, in order.
struct EventLog {
    // One line per event in arrival order; when the event's data is text it is appended after a
    // space, as in "fatalError <message>".
    std::vector<std::string> lines;
    // Only these four event types are logged, and only from the moment listen is called, so tests
    // call it right after construction and before running pending work.
    void listen(Engine& e) {
        for (const char* type : {"context3DCreate", "texturesRestored", "rootCreated", "fatalError"}) {
            e.addEventListener(type, engine::Listener(this, [this](engine::Event* event) {
                                   std::string line = event->type();
                                   if (event->data().isText()) line += " " + event->data().text();
                                   lines.push_back(line);
                               }));
        }
    }
};

// Keeps what the engine queues instead of turning it into touch events.
class QueueRecorder : public engine::TouchProcessor {
public:
    using TouchProcessor::TouchProcessor;
    // One "id phase x,y" string per enqueue call; pressure and size are dropped, so tests compare
    // only the touch id, phase and position.
    std::vector<std::string> queued;
    void enqueue(std::int32_t touchID, const std::string& phase, double globalX, double globalY,
                 double pressure, double width, double height) override {
        (void)pressure;
        (void)width;
        (void)height;
        // Coordinates are formatted with Context3D::argumentText, which the expectations show as
        // plain integers such as "10,20".
        queued.push_back(std::to_string(touchID) + " " + phase + " " +
                         platform::Context3D::argumentText(globalX) + "," +
                         platform::Context3D::argumentText(globalY));
    }
};

// The stage is checked first: with both missing, the message names the stage. After each refusal
// no engine is listed or current and the native stage has no enterFrame listener, so a refused
// constructor leaves nothing behind.
TEST(EngineConstruction, RefusesAMissingStageBeforeAMissingRootClass) {
    struct Case {
        bool stage;
        bool root;
        const char* message;
    };
    for (Case c : {Case{false, false, "Stage must not be null"}, Case{false, true, "Stage must not be null"},
                   Case{true, false, "Root class must not be null"}}) {
        Ref<platform::Stage> nativeStage = c.stage ? make<platform::Stage>(100, 100) : nullptr;
        // An empty RootClass is how a missing root class is passed.
        Engine::RootClass rootClass = c.root ? Engine::rootClass<engine::Sprite>() : Engine::RootClass{};
        try {
            make<Engine>(rootClass, nativeStage);
            FAIL() << "no error";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_TRUE(Engine::all().empty());
        EXPECT_EQ(Engine::current(), nullptr);
        if (nativeStage) {
            EXPECT_FALSE(nativeStage->hasEventListener("enterFrame"));
        }
    }
}

TEST_F(EngineFixture, RootIsCreatedOnceAfterTheContextAndAfterTheConstructorReturned) {
    int made = 0;
    // The factory counts its calls, showing the root is built exactly once and not during
    // make<Engine>.
    Engine::RootClass rootClass{"Counted", [&made] {
                                    ++made;
                                    return Ref<engine::DisplayObject>(make<engine::Sprite>());
                                }};
    auto e = make<Engine>(rootClass, nativeStage);
    engines.push_back(e);
    EventLog events;
    events.listen(*e);
    // Right after construction the context is still null, yet the new engine is already the
    // current one.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(e->context(), nullptr);
    EXPECT_EQ(Engine::current(), e.get());

    // Running queued work creates the context and then the root, in that order, as the event log
    // shows.
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"context3DCreate", "rootCreated"}));
    ASSERT_NE(e->root(), nullptr);
    EXPECT_EQ(e->stage()->getChildAt(0), e->root());
    EXPECT_TRUE(e->contextValid());
    EXPECT_EQ(e->profile(), "baselineConstrained");
    // A back buffer 320 wide with a scale factor of 1 means one back-buffer pixel per stage point
    // at the fixture's default profile.
    EXPECT_EQ(e->backBufferWidth(), 320);
    EXPECT_EQ(e->contentScaleFactor(), 1.0);
    EXPECT_EQ(Engine::currentContext(), e->context());
    // The engine sets the native stage to noScale and top-left alignment.
    EXPECT_EQ(nativeStage->scaleMode(), "noScale");
    EXPECT_EQ(nativeStage->align(), "TL");
    EXPECT_EQ(log.lines().at(0), "[Engine] Initialization complete.");
    // rfind with position 0 returns 0 only for a prefix, so this checks that the second log line
    // starts with the driver text.
    EXPECT_EQ(log.lines().at(1).rfind("[Engine] Display Driver: OpenGL ES", 0), 0u);
}

// A factory that returns null is logged under the root class's name as invalid, and no root is
// set.
TEST_F(EngineFixture, FactoryReturningNothingIsAnInvalidRootClass) {
    auto e =
        make<Engine>(Engine::RootClass{"Nothing", [] { return Ref<engine::DisplayObject>(); }}, nativeStage);
    engines.push_back(e);
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(e->root(), nullptr);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("Invalid root class: Nothing") != std::string::npos;
    }));
}

TEST_F(EngineFixture, AutoProfileRefusesASoftwareDriverWhileOthersRemain) {
    std::vector<std::string> tried;
    // The hook records each profile asked for and returns 0, which lets the request go through
    // (unlike kContextUnavailable below).
    platform::Stage3D::setRequestHook([&tried](const std::string&, const std::string& profile) {
        tried.push_back(profile);
        return 0;
    });
    // Four 1 ms steps leave room for up to four profile requests.
    Engine& e = makeEngine("auto");
    // Each refusal retries after 1 ms.
    for (int i = 0; i < 4; ++i)
        platform::MainLoop::instance().advance(1);
    // The result depends on the host's driver: under "auto" a software driver is refused for each
    // profile until the last, baselineConstrained, is kept because none remains; any other driver
    // keeps standard at once.
    bool software = e.context()->driverInfo().find("Software") != std::string::npos;
    if (software) {
        EXPECT_EQ(tried, (std::vector<std::string>{"standard", "baselineExtended", "baseline",
                                                   "baselineConstrained"}));
        EXPECT_EQ(e.profile(), "baselineConstrained");
    } else {
        EXPECT_EQ(tried, (std::vector<std::string>{"standard"}));
        EXPECT_EQ(e.profile(), "standard");
    }
}

TEST_F(EngineFixture, ProfileListIsConsumedAndRefusalsMoveOn) {
    std::vector<std::string> tried;
    platform::Stage3D::setRequestHook([&tried](const std::string&, const std::string& profile) {
        tried.push_back(profile);
        // Only baseline is granted; standard fails with kContextUnavailable, and the engine moves
        // on to the next list entry.
        return profile == "baseline" ? 0 : platform::Stage3D::kContextUnavailable;
    });
    // A shared list, so the test can see afterwards that the engine removed entries as it tried
    // them.
    auto list = std::make_shared<platform::ValueList>(platform::ValueList{"standard", "baseline"});
    EventLog events;
    // A render mode other than "auto" accepts any driver.
    Engine& e = makeEngine(platform::Value(list), "software");
    events.listen(e);
    // Two 1 ms steps cover the two requests, standard and then baseline.
    platform::MainLoop::instance().advance(1);
    platform::MainLoop::instance().advance(1);
    EXPECT_EQ(tried, (std::vector<std::string>{"standard", "baseline"}));
    // The list was consumed while profiles were tried, so the caller's list ends empty.
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(e.profile(), "baseline");
    // The refused standard request raises no fatalError; only the created context and the root are
    // logged.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"context3DCreate", "rootCreated"}));
}

TEST_F(EngineFixture, ProfileOfAnotherKindIsRefused) {
    try {
        // A number is neither text nor a list, so construction throws.
        makeEngine(platform::Value(3.0));
        FAIL() << "no error";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "Profile must be of type 'String' or 'Array'");
    }
    // The half-made instance goes away with its last reference.
    EXPECT_TRUE(Engine::all().empty());
}

TEST_F(EngineFixture, NoContextEndsInTheFatalOverlay) {
    // Every request fails, so no profile can ever succeed.
    platform::Stage3D::setRequestHook(
        [](const std::string&, const std::string&) { return platform::Stage3D::kContextUnavailable; });
    auto e = make<Engine>(Engine::rootClass<engine::Sprite>(), nativeStage);
    engines.push_back(e);
    EventLog events;
    events.listen(*e);
    // start is called before the failure, and the fatal path leaves the engine stopped again.
    e->start();
    platform::MainLoop::instance().runPending();
    const std::string message =
        "Context3D not available! Possible reasons: wrong renderMode or missing device support.";
    // The only logged event is fatalError with the full message; neither context3DCreate nor
    // rootCreated fires.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"fatalError " + message}));
    EXPECT_FALSE(e->isStarted());
    EXPECT_EQ(e->root(), nullptr);
    EXPECT_EQ(log.lines().back(), "[Engine] " + message);
    // The overlay holds the dimmed background and the message, and the native stage draws it.
    ASSERT_EQ(e->nativeOverlay()->numChildren(), 2);
    // The overlay is drawn into the native stage's bitmap during a frame.
    frame();
    ASSERT_NE(nativeStage->overlayBitmap(), nullptr);
    EXPECT_EQ(nativeStage->overlayBitmap()->width(), 320);
    // Black at 0.8 over the corner, the message's dark red box in the middle.
    EXPECT_EQ(nativeStage->overlayBitmap()->getPixel32(2, 2) >> 24, 204u);
    // The mask keeps only RGB, so the middle pixel (160, 240) of the 320 × 480 stage is checked
    // for the message box's colour whatever its alpha.
    EXPECT_EQ(nativeStage->overlayBitmap()->getPixel32(160, 240) & 0xffffff, 0x550000u);
}

TEST_F(EngineFixture, NativeOverlayIsCompositedAtPresentAndRedrawnOnlyOnChange) {
    Engine& e = makeEngine();
    e.start();
    frame();
    // With no children in the overlay, the context gets no overlay.
    EXPECT_EQ(context().overlay(), nullptr);

    auto box = make<platform::Shape>();
    box->graphics().beginFill(0x00ff00);
    box->graphics().drawRect(0, 0, 10, 10);
    box->graphics().endFill();
    e.nativeOverlay()->addChild(box);
    frame();
    ASSERT_NE(context().overlay(), nullptr);
    // overlayVersion counts redraws: a frame with no change keeps it, and moving the box raises it
    // by one.
    uint64_t version = nativeStage->overlayVersion();
    frame();
    EXPECT_EQ(nativeStage->overlayVersion(), version);
    box->setX(20);
    frame();
    EXPECT_EQ(nativeStage->overlayVersion(), version + 1);

    // What the next present shows: the GPU picture with the box over it.
    frame();
    // A transparent bitmap of the back-buffer size, 320 × 480.
    auto picture = make<platform::BitmapData>(320, 480, true, 0);
    context().drawToBitmapData(*picture);
    // Pixel (25, 5) lies inside the 10-pixel box after its move to x = 20, so it reads opaque
    // green.
    EXPECT_EQ(picture->getPixel32(25, 5), 0xff00ff00u);

    // Once emptied, the overlay is dropped from the context again.
    e.nativeOverlay()->removeChildren();
    frame();
    EXPECT_EQ(context().overlay(), nullptr);
}

TEST_F(EngineFixture, LostContextWithoutHandlingIsFatal) {
    Engine& e = makeEngine();
    EventLog events;
    events.listen(e);
    e.start();
    // Without lost-context handling, the loss makes the context invalid at once; the next frame
    // raises fatalError, logs a hint and stops the engine.
    e.stage3D()->simulateDeviceLoss();
    EXPECT_FALSE(e.contextValid());
    frame();
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"fatalError The application lost the device context!"}));
    EXPECT_EQ(log.lines().back(), "[Engine] Enable 'Engine.handleLostContext' to avoid this error.");
    EXPECT_FALSE(e.isStarted());
}

TEST_F(EngineFixture, LostContextWithHandlingKeepsTheRootAndForgetsPrograms) {
    // Set before makeEngine, because setting it while an engine is current throws (see the next
    // test).
    Engine::setHandleLostContext(true);
    Engine& e = makeEngine();
    EventLog events;
    events.listen(e);
    engine::DisplayObject* root = e.root();
    e.registerProgramFromSource("p", "m44 op, va0, vc0\n", "mov oc, fc0\n");
    EXPECT_TRUE(e.hasProgram("p"));
    e.stage3D()->simulateDeviceLoss();
    // The context is rebuilt in queued work, so the events appear only after runPending.
    platform::MainLoop::instance().runPending();
    // Textures restore themselves on "context3DCreate"; then the engine says they are back.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"context3DCreate", "texturesRestored"}));
    // The same root object survives the loss, while registered programs do not.
    EXPECT_EQ(e.root(), root);
    EXPECT_TRUE(e.contextValid());
    EXPECT_FALSE(e.hasProgram("p"));
}

// Both static setters throw IllegalOperationError while any engine is current.
TEST_F(EngineFixture, StaticSettingsAreRefusedWhileAnInstanceIsCurrent) {
    Engine& e = makeEngine();
    try {
        Engine::setHandleLostContext(false);
        FAIL() << "no error";
    } catch (const platform::IllegalOperationError& error) {
        EXPECT_EQ(error.message(), "'handleLostContext' must be set before Engine instance is created");
    }
    try {
        Engine::setMultitouchEnabled(false);
        FAIL() << "no error";
    } catch (const platform::IllegalOperationError& error) {
        EXPECT_EQ(error.message(), "'multitouchEnabled' must be set before Engine instance is created");
    }
    // After dispose, every static accessor is back to its empty value and the scale factor to 1,
    // so the setter is accepted again.
    e.dispose();
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_EQ(Engine::currentContext(), nullptr);
    EXPECT_EQ(Engine::currentJuggler(), nullptr);
    EXPECT_EQ(Engine::currentContentScaleFactor(), 1.0);
    EXPECT_TRUE(Engine::all().empty());
    Engine::setHandleLostContext(true);
    EXPECT_TRUE(Engine::handleLostContext());
}

TEST_F(EngineFixture, SharedContextInitialisesOnATimerAndNeedsARealProfile) {
    Engine& first = makeEngine();
    first.registerProgramFromSource("p", "m44 op, va0, vc0\n", "mov oc, fc0\n");
    try {
        // Passing "auto" while the native stage's context is already in use is refused, because a
        // shared context needs a concrete profile.
        make<Engine>(Engine::rootClass<engine::Sprite>(), nativeStage, std::nullopt, nullptr, "auto", "auto");
        FAIL() << "no error";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "When sharing the context3D, the actual profile has to be supplied");
    }
    // A second engine on the same native stage shares the first engine's context.
    auto shared = make<Engine>(Engine::rootClass<engine::Sprite>(), nativeStage);
    engines.push_back(shared);
    EXPECT_TRUE(shared->shareContext());
    // The shared engine's root is not made by queued work; it waits for a 1 ms timer.
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(shared->root(), nullptr);
    platform::MainLoop::instance().advance(1);
    EXPECT_NE(shared->root(), nullptr);
    // A second engine on the layer starts a new program registry, for both.
    EXPECT_TRUE(shared->programs().empty());
    EXPECT_FALSE(first.hasProgram("p"));
}

TEST_F(EngineFixture, FrameAdvancesTheStageBeforeTheJuggler) {
    Engine& e = makeEngine();
    std::vector<std::string> order;
    e.root()->addEventListener("enterFrame", engine::Listener(&order, [&] { order.push_back("root"); }));
    e.juggler()->delayCall(platform::Callable([&] { order.push_back("juggler"); }), 0.001);
    frame();
    // Frames before start dispatch nothing into the tree and do not advance the juggler.
    EXPECT_TRUE(order.empty()); // not started
    e.start();
    frame();
    // The tree's enterFrame runs before the juggler fires its delayed call.
    EXPECT_EQ(order, (std::vector<std::string>{"root", "juggler"}));
}

TEST_F(EngineFixture, StallAdvancesByAtMostOneSecond) {
    Engine& e = makeEngine();
    std::vector<double> steps;
    e.root()->addEventListener("enterFrame", engine::Listener(this, [&](engine::EnterFrameEvent* event) {
                                   steps.push_back(event->passedTime());
                               }));
    e.start();
    frame();
    // A stall: the clock moves without frames.
    nativeStage->setFrameRate(0.1);
    platform::MainLoop::instance().advance(10000);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_LT(steps.front(), 0.02);
}

TEST_F(EngineFixture, MouseReleasedWhilePausedDoesNotLeaveTheButtonDown) {
    Engine& e = makeEngine();
    auto recorder = make<QueueRecorder>(Ref<engine::Stage>(e.stage()));
    e.setTouchProcessor(recorder);
    e.start();
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseDown", 10, 20));
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 30, 40));
    // The mouseUp at (30, 40) comes while stopped and queues nothing, yet the button is released:
    // the next move queues hover, not moved.
    e.stop();
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseUp", 30, 40));
    e.start();
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 50, 60));
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseDown", 50, 60));
    // A release queues ended and then a hover at the same point.
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseUp", 320, 480));
    EXPECT_EQ(recorder->queued,
              (std::vector<std::string>{"0 began 10,20", "0 moved 30,40", "0 hover 50,60", "0 began 50,60",
                                        "0 ended 320,480", "0 hover 320,480"}));
}

TEST_F(EngineFixture, TouchesMapThroughTheViewPort) {
    Engine& e = makeEngine();
    auto recorder = make<QueueRecorder>(Ref<engine::Stage>(e.stage()));
    e.setTouchProcessor(recorder);
    e.start();
    // The view port shows the 320 × 480 stage at half size, offset by (10, 20); so (170, 260) maps
    // to ((170 − 10) × 2, (260 − 20) × 2) = (320, 480) and (90, 140) to (160, 240).
    e.setViewPort(platform::Rectangle(10, 20, 160, 240));
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 170, 260));
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 90, 140));
    EXPECT_EQ(recorder->queued, (std::vector<std::string>{"0 hover 320,480", "0 hover 160,240"}));
}

TEST_F(EngineFixture, KeysAreBroadcastAndPreventedDefaultsGoBack) {
    Engine& e = makeEngine();
    std::vector<std::uint32_t> codes;
    e.root()->addEventListener("keyDown", engine::Listener(this, [&](engine::KeyboardEvent* event) {
                                   codes.push_back(event->keyCode());
                                   event->preventDefault();
                               }));
    auto early = make<platform::KeyboardEvent>("keyDown", true, true, 0, 65);
    // Before start the key reaches no listener, so its default is not prevented.
    nativeStage->dispatchEvent(early);
    e.start();
    auto key = make<platform::KeyboardEvent>("keyDown", true, true, 0, 66);
    nativeStage->dispatchEvent(key);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{66}));
    EXPECT_FALSE(early->isDefaultPrevented());
    // After start the listener's preventDefault on the engine's event is carried back to the
    // native event.
    EXPECT_TRUE(key->isDefaultPrevented());
}

TEST_F(EngineFixture, ResizeBeforeTheContextWaitsForIt) {
    auto e = make<Engine>(Engine::rootClass<engine::Sprite>(), nativeStage);
    engines.push_back(e);
    std::vector<std::string> sizes;
    e->stage()->addEventListener("resize", engine::Listener(this, [&](engine::ResizeEvent* event) {
                                     sizes.push_back(std::to_string(event->width()) + "x" +
                                                     std::to_string(event->height()));
                                 }));
    // A resize before the context is held back, then fires once with the latest size when the
    // context arrives; later resizes are dispatched at once.
    nativeStage->setSize(400, 500);
    EXPECT_TRUE(sizes.empty());
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(sizes, (std::vector<std::string>{"400x500"}));
    nativeStage->setSize(300, 200);
    EXPECT_EQ(sizes, (std::vector<std::string>{"400x500", "300x200"}));
}

TEST_F(EngineFixture, ConstrainedProfileConfiguresASmallBackBufferFirst) {
    Engine& e = makeEngine();
    context().setRecording(true);
    e.viewPort().width = 200;
    e.start();
    frame();
    // With the constrained profile the first configureBackBuffer is 32 × 32, then the view port's
    // 200 × 480; the next frame configures nothing new.
    EXPECT_EQ(context().recordedCalls("configureBackBuffer"),
              (std::vector<std::string>{"configureBackBuffer(32, 32, 0, false, false)",
                                        "configureBackBuffer(200, 480, 0, false, false)"}));
    frame();
    EXPECT_EQ(context().recordedCalls("configureBackBuffer").size(), 2u);
    // The scale factor is back-buffer width over stage width: 200 / 320 = 0.625.
    EXPECT_EQ(e.contentScaleFactor(), 200.0 / 320.0);
}

TEST_F(EngineFixture, HighResolutionsDoubleThePixelsPerPoint) {
    // A contents scale of 2 with high-resolution support gives 2 pixels per point, which doubles
    // the content scale factor.
    nativeStage->setContentsScaleFactor(2);
    Engine& e = makeEngine();
    e.setSupportHighResolutions(true);
    EXPECT_EQ(e.backBufferPixelsPerPoint(), 2);
    EXPECT_EQ(e.contentScaleFactor(), 2.0);
}

TEST_F(EngineFixture, ProgramRegistry) {
    Engine& e = makeEngine();
    platform::Program3D* first = e.registerProgramFromSource("p", "m44 op, va0, vc0\n", "mov oc, fc0\n");
    // An extra reference keeps the old program object alive after its disposal, so it can still be
    // handed to setProgram.
    Ref<platform::Program3D> kept(first);
    // Registering under a name already in use replaces the program and disposes the previous one.
    platform::Program3D* second = e.registerProgramFromSource("p", "m44 op, va0, vc0\n", "mov oc, fc1\n");
    EXPECT_NE(first, second);
    EXPECT_EQ(e.getProgram("p"), second);
    // The former program was disposed: drawing with it is refused.
    EXPECT_THROW(context().setProgram(kept.get()), platform::Error);
    e.deleteProgram("p");
    EXPECT_FALSE(e.hasProgram("p"));
    EXPECT_EQ(e.getProgram("p"), nullptr);

    // Programs can also be registered from bytes assembled beforehand.
    engine::ShaderAssembler assembler;
    auto vertex = assembler.assemble("vertex", "m44 op, va0, vc0\n");
    auto fragment = assembler.assemble("fragment", "mov oc, fc0\n");
    EXPECT_NE(e.registerProgram("bytes", vertex, fragment), nullptr);
    EXPECT_TRUE(e.hasProgram("bytes"));
}

TEST_F(EngineFixture, RefusedShaderSourceRaisesTheAssemblersMessage) {
    Engine& e = makeEngine();
    try {
        e.registerProgramFromSource("bad", "m44 op, va0, vc0\n", "mov oc, zz0\n");
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        // The assembler's message names the bad register "zz0", and nothing is registered under
        // "bad".
        EXPECT_NE(std::string(error.message()).find("zz0"), std::string::npos) << error.message();
    }
    EXPECT_FALSE(e.hasProgram("bad"));
}

TEST_F(EngineFixture, DragMovesAQuadThroughTheFrameLoop) {
    Engine& e = makeEngine();
    auto quad = make<engine::Quad>(40, 40, 0xff0000);
    // The 40 × 40 quad covers (100, 100) to (140, 140), so the press at (110, 110) hits it.
    quad->setX(100);
    quad->setY(100);
    static_cast<engine::Sprite*>(e.root())->addChild(quad);
    quad->addEventListener("touch", engine::Listener(this, [q = quad.get()](engine::TouchEvent* event) {
                               if (engine::Touch* touch = event->getTouch(q, "moved")) {
                                   platform::Point movement = touch->getMovement(q->parent());
                                   q->setX(q->x() + movement.x);
                                   q->setY(q->y() + movement.y);
                               }
                           }));
    e.start();
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseDown", 110, 110));
    frame();
    // The move from (110, 110) to (150, 130) is (+40, +20), which the listener adds to the quad's
    // position.
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 150, 130));
    // Touches reach the tree only inside the frame.
    EXPECT_EQ(quad->x(), 100);
    frame();
    EXPECT_EQ(quad->x(), 140);
    EXPECT_EQ(quad->y(), 120);
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseUp", 150, 130));
    // After the release, moves make no moved touch for the quad, so it stays at x = 140.
    nativeStage->dispatchEvent(make<platform::MouseEvent>("mouseMove", 200, 200));
    frame();
    EXPECT_EQ(quad->x(), 140);
}

TEST_F(EngineFixture, CallTraceOfAFrame) {
    Engine& e = makeEngine();
    auto root = static_cast<engine::Sprite*>(e.root());
    // Three quads of one colour, to be drawn as a single batch.
    for (int i = 0; i < 3; ++i) {
        auto quad = make<engine::Quad>(10, 10, 0x00ff00);
        quad->setX(i * 20);
        root->addChild(quad);
    }
    e.start();
    frame();
    // The first frame warms up; recording covers only the second.
    context().setRecording(true);
    frame();
    std::vector<std::string> names;
    for (const std::string& call : context().recordedCalls())
        names.push_back(call.substr(0, call.find('(')));
    // The batch re-uploads its vertices, draws the three quads at once, unbinds, presents.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "setDepthTest", "setCulling", "setScissorRectangle", "setRenderToBackBuffer",
                         "setScissorRectangle", "clear", "VertexBuffer3D.uploadFromVector", "setBlendFactors",
                         "setProgram", "setProgramConstantsFromVector", "setProgramConstantsFromMatrix",
                         "setVertexBufferAt", "setVertexBufferAt", "drawTriangles", "setVertexBufferAt",
                         "setVertexBufferAt", "present"}));
    // The last two arguments are first index 0 and 6 triangles, two per quad.
    EXPECT_NE(context().recordedCalls("drawTriangles").at(0).find(", 0, 6)"), std::string::npos);
    // Red, green, blue and alpha 1, depth 1, stencil 0 and the all-ones mask 0xffffffff.
    EXPECT_EQ(context().recordedCalls("clear").at(0),
              "clear(1, 1, 1, 1, 1, 0, 4294967295)"); // the native stage's white
    EXPECT_EQ(e.support()->drawCount(), 1);
}

TEST_F(EngineFixture, PrimaryTouchPointArrivesAsMouseEventsOnly) {
    Engine::setMultitouchEnabled(true);
    EXPECT_EQ(Engine::touchEventTypes(), (std::vector<std::string>{"touchBegin", "touchMove", "touchEnd",
                                                                   "mouseDown", "mouseMove", "mouseUp"}));
    Engine& e = makeEngine();
    auto recorder = make<QueueRecorder>(Ref<engine::Stage>(e.stage()));
    e.setTouchProcessor(recorder);
    e.start();
    // Touch 3 is the primary point and is dropped, since it also arrives as mouse events; only
    // touch 4 is queued.
    nativeStage->dispatchEvent(make<platform::TouchEvent>("touchBegin", 3, true, 10, 10));
    nativeStage->dispatchEvent(make<platform::TouchEvent>("touchBegin", 4, false, 20, 30));
    EXPECT_EQ(recorder->queued, (std::vector<std::string>{"4 began 20,30"}));
}

TEST_F(EngineFixture, DisposeLetsGoOfTheNativeStage) {
    Engine& e = makeEngine();
    // Dispose removes the engine's listeners from the native stage and Stage3D, removes its native
    // children and disposes the context.
    e.dispose();
    for (const char* type :
         {"enterFrame", "keyDown", "keyUp", "resize", "mouseLeave", "mouseDown", "mouseMove", "mouseUp"})
        EXPECT_FALSE(nativeStage->hasEventListener(type)) << type;
    EXPECT_EQ(nativeStage->numChildren(), 0);
    EXPECT_FALSE(e.stage3D()->hasEventListener("context3DCreate"));
    EXPECT_TRUE(e.context()->isDisposed());
    // Disposing twice is harmless.
    e.dispose();
}

TEST_F(EngineFixture, ViewPortOffTheLeftEdgeShowsTheStageShifted) {
    Engine& e = makeEngine();
    e.stage()->setStageWidth(320);
    // Two pixels per stage point: the view port spans −160 to 480, the visible back buffer 0 to
    // 320, so stage x runs from (0 + 160) / 2 = 80 to (320 + 160) / 2 = 240, mapped to −1 and 1.
    e.setViewPort(platform::Rectangle(-160, 0, 640, 480));
    e.start();
    frame();
    EXPECT_EQ(e.backBufferWidth(), 320);
    const platform::Matrix& projection = e.support()->projectionMatrix();
    platform::Point left = projection.transformPoint({80, 0});
    platform::Point right = projection.transformPoint({240, 480});
    EXPECT_DOUBLE_EQ(left.x, -1);
    EXPECT_DOUBLE_EQ(left.y, 1);
    EXPECT_DOUBLE_EQ(right.x, 1);
    EXPECT_DOUBLE_EQ(right.y, -1);
}

TEST_F(EngineFixture, BatchOfItsOwnDrawsOrJoinsTheCurrentBatch) {
    Engine& e = makeEngine();
    // Two quads in one QuadBatch that by default draws on its own, beside a loose quad in the
    // root.
    auto batch = make<engine::QuadBatch>();
    auto quad = make<engine::Quad>(10, 10);
    batch->addQuad(quad.get());
    batch->addQuad(quad.get());
    auto root = static_cast<engine::Sprite*>(e.root());
    root->addChild(make<engine::Quad>(10, 10));
    root->addChild(batch);
    e.start();
    frame();
    context().setRecording(true);
    frame();
    // Not batchable, the batch gives a second draw call next to the loose quad.
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 2u);
    EXPECT_EQ(e.support()->drawCount(), 2);
    batch->setBatchable(true);
    context().clearRecordedCalls();
    frame();
    // Once batchable, its quads join the current batch: one call with 6 triangles for three quads.
    EXPECT_EQ(context().recordedCalls("drawTriangles").size(), 1u);
    EXPECT_NE(context().recordedCalls("drawTriangles").at(0).find(", 0, 6)"), std::string::npos);
}

} // namespace

namespace {

TEST_F(EngineFixture, NativeOverlayFollowsTheViewPort) {
    Engine& e = makeEngine();
    e.setViewPort(platform::Rectangle(20, 30, 160, 240));
    auto box = make<platform::Shape>();
    box->graphics().beginFill(0x0000ff);
    box->graphics().drawRect(0, 0, 20, 20);
    box->graphics().endFill();
    // In stage points: the view port shows the 320 × 480 stage at half size.
    box->setX(40);
    e.nativeOverlay()->addChild(box);
    e.start();
    frame();
    frame();
    // The back buffer is the view port's size, 160 × 240.
    auto picture = make<platform::BitmapData>(160, 240, true, 0);
    context().drawToBitmapData(*picture);
    // Stage point (40, 0) is back-buffer pixel (20, 0); the box is 10 pixels wide there.
    EXPECT_EQ(picture->getPixel32(25, 5), 0xff0000ffu);
    // Pixels 15 and 35 lie just outside 20 to 30, so the box is neither shifted by the view port's
    // x of 20 nor drawn at full size.
    EXPECT_NE(picture->getPixel32(35, 5), 0xff0000ffu);
    EXPECT_NE(picture->getPixel32(15, 5), 0xff0000ffu);
}

} // namespace
