/*
 * Tests EventDispatcher's listener storage and dispatch rules through Node, a minimal subclass
 * whose bubbling chain is a plain parent pointer and whose display-object flag can be switched
 * off. Cases cover duplicate listeners, changes made during a dispatch, stop flags, bubbling
 * order, event pooling in dispatchEventWith, listeners that throw and listeners that declare an
 * event subclass; the last test checks event subclasses and their text form. Listeners are mostly
 * keyed by the addresses of local ints, which serve only as identities.
 */
#include "scene/EventDispatcher.h"

#include <gtest/gtest.h>

#include "scene/EnterFrameEvent.h"
#include "scene/Internal.h"
#include "scene/KeyboardEvent.h"
#include "scene/ResizeEvent.h"

namespace {

using namespace engine;
using platform::make;

// A dispatcher that bubbles like a display object, through a plain parent pointer.
class Node : public EventDispatcher {
public:
    // Not owning. Each test keeps the parent alive through its own Ref.
    Node* parent = nullptr;
    // Returned by isDisplayObject. OnlyDisplayObjectsBubble clears it to show that a dispatcher
    // which is not a display object does not bubble.
    bool displayObject = true;

protected:
    bool isDisplayObject() const noexcept override { return displayObject; }
    // Returns the live pointer, so a test that cuts it mid-dispatch can show whether the bubbling
    // chain was captured up front.
    EventDispatcher* eventParent() const noexcept override { return parent; }
};

// Binding the same member function to the same object twice gives equal listeners, stored once, so
// one dispatch counts 1 rather than 2.
TEST(EventDispatcher, SameListenerIsStoredOnce) {
    Ref<Node> node = make<Node>();
    int calls = 0;
    struct Counter {
        int* calls;
        void hit() { ++*calls; }
    } counter{&calls};
    node->addEventListener("x", Listener::bind<&Counter::hit>(&counter));
    node->addEventListener("x", Listener::bind<&Counter::hit>(&counter));
    node->dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
}

// During the first dispatch, second still runs even though first removed it, and added does not
// run yet. In the next dispatch, first and second are both gone, so only added runs.
TEST(EventDispatcher, ChangesDuringADispatchTakeEffectInTheNextOne) {
    Ref<Node> node = make<Node>();
    std::vector<std::string> calls;
    int key1 = 0, key2 = 0, key3 = 0;
    Listener second(&key2, [&] { calls.push_back("second"); });
    Listener added(&key3, [&] { calls.push_back("added"); });
    Listener first(&key1, [&] {
        calls.push_back("first");
        node->removeEventListener("x", second);
        node->addEventListener("x", added);
    });
    node->addEventListener("x", first);
    node->addEventListener("x", second);

    node->dispatchEventWith("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    node->removeEventListener("x", first);
    node->dispatchEventWith("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

// Each of the 63 appended listeners would add 100 if it ran. calls staying at 1 shows none of them
// ran in the dispatch that appended them.
TEST(EventDispatcher, AppendedDuringDispatchWaitsEvenWhenTheListGrowsInPlace) {
    Ref<Node> node = make<Node>();
    int calls = 0;
    std::vector<int> keys(64);
    Listener grow(&keys[0], [&] {
        ++calls;
        // Enough appends to move the list's storage while it is walked.
        for (int i = 1; i < 64; ++i)
            node->addEventListener("x", Listener(&keys[i], [&] { calls += 100; }));
    });
    node->addEventListener("x", grow);
    node->dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
}

// stopPropagation lets child2 on the same node still run but keeps the event from the parent.
// stopImmediatePropagation also skips child2.
TEST(EventDispatcher, StopFlagsEndTheWalkWhereTheySay) {
    for (bool immediate : {false, true}) {
        Ref<Node> parent = make<Node>();
        Ref<Node> child = make<Node>();
        child->parent = parent.get();
        std::vector<std::string> calls;
        // Left uninitialized because only their addresses are used, as listener keys.
        int k1, k2, k3;
        child->addEventListener("x", Listener(&k1, [&](Event* e) {
                                    calls.push_back("child1");
                                    if (immediate)
                                        e->stopImmediatePropagation();
                                    else
                                        e->stopPropagation();
                                }));
        child->addEventListener("x", Listener(&k2, [&] { calls.push_back("child2"); }));
        parent->addEventListener("x", Listener(&k3, [&] { calls.push_back("parent"); }));
        child->dispatchEventWith("x", true);
        std::vector<std::string> expected =
            immediate ? std::vector<std::string>{"child1"} : std::vector<std::string>{"child1", "child2"};
        EXPECT_EQ(calls, expected);
    }
}

// leaf detaches middle from top mid-dispatch, yet top is still called. target stays leaf
// throughout, while currentTarget follows each node in turn.
TEST(EventDispatcher, BubblesThroughAChainBuiltBeforeAnyListenerRuns) {
    Ref<Node> top = make<Node>();
    Ref<Node> middle = make<Node>();
    Ref<Node> leaf = make<Node>();
    middle->parent = top.get();
    leaf->parent = middle.get();
    std::vector<std::string> calls;
    int k1, k2, k3;
    leaf->addEventListener("x", Listener(&k1, [&](Event* e) {
                               calls.push_back("leaf");
                               EXPECT_EQ(e->target(), leaf.get());
                               middle->parent = nullptr; // cut the tree: the walk goes on regardless
                           }));
    middle->addEventListener("x", Listener(&k2, [&](Event* e) {
                                 calls.push_back("middle");
                                 EXPECT_EQ(e->currentTarget(), middle.get());
                             }));
    top->addEventListener("x", Listener(&k3, [&] { calls.push_back("top"); }));
    leaf->dispatchEventWith("x", true);
    EXPECT_EQ(calls, (std::vector<std::string>{"leaf", "middle", "top"}));
}

// plain has a parent but reports itself as not a display object, so a bubbling dispatch reaches
// only its own listener.
TEST(EventDispatcher, OnlyDisplayObjectsBubble) {
    Ref<Node> parent = make<Node>();
    Ref<Node> plain = make<Node>();
    plain->parent = parent.get();
    plain->displayObject = false;
    int parentCalls = 0, ownCalls = 0, k1, k2;
    parent->addEventListener("x", Listener(&k1, [&] { ++parentCalls; }));
    plain->addEventListener("x", Listener(&k2, [&] { ++ownCalls; }));
    plain->dispatchEventWith("x", true);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(parentCalls, 0);
}

// A named type clears just that type, while an empty string clears every type.
TEST(EventDispatcher, RemovingEveryListener) {
    Ref<Node> node = make<Node>();
    int k;
    Listener listener(&k, [] {});
    node->addEventListener("a", listener);
    node->addEventListener("b", listener);
    node->removeEventListeners("a");
    EXPECT_FALSE(node->hasEventListener("a"));
    EXPECT_TRUE(node->hasEventListener("b"));
    node->removeEventListeners("");
    EXPECT_FALSE(node->hasEventListener("b"));
}

// After its only listener is removed, "x" counts as absent for hasEventListener, but dispatch
// still stamps the target. "y" was never registered, so its target stays null.
TEST(EventDispatcher, AnEmptiedTypeStillCountsAsPresentForDispatch) {
    Ref<Node> node = make<Node>();
    int k;
    Listener listener(&k, [] {});
    node->addEventListener("x", listener);
    node->removeEventListener("x", listener);
    EXPECT_FALSE(node->hasEventListener("x"));

    Ref<Event> event = make<Event>("x");
    node->dispatchEvent(event.get());
    EXPECT_EQ(event->target(), node.get());
    Ref<Event> unknown = make<Event>("y");
    node->dispatchEvent(unknown.get());
    EXPECT_EQ(unknown->target(), nullptr);
}

// The nested dispatch sets the target to b for b's listeners, and the target is back to a once the
// nested call returns.
TEST(EventDispatcher, ReDispatchFromAListenerRestoresTheTarget) {
    Ref<Node> a = make<Node>();
    Ref<Node> b = make<Node>();
    EventDispatcher* seenByB = nullptr;
    int k1, k2;
    b->addEventListener("x", Listener(&k2, [&](Event* e) { seenByB = e->target(); }));
    a->addEventListener("x", Listener(&k1, [&](Event* e) {
                            b->dispatchEvent(e);
                            EXPECT_EQ(e->target(), a.get());
                        }));
    Ref<Event> event = make<Event>("x");
    a->dispatchEvent(event.get());
    EXPECT_EQ(seenByB, b.get());
    EXPECT_EQ(event->target(), a.get());
}

// The Internal key unlocks the pool size. The bubbling warm-up leaves at least one event in the
// pool, and a type with no listeners takes none. With a listener, one event is out during the call
// (pooled - 1) and back afterwards.
TEST(EventDispatcher, DispatchEventWithUsesThePoolOnlyWhenNeeded) {
    Internal key;
    Ref<Node> node = make<Node>();
    node->dispatchEventWith("warm", true);
    std::size_t pooled = Event::poolSize(key);
    ASSERT_GE(pooled, 1u);

    node->dispatchEventWith("nobody");
    EXPECT_EQ(Event::poolSize(key), pooled);

    Value seen;
    int k;
    node->addEventListener("x", Listener(&k, [&](Event* e, const Value& data) {
                               seen = data;
                               EXPECT_EQ(Event::poolSize(key), pooled - 1);
                               e->stopImmediatePropagation();
                           }));
    node->dispatchEventWith("x", false, 42);
    EXPECT_EQ(seen, Value(42));
    EXPECT_EQ(Event::poolSize(key), pooled);

    // The stop flags survive the return to the pool and are cleared when it comes out again.
    Ref<Event> reused = Event::fromPool("y", false, Value(), key);
    EXPECT_FALSE(reused->stopsPropagation());
    EXPECT_EQ(reused->data(), Value());
    Event::toPool(reused, key);
}

// The exception escapes dispatchEventWith, and the second listener never runs.
TEST(EventDispatcher, AListenerThatThrowsLeavesTheDispatch) {
    Ref<Node> node = make<Node>();
    int later = 0, k1, k2;
    node->addEventListener("x", Listener(&k1, [] { throw platform::Error("boom"); }));
    node->addEventListener("x", Listener(&k2, [&] { ++later; }));
    EXPECT_THROW(node->dispatchEventWith("x"), platform::Error);
    EXPECT_EQ(later, 0);
}

// A listener that declares EnterFrameEvent* receives the subclass with its passed time. A plain
// Event reaching a KeyboardEvent* listener raises platform::Error, and the test expects error ID
// 1034.
TEST(EventDispatcher, ListenersReceiveTheirDeclaredEventClass) {
    Ref<Node> node = make<Node>();
    double passed = -1;
    int k1, k2;
    node->addEventListener("enterFrame",
                           Listener(&k1, [&](EnterFrameEvent* e) { passed = e->passedTime(); }));
    Ref<EnterFrameEvent> frame = make<EnterFrameEvent>("enterFrame", 0.25);
    node->dispatchEvent(frame.get());
    EXPECT_EQ(passed, 0.25);

    node->addEventListener("keyDown", Listener(&k2, [](KeyboardEvent*) {}));
    Ref<Event> wrong = make<Event>("keyDown");
    try {
        node->dispatchEvent(wrong.get());
        FAIL() << "a plain Event reached a keyboard listener";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.errorID(), 1034);
    }
}

// KeyboardEvent's third constructor argument comes back as data(), and it does not bubble by
// default. toString prints the class name, the type and the bubbles flag.
TEST(Event, SubclassesAndTextForm) {
    KeyboardEvent key("keyDown", 0, 13);
    EXPECT_EQ(key.data(), Value(13));
    EXPECT_FALSE(key.bubbles());
    key.preventDefault();
    EXPECT_TRUE(key.isDefaultPrevented());

    ResizeEvent resize("resize", 320, 480);
    EXPECT_EQ(resize.width(), 320);
    EXPECT_EQ(resize.height(), 480);

    EXPECT_EQ(Event("added", true).toString(), "[Event type=\"added\" bubbles=true]");
    EXPECT_EQ(EnterFrameEvent("enterFrame", 1).toString(),
              "[EnterFrameEvent type=\"enterFrame\" bubbles=false]");
    EXPECT_EQ(EnterFrameEvent("enterFrame", 0).passedTime(), 0);
}

} // namespace
