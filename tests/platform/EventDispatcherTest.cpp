/*
 * Exercises EventDispatcher through Recorder objects that log each call as name:type into a shared
 * vector, so each test compares delivery order with ElementsAre. The cases cover ordering by
 * priority and registration, and stopping propagation. They also cover listeners added or removed
 * while an event is being delivered, and how dispatchEvent and deliverEvent treat a throwing
 * listener. The rest test strong versus weak holding of listener objects with
 * collectWeakListeners, type checks for typed listeners, and preventDefault on cancelable events.
 */
#include "platform/EventDispatcher.h"
#include "platform/KeyboardEvent.h"
#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::Event;
using platform::EventDispatcher;
using platform::EventListener;
using platform::make;
using platform::Ref;
using testing::ElementsAre;

// A test listener object. When given a counter it increments it on construction and decrements it
// on destruction, so tests can see which Recorders are still alive. The log and the counter are
// borrowed and must outlive the Recorder.
struct Recorder : platform::Object {
    explicit Recorder(std::vector<std::string>* log, std::string name, int* alive = nullptr)
        : log(log), name(std::move(name)), alive(alive) {
        if (alive) ++*alive;
    }
    ~Recorder() override {
        if (alive) --*alive;
    }
    void onEvent(Event& event) { log->push_back(name + ":" + event.type()); }
    void onStop(Event& event) {
        log->push_back(name + ":stop");
        // Logs first, then stops the remaining listeners for this dispatch.
        event.stopImmediatePropagation();
    }
    void onThrow() {
        log->push_back(name + ":throw");
        throw platform::Error("listener failed");
    }
    // Takes KeyboardEvent rather than Event, so the bound listener only fits keyboard events.
    void onKey(platform::KeyboardEvent& event) {
        log->push_back(name + ":key " + std::to_string(event.keyCode()));
    }
    std::vector<std::string>* log;
    std::string name;
    int* alive;
};

TEST(EventDispatcher, RunsListenersByPriorityThenRegistrationOrder) {
    std::vector<std::string> log;
    auto dispatcher = make<EventDispatcher>();
    auto a = make<Recorder>(&log, "a"), b = make<Recorder>(&log, "b"), c = make<Recorder>(&log, "c"),
         d = make<Recorder>(&log, "d");
    // Higher priority runs first and equal priorities keep registration order, so b and d at 10
    // come before a and c at the default.
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(a.get()));
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(b.get()), 10);
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(c.get()));
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(d.get()), 10);
    // A second registration of the same listener changes neither order nor priority.
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(a.get()), 100);
    dispatcher->dispatchEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("b:x", "d:x", "a:x", "c:x"));
}

TEST(EventDispatcher, StopImmediatePropagationSkipsTheRest) {
    std::vector<std::string> log;
    auto dispatcher = make<EventDispatcher>();
    auto a = make<Recorder>(&log, "a"), b = make<Recorder>(&log, "b");
    // a has the highest priority, so it runs first, and b never sees the event.
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onStop>(a.get()), 100);
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(b.get()));
    dispatcher->dispatchEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("a:stop"));
}

TEST(EventDispatcher, ListenersRemovedDuringDeliveryAreSkippedAndAddedOnesWait) {
    std::vector<std::string> log;
    auto dispatcher = make<EventDispatcher>();
    int keyAdded = 0;
    // Keyed listeners are identified by their key address, not by the callable. late is keyed by
    // &keyAdded and second by &log, and the first listener's key is &late, used only for its
    // unique address.
    auto late = EventListener::keyed(&keyAdded, [&] { log.push_back("late"); });
    auto second = EventListener::keyed(&log, [&] { log.push_back("second"); });
    // On the first dispatch this removes second before its turn, so second is skipped, and adds
    // late, which waits for the next dispatch. On the second dispatch the removal finds nothing,
    // and re-adding late under the same key makes no second copy, so late runs once.
    dispatcher->addEventListener("x", EventListener::keyed(&late, [&] {
                                     log.push_back("first");
                                     dispatcher->removeEventListener("x", second);
                                     dispatcher->addEventListener("x", late);
                                 }));
    dispatcher->addEventListener("x", second);
    dispatcher->dispatchEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("first"));
    log.clear();
    dispatcher->dispatchEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("first", "late"));
}

TEST(EventDispatcher, SynchronousDispatchLetsErrorsThroughWhileDeliveryLogsThemAndGoesOn) {
    std::vector<std::string> log;
    auto dispatcher = make<EventDispatcher>();
    auto a = make<Recorder>(&log, "a"), b = make<Recorder>(&log, "b");
    // Priority 1 puts the throwing listener ahead of b.
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onThrow>(a.get()), 1);
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(b.get()));
    // dispatchEvent lets the error out at once, so b is never reached.
    EXPECT_THROW(dispatcher->dispatchEvent(make<Event>("x")), platform::Error);
    EXPECT_THAT(log, ElementsAre("a:throw"));

    log.clear();
    // Captures logged lines so the reported error can be checked.
    platform::LogCapture capture;
    capture.setQuiet(true);
    // deliverEvent logs the error as "Error: <message>" and carries on to b.
    dispatcher->deliverEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("a:throw", "b:x"));
    EXPECT_THAT(capture.lines(), ElementsAre("Error: listener failed"));
}

TEST(EventDispatcher, StrongListenerKeepsItsObjectAliveWeakOneDoesNot) {
    std::vector<std::string> log;
    int alive = 0;
    auto dispatcher = make<EventDispatcher>();
    auto strong = make<Recorder>(&log, "strong", &alive);
    auto weak = make<Recorder>(&log, "weak", &alive);
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(strong.get()));
    // The fourth argument true registers weak listeners; the strong listener for x keeps its
    // Recorder alive on its own.
    dispatcher->addEventListener("x", EventListener::bind<&Recorder::onEvent>(weak.get()), 0, true);
    dispatcher->addEventListener("y", EventListener::bind<&Recorder::onEvent>(weak.get()), 0, true);
    strong = nullptr;
    weak = nullptr;
    // Both Recorders are still alive here: the strong one through the dispatcher, the weak one
    // until the next collection.
    EXPECT_EQ(alive, 2);
    // The weakly held object is gone before it hears anything more.
    dispatcher->dispatchEvent(make<Event>("x"));
    EXPECT_THAT(log, ElementsAre("strong:x"));
    // Collection frees the weak Recorder and drops both of its listeners, so y has none left.
    EventDispatcher::collectWeakListeners();
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("y"));
    // Releasing the dispatcher releases the strong listener, and with it the last Recorder.
    dispatcher = nullptr;
    EXPECT_EQ(alive, 0);
}

TEST(EventDispatcher, ObjectMayListenWeaklyToADispatcherItOwns) {
    struct Owner : platform::Object {
        // The Owner holds its own dispatcher, which holds a weak listener back to the Owner.
        // Because the listener is weak, it does not keep the Owner alive once the last outside
        // reference goes.
        explicit Owner(int* alive) : alive(alive), own(make<EventDispatcher>()) {
            ++*alive;
            own->addEventListener("x", EventListener::bind<&Owner::onEvent>(this), 0, true);
        }
        ~Owner() override { --*alive; }
        void onEvent() {}
        int* alive;
        Ref<EventDispatcher> own;
    };
    int alive = 0;
    auto owner = make<Owner>(&alive);
    owner = nullptr;
    // After collection nothing keeps the Owner, so its destructor has run.
    EventDispatcher::collectWeakListeners();
    EXPECT_EQ(alive, 0);
}

TEST(EventDispatcher, ListenerOfADerivedEventRefusesAnotherKind) {
    std::vector<std::string> log;
    auto dispatcher = make<EventDispatcher>();
    auto a = make<Recorder>(&log, "a");
    dispatcher->addEventListener("keyDown", EventListener::bind<&Recorder::onKey>(a.get()));
    // A KeyboardEvent with key code 65 reaches onKey. A plain Event of the same type is refused
    // with ArgumentError before the listener runs.
    dispatcher->dispatchEvent(make<platform::KeyboardEvent>("keyDown", true, false, 0, 65));
    EXPECT_THROW(dispatcher->dispatchEvent(make<Event>("keyDown")), platform::ArgumentError);
    EXPECT_THAT(log, ElementsAre("a:key 65"));
}

TEST(EventDispatcher, PreventDefaultOnlyForCancelableEvents) {
    auto dispatcher = make<EventDispatcher>();
    // The unary + turns the captureless lambda into a plain function pointer for
    // EventListener::function.
    dispatcher->addEventListener("x", EventListener::function(+[](Event& e) { e.preventDefault(); }));
    // dispatchEvent returns false only when the event is cancelable and a listener prevented its
    // default; here the third constructor argument sets cancelability.
    EXPECT_TRUE(dispatcher->dispatchEvent(make<Event>("x", false, false)));
    EXPECT_FALSE(dispatcher->dispatchEvent(make<Event>("x", false, true)));
}

} // namespace
