/*
 * Tests Juggler: what happens to its slot list when objects are added, removed or purged during a
 * pass, elapsed time, nesting and lifetime, delayed and repeated calls, tweens built from a
 * property description, and how tweens and delayed calls return to their pools. OpenJuggler
 * exposes the slot list by name, Actor logs each advance and can run an action mid-pass, and
 * JugglerStage sets up a juggler holding a, b and c in that order. Pool counts are read through
 * Internal keys.
 */
#include "scene/Juggler.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationTarget.h"
#include "platform/Error.h"
#include "scene/DelayedCall.h"
#include "scene/Internal.h"
#include "scene/TransitionFunction.h"
#include "scene/Tween.h"

namespace {

using namespace engine;
using platform::Callable;
using platform::make;
using testing_anim::Puppet;

// Shows the juggler's list, empty slots included, by the names of what it holds.
class OpenJuggler : public Juggler {
public:
    // Names each slot through the parallel known and names vectors. A cleared slot, or an object
    // missing from known, shows as "none", so tests can see slots that were emptied but not yet
    // squeezed out.
    std::vector<std::string> slots(const std::vector<IAnimatable*>& known,
                                   const std::vector<std::string>& names) {
        std::vector<std::string> result;
        for (const Slot& slot : objects()) {
            std::string name = "none";
            for (std::size_t i = 0; i < known.size(); ++i)
                if (known[i] == slot.object) name = names[i];
            result.push_back(name);
        }
        return result;
    }
};

// An animatable that logs its steps and runs an action when advanced.
class Actor : public platform::Object, public IAnimatable {
public:
    Actor(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    // Logs before running the action, so the log shows the object was advanced even when its
    // action removes it.
    void advanceTime(double) override {
        mLog->push_back(mName);
        if (action) action();
    }
    std::function<void()> action;

private:
    std::string mName;
    // Not owned. It points at JugglerStage::log, which is declared before the actors, so it is
    // built before them and destroyed after them.
    std::vector<std::string>* mLog;
};

struct JugglerStage {
    Ref<OpenJuggler> juggler = make<OpenJuggler>();
    std::vector<std::string> log;
    Ref<Actor> a = make<Actor>("a", &log);
    Ref<Actor> b = make<Actor>("b", &log);
    Ref<Actor> c = make<Actor>("c", &log);

    JugglerStage() {
        juggler->add(a.get());
        juggler->add(b.get());
        juggler->add(c.get());
    }
    std::vector<std::string> slots() { return juggler->slots({a.get(), b.get(), c.get()}, {"a", "b", "c"}); }
    // Clears the log and runs one 0.1-second pass, returning the names advanced in order.
    std::vector<std::string> pass() {
        log.clear();
        juggler->advanceTime(0.1);
        return log;
    }
};

using Names = std::vector<std::string>;

// c is removed before its turn, so it is skipped, and its slot is already gone after the pass.
TEST(Juggler, RemovingAheadOfThePassSkipsTheObject) {
    JugglerStage stage;
    stage.a->action = [&] { stage.juggler->remove(stage.c.get()); };
    EXPECT_EQ(stage.pass(), (Names{"a", "b"}));
    EXPECT_EQ(stage.slots(), (Names{"a", "b"}));
}

// a already ran when c removes it, so the pass logs all three and a's slot shows "none" until the
// next pass squeezes it out.
TEST(Juggler, RemovingBehindThePassIsSqueezedOutNextPass) {
    JugglerStage stage;
    stage.c->action = [&] { stage.juggler->remove(stage.a.get()); };
    EXPECT_EQ(stage.pass(), (Names{"a", "b", "c"}));
    EXPECT_EQ(stage.slots(), (Names{"none", "b", "c"}));
    stage.c->action = nullptr;
    EXPECT_EQ(stage.pass(), (Names{"b", "c"}));
    EXPECT_EQ(stage.slots(), (Names{"b", "c"}));
}

// late is added mid-pass but not advanced until the following pass, where it runs after c.
TEST(Juggler, AddedDuringAPassWaitsForTheNext) {
    JugglerStage stage;
    Ref<Actor> late = make<Actor>("late", &stage.log);
    stage.juggler->remove(stage.b.get());
    stage.a->action = [&] { stage.juggler->add(late.get()); };
    EXPECT_EQ(stage.pass(), (Names{"a", "c"}));
    stage.a->action = nullptr;
    EXPECT_EQ(stage.pass(), (Names{"a", "c", "late"}));
    EXPECT_EQ(stage.juggler->slots({stage.a.get(), stage.c.get(), late.get()}, {"a", "c", "late"}),
              (Names{"a", "c", "late"}));
}

// b is removed and re-added before its turn, so it misses this pass and then runs last.
TEST(Juggler, RemovedAndAddedAgainInOnePassMovesToTheEnd) {
    JugglerStage stage;
    stage.a->action = [&] {
        stage.juggler->remove(stage.b.get());
        stage.juggler->add(stage.b.get());
    };
    EXPECT_EQ(stage.pass(), (Names{"a", "c"}));
    stage.a->action = nullptr;
    EXPECT_EQ(stage.pass(), (Names{"a", "c", "b"}));
}

// With a gone, b and c shift down one place. c removing itself is still found: its slot becomes
// "none" and disappears on the next pass.
TEST(Juggler, AnObjectRemovingItselfAfterTheListMovedDownIsFound) {
    JugglerStage stage;
    stage.juggler->remove(stage.a.get());
    stage.c->action = [&] { stage.juggler->remove(stage.c.get()); };
    EXPECT_EQ(stage.pass(), (Names{"b", "c"}));
    EXPECT_FALSE(stage.juggler->contains(stage.c.get()));
    EXPECT_EQ(stage.slots(), (Names{"b", "none"}));
    stage.pass();
    EXPECT_EQ(stage.slots(), (Names{"b"}));
}

// The purge inside a's action empties every slot, so b and c never run. late is added after the
// emptied slot, and the next pass runs it alone and compacts the list.
TEST(Juggler, PurgeDuringAPassEmptiesEverySlot) {
    JugglerStage stage;
    Ref<Actor> late = make<Actor>("late", &stage.log);
    stage.a->action = [&] {
        stage.juggler->purge();
        stage.juggler->add(late.get());
    };
    EXPECT_EQ(stage.pass(), (Names{"a"}));
    EXPECT_EQ(stage.juggler->slots({late.get()}, {"late"}), (Names{"none", "late"}));
    EXPECT_EQ(stage.pass(), (Names{"late"}));
    EXPECT_EQ(stage.juggler->slots({late.get()}, {"late"}), (Names{"late"}));
}

// Elapsed time sums every step, including a negative one: 0.25 - 0.05 = 0.2. Null arguments are
// accepted and change nothing.
TEST(Juggler, ElapsedTimeCountsEveryStepAndNullsAreIgnored) {
    Ref<Juggler> juggler = make<Juggler>();
    juggler->advanceTime(0.25);
    juggler->advanceTime(-0.05);
    EXPECT_DOUBLE_EQ(juggler->elapsedTime(), 0.2);
    juggler->add(nullptr);
    juggler->remove(nullptr);
    juggler->removeTweens(nullptr);
    EXPECT_FALSE(juggler->containsTweens(nullptr));
    EXPECT_FALSE(juggler->contains(nullptr));
}

// After the scope ends, outer keeps inner alive and inner keeps the actor alive. The actor runs
// once per pass and has one reference, so adding it twice stored it once.
TEST(Juggler, JugglersNestAndKeepWhatTheyHoldAlive) {
    std::vector<std::string> log;
    Ref<Juggler> outer = make<Juggler>();
    Actor* actor = nullptr;
    {
        Ref<Juggler> inner = make<Juggler>();
        Ref<Actor> held = make<Actor>("inner", &log);
        actor = held.get();
        inner->add(held.get());
        inner->add(held.get());
        outer->add(inner.get());
    }
    outer->advanceTime(0.5);
    EXPECT_EQ(log, (Names{"inner"}));
    EXPECT_EQ(actor->refCount(), 1);
}

// Steps of 0.4 reach 0.8 with no call, then 1.2 fires once with the argument 7. The spent call
// leaves the juggler, goes back to the pool (spare + 1) and is handed out again by the next
// delayCall.
TEST(Juggler, DelayedCallFiresOnceWithItsArgumentsAndGoesBackToThePool) {
    Internal key;
    Ref<Juggler> juggler = make<Juggler>();
    std::vector<double> calls;
    DelayedCall* call = juggler->delayCall(Callable([&](double value) { calls.push_back(value); }), 1.0, 7);
    ASSERT_NE(call, nullptr);
    std::size_t spare = DelayedCall::poolSize(key);

    juggler->advanceTime(0.4);
    juggler->advanceTime(0.4);
    EXPECT_TRUE(calls.empty());
    juggler->advanceTime(0.4);
    EXPECT_EQ(calls, (std::vector<double>{7}));
    EXPECT_FALSE(juggler->contains(call));
    EXPECT_EQ(DelayedCall::poolSize(key), spare + 1);

    juggler->advanceTime(5);
    EXPECT_EQ(calls.size(), 1u);
    // The same object is handed out next.
    EXPECT_EQ(juggler->delayCall(Callable([] {}), 1.0), call);
}

// Cases: a 0.35 step with interval 0.1 fires all three repeats in one step and stops at 0.1. With
// repeatCount 0, 0.25 fires twice and leaves 0.05. Steps of 0.05 + 0.04 = 0.09 never reach 0.1.
TEST(Juggler, DelayedAndRepeatedCallTiming) {
    struct Case {
        const char* name;
        double interval;
        int repeatCount; // -1: a single delayed call
        std::vector<double> steps;
        int calls;
        bool finished;
        double currentTime;
    };
    const Case cases[] = {
        {"zero delay fires at the first step", 0, -1, {0.0001}, 1, true, 0.0001},
        {"three repeats in one long step", 0.1, 3, {0.35}, 3, true, 0.1},
        {"endless repeats", 0.1, 0, {0.25}, 2, false, 0.05},
        {"a step short of the interval", 0.1, 2, {0.05, 0.04}, 0, false, 0.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Juggler> juggler = make<Juggler>();
        int calls = 0;
        Callable count([&] { ++calls; });
        DelayedCall* call = c.repeatCount < 0 ? juggler->delayCall(count, c.interval)
                                              : juggler->repeatCall(count, c.interval, c.repeatCount);
        // Held here so that the values can be read after it went back to the pool.
        Ref<DelayedCall> held(call);
        for (double step : c.steps)
            juggler->advanceTime(step);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(juggler->contains(call), !c.finished);
        EXPECT_NEAR(held->currentTime(), c.currentTime, 1e-9);
    }
}

// Two repeats at 0.5 both fall within the 2-second step, and each gets "x" and 3.
TEST(Juggler, RepeatCallPassesItsArgumentsEveryTime) {
    Ref<Juggler> juggler = make<Juggler>();
    std::vector<std::string> calls;
    juggler->repeatCall(
        Callable([&](const std::string& a, double b) { calls.push_back(a + std::to_string(int(b))); }), 0.5,
        2, "x", 3);
    juggler->advanceTime(2);
    EXPECT_EQ(calls, (Names{"x3", "x3"}));
}

// An empty Callable yields nullptr from both calls and adds no slot.
TEST(Juggler, EmptyCallableMakesNoDelayedCall) {
    Ref<OpenJuggler> juggler = make<OpenJuggler>();
    EXPECT_EQ(juggler->delayCall(Callable(), 1.0), nullptr);
    EXPECT_EQ(juggler->repeatCall(Callable(), 1.0, 3), nullptr);
    EXPECT_TRUE(juggler->slots({}, {}).empty());
}

// x is set to 20 and then 0 before the first step, and the tween starts from 0. The onComplete
// callback checks that by the time it runs, the tween is out of the juggler, back in the pool and
// has lost its target.
TEST(Juggler, TweenFromADescription) {
    Internal key;
    Ref<Juggler> juggler = make<Juggler>();
    Ref<Puppet> puppet = make<Puppet>();
    puppet->setX(20);
    bool ranAfterRelease = false;
    std::size_t spare = 0;
    Tween* tween = nullptr;
    tween =
        juggler->tween(puppet, 1.0,
                       {{"x", 100},
                        {"transition", "easeIn"},
                        {"repeatCount", 1},
                        {"onCompleteArgs", std::make_shared<platform::ValueList>(platform::ValueList{"bye"})},
                        {"onComplete", Callable([&](const std::string& word) {
                             ranAfterRelease = word == "bye" && !juggler->contains(tween) &&
                                               Tween::poolSize(key) == spare + 1 && !tween->target();
                         })}});
    ASSERT_NE(tween, nullptr);
    // Counted once the tween was taken, whether or not the pool held one before.
    spare = Tween::poolSize(key);
    EXPECT_TRUE(juggler->contains(tween));
    EXPECT_TRUE(juggler->containsTweens(puppet.get()));
    EXPECT_EQ(tween->transition(), "easeIn");
    EXPECT_EQ(tween->getEndValue("x"), 100);
    // The start is the value at the first step.
    puppet->setX(0);
    juggler->advanceTime(0.5);
    // Halfway through, easeIn has covered 12.5 of the 100, a fraction of 0.125.
    EXPECT_DOUBLE_EQ(puppet->x(), 12.5);
    juggler->advanceTime(0.5);
    EXPECT_EQ(puppet->x(), 100);
    EXPECT_TRUE(ranAfterRelease);
    EXPECT_FALSE(juggler->containsTweens(puppet.get()));
}

// The description converts values: "0.25" to 0.25, 3.7 to 3 and 1 to true. The 0.5 delay starts
// currentTime at -0.5, and a transition function reads back as "custom". The final purge removes
// the tween before the locals go away.
TEST(Juggler, TweenDescriptionSettings) {
    Ref<Juggler> juggler = make<Juggler>();
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> follow = make<Tween>(puppet, 1.0);
    Tween* tween = juggler->tween(puppet, 2.0,
                                  {{"delay", 0.5},
                                   {"repeatDelay", "0.25"},
                                   {"repeatCount", 3.7},
                                   {"reverse", 1},
                                   {"roundToInt", true},
                                   {"transitionFunc", make<TransitionFunction>([](double r) { return r; })},
                                   {"nextTween", follow},
                                   {"alpha", "half"}});
    EXPECT_EQ(tween->delay(), 0.5);
    EXPECT_EQ(tween->currentTime(), -0.5);
    EXPECT_EQ(tween->repeatDelay(), 0.25);
    EXPECT_EQ(tween->repeatCount(), 3);
    EXPECT_TRUE(tween->reverse());
    EXPECT_TRUE(tween->roundToInt());
    EXPECT_EQ(tween->transition(), "custom");
    EXPECT_EQ(tween->nextTween(), follow.get());
    // A value that is not a number animates towards 0.
    EXPECT_EQ(tween->getEndValue("alpha"), 0);
    juggler->purge();
}

// Each case must throw its message, add no slot and return the tween it took. That leaves the pool
// at max(spare, 1): at least the one tween now back, and spare itself if the pool already held
// more.
TEST(Juggler, TweenDescriptionErrorsAddNothing) {
    Internal key;
    Ref<OpenJuggler> juggler = make<OpenJuggler>();
    Ref<Puppet> puppet = make<Puppet>();
    struct Case {
        const char* name;
        bool withTarget;
        TweenProperty property;
        std::string message;
    };
    const Case cases[] = {
        {"unknown key", true, {"colour", 0xFF0000}, "Invalid property: colour"},
        {"no target to animate", false, {"x", 100}, "Invalid property: x"},
        {"unknown transition", true, {"transition", "bounce"}, "Invalid transiton: bounce"},
        {"transition function that is no function",
         true,
         {"transitionFunc", 3},
         "Transition must be either a string or a function"},
        {"callback that is no function",
         true,
         {"onComplete", "soon"},
         "Type Coercion failed: cannot convert soon to Function"},
        {"arguments that are no list",
         true,
         {"onStartArgs", 1},
         "Type Coercion failed: cannot convert 1 to Array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t spare = Tween::poolSize(key);
        std::string message = "no error";
        try {
            juggler->tween(c.withTarget ? Ref<platform::Object>(puppet) : nullptr, 1.0,
                           {c.property, {"y", 5}});
        } catch (const platform::Error& error) {
            message = error.message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(juggler->slots({}, {}).empty());
        // The tween it took goes back rather than being lost.
        EXPECT_EQ(Tween::poolSize(key), std::max<std::size_t>(spare, 1));
    }
    // Without a target, settings of the tween itself are fine.
    Tween* tween = juggler->tween(nullptr, 1.0, {{"delay", 1}});
    EXPECT_TRUE(juggler->contains(tween));
}

// The 1.25 step finishes first, and its onComplete gets the same pooled object back. The leftover
// 0.25 moves y to 25 at once, and the next 0.25 step moves it to 50.
TEST(Juggler, OnCompleteGetsTheSamePooledTweenAndItsLeftoverTime) {
    Ref<Juggler> juggler = make<Juggler>();
    Ref<Puppet> puppet = make<Puppet>();
    Tween* first = juggler->tween(puppet, 1.0, {{"x", 100}});
    Tween* second = nullptr;
    first->setOnComplete(Callable([&] { second = juggler->tween(puppet, 1.0, {{"y", 100}}); }));
    juggler->advanceTime(1.25);
    ASSERT_EQ(second, first);
    EXPECT_EQ(puppet->x(), 100);
    // The quarter second left over went into the new tween at once...
    EXPECT_DOUBLE_EQ(puppet->y(), 25);
    // ...and it runs on from the next pass.
    juggler->advanceTime(0.25);
    EXPECT_DOUBLE_EQ(puppet->y(), 50);
}

// removeTweens drops only mine's tween, so kept and the delayed call both run. The tween pool
// grows by one, from kept finishing. The removed tween, finished later in another juggler, does
// not go back to the pool.
TEST(Juggler, RemoveTweensLeavesTheRestAlone) {
    Internal key;
    Ref<OpenJuggler> juggler = make<OpenJuggler>();
    Ref<Puppet> mine = make<Puppet>();
    Ref<Puppet> other = make<Puppet>();
    int calls = 0;
    Tween* removed = juggler->tween(mine, 1.0, {{"x", 100}});
    Ref<Tween> removedHeld(removed);
    Tween* kept = juggler->tween(other, 1.0, {{"x", 100}});
    DelayedCall* call = juggler->delayCall(Callable([&] { ++calls; }), 0.5);
    std::size_t spare = Tween::poolSize(key);

    juggler->removeTweens(mine.get());
    EXPECT_FALSE(juggler->containsTweens(mine.get()));
    EXPECT_TRUE(juggler->contains(kept));
    EXPECT_TRUE(juggler->contains(call));
    juggler->advanceTime(1);
    EXPECT_EQ(mine->x(), 0);
    EXPECT_EQ(other->x(), 100);
    EXPECT_EQ(calls, 1);
    // Only the tween that finished went back.
    EXPECT_EQ(Tween::poolSize(key), spare + 1);

    // Finished elsewhere, the removed one still does not go back.
    Ref<Juggler> elsewhere = make<Juggler>();
    elsewhere->add(removed);
    elsewhere->advanceTime(1);
    EXPECT_EQ(mine->x(), 100);
    EXPECT_EQ(Tween::poolSize(key), spare + 1);
    EXPECT_FALSE(elsewhere->contains(removed));
}

// When first completes after one second, the juggler holds next instead, and next sets y to 10
// after one more second.
TEST(Juggler, FollowUpTweenStartsWhenTheFirstCompletes) {
    Ref<Juggler> juggler = make<Juggler>();
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> next = make<Tween>(puppet, 1.0);
    next->animate("y", 10);
    Ref<Tween> first = make<Tween>(puppet, 1.0);
    first->animate("x", 10);
    first->setNextTween(next);
    juggler->add(first.get());
    juggler->advanceTime(1);
    EXPECT_FALSE(juggler->contains(first.get()));
    EXPECT_TRUE(juggler->contains(next.get()));
    juggler->advanceTime(1);
    EXPECT_EQ(puppet->y(), 10);
}

// The juggler is destroyed while both tweens are still held. Advancing them directly completes
// them and moves the puppet without calling back into the juggler.
TEST(Juggler, ObjectsOutlivingTheirJugglerNeverCallBackIntoIt) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> pooled;
    Ref<Tween> own = make<Tween>(puppet, 1.0);
    own->animate("x", 1);
    {
        Ref<Juggler> juggler = make<Juggler>();
        pooled = juggler->tween(puppet, 1.0, {{"y", 1}});
        juggler->add(own.get());
    }
    // Both finish with the juggler gone.
    pooled->advanceTime(1);
    own->advanceTime(1);
    EXPECT_EQ(puppet->x(), 1);
    EXPECT_EQ(puppet->y(), 1);
}

} // namespace
