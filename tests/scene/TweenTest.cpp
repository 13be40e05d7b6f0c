/*
 * Drives Tween through advanceTime against test targets whose writes are recorded. A tween is
 * built for a target and a total time, and properties are queued with animate or the shortcuts.
 * Each step moves currentTime and writes the eased values. Delays show up as negative current
 * time, and repetitions can reverse or pause. Callbacks fire in a fixed order around the
 * REMOVE_FROM_JUGGLER announcement. Misuse raises ArgumentError with fixed messages. The pool,
 * called here with an Internal key, recycles tweens after clearing their target, callbacks and
 * listeners.
 */
#include "scene/Tween.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationTarget.h"
#include "platform/Error.h"
#include "scene/Internal.h"

namespace {

using namespace engine;
using platform::Callable;
using platform::make;
using testing_anim::Puppet;
using testing_anim::Wheel;

// The tween's own callbacks and announcement, in the order they happened.
struct Journal {
    // Each callback and the removal listener push one word, so the entries follow the order of
    // firing.
    std::vector<std::string> entries;

    void watch(Tween& tween) {
        tween.setOnStart(Callable([this] { entries.push_back("start"); }));
        tween.setOnRepeat(Callable([this] { entries.push_back("repeat"); }));
        tween.setOnComplete(Callable([this] { entries.push_back("complete"); }));
        tween.addEventListener(Event::REMOVE_FROM_JUGGLER,
                               Listener(this, [this] { entries.push_back("remove"); }));
    }
    long count(const std::string& entry) const { return std::count(entries.begin(), entries.end(), entry); }
};

TEST(Tween, LinearRunWritesEveryStepAndAnnouncesItsEndBeforeOnComplete) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 100);
    Journal journal;
    journal.watch(*tween);

    // Four steps of 0.25 over a total of 1.0 write x = 25, 50, 75 and 100 on the linear path from
    // 0.
    for (int i = 0; i < 4; ++i)
        tween->advanceTime(0.25);
    EXPECT_EQ(puppet->xWrites, (std::vector<double>{25, 50, 75, 100}));
    // start fires on the first step; at the end the removal is announced before onComplete runs.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start", "remove", "complete"}));
    EXPECT_TRUE(tween->isComplete());
    EXPECT_DOUBLE_EQ(tween->progress(), 1);

    // A step after completion writes nothing and does not complete again.
    tween->advanceTime(0.25);
    EXPECT_EQ(puppet->xWrites.size(), 4u);
    EXPECT_EQ(journal.count("complete"), 1);
}

TEST(Tween, OneLongStepEndsTheRunAndDropsWhatIsLeft) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 100);
    Journal journal;
    journal.watch(*tween);
    // The half second beyond the total is dropped: currentTime stops at 1.0 and x is written once,
    // at its end value.
    tween->advanceTime(1.5);
    EXPECT_EQ(puppet->xWrites, (std::vector<double>{100}));
    EXPECT_EQ(tween->currentTime(), 1.0);
    EXPECT_EQ(journal.count("complete"), 1);
}

TEST(Tween, DelayHoldsBackTheStartAndTheStartValueIsReadWhenItEnds) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 100);
    tween->setDelay(0.5);
    // A delay is held as negative current time, here -0.5, which counts up to zero before the run
    // starts.
    EXPECT_DOUBLE_EQ(tween->currentTime(), -0.5);
    Journal journal;
    journal.watch(*tween);

    // Now at -0.2, still inside the delay, so nothing is written and start has not fired.
    tween->advanceTime(0.3);
    EXPECT_TRUE(puppet->xWrites.empty());
    EXPECT_TRUE(journal.entries.empty());

    // The value the target has when the delay ends is where the run starts.
    puppet->setX(10);
    puppet->xWrites.clear();
    // This step crosses zero and reaches 0.1: start fires, x's start value is read as 10, and the
    // write is 10 + 0.1 * (100 - 10) = 19.
    tween->advanceTime(0.3);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start"}));
    ASSERT_EQ(puppet->xWrites.size(), 1u);
    EXPECT_NEAR(puppet->x(), 10 + 0.1 * 90, 1e-9);
}

TEST(Tween, SettingTheDelayTwiceKeepsOnlyTheLastOne) {
    Ref<Tween> tween = make<Tween>(nullptr, 1.0);
    tween->setDelay(1.0);
    tween->setDelay(0.25);
    // The second call replaces the delay rather than adding to it, giving -0.25 and not -1.25.
    EXPECT_DOUBLE_EQ(tween->currentTime(), -0.25);
    EXPECT_DOUBLE_EQ(tween->delay(), 0.25);
}

TEST(Tween, RepetitionsWithReverseAndPauses) {
    struct Case {
        const char* name;
        int repeatCount;
        bool reverse;
        double repeatDelay;
        double step;
        std::vector<double> xWrites;
        int repeats;
    };
    // Case one: half-second steps write 50 then 100, the reversed second run 50 then 0, and the
    // third 50 then 100; repeat fires between runs, twice for three runs. Case two: the 0.5 repeat
    // delay is two 0.25 steps without writes between two four-write runs.
    const Case cases[] = {
        {"three runs, every second one backwards", 3, true, 0, 0.5, {50, 100, 50, 0, 50, 100}, 2},
        {"two runs with a pause of two steps", 2, false, 0.5, 0.25, {25, 50, 75, 100, 25, 50, 75, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Puppet> puppet = make<Puppet>();
        Ref<Tween> tween = make<Tween>(puppet, 1.0);
        tween->animate("x", 100);
        tween->setRepeatCount(c.repeatCount);
        tween->setReverse(c.reverse);
        tween->setRepeatDelay(c.repeatDelay);
        Journal journal;
        journal.watch(*tween);
        // The 40-step cap stops a case that never completes from looping forever.
        for (int i = 0; i < 40 && !tween->isComplete(); ++i)
            tween->advanceTime(c.step);
        EXPECT_EQ(puppet->xWrites, c.xWrites);
        EXPECT_EQ(journal.count("start"), 1);
        EXPECT_EQ(journal.count("repeat"), c.repeats);
        EXPECT_EQ(journal.count("complete"), 1);
        EXPECT_EQ(journal.entries.back(), "complete");
    }
}

TEST(Tween, RepeatDelayStepsWriteNothing) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 100);
    tween->setRepeatCount(2);
    tween->setRepeatDelay(0.5);
    for (int i = 0; i < 4; ++i)
        tween->advanceTime(0.25);
    // After the run ends, the repeat delay appears as currentTime -0.5, just as a start delay
    // does.
    EXPECT_DOUBLE_EQ(tween->currentTime(), -0.5);
    tween->advanceTime(0.25);
    tween->advanceTime(0.25);
    EXPECT_EQ(puppet->xWrites.size(), 4u);
    EXPECT_EQ(puppet->x(), 100);
    tween->advanceTime(0.25);
    // The second run starts again from the original start value 0, so its first quarter writes 25
    // instead of continuing from 100.
    EXPECT_EQ(puppet->x(), 25);
}

TEST(Tween, EndlessRepetitionNeverCompletesEvenOverAVeryLongStep) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 0.001);
    tween->animate("x", 100);
    // A repeat count of 0 makes the tween repeat without end.
    tween->setRepeatCount(0);
    int repeats = 0;
    tween->setOnRepeat(Callable([&] { ++repeats; }));
    // A hundred thousand runs in one step: each is handled in turn, none on a deeper stack.
    tween->advanceTime(100.0005);
    // At 0.001 per run, 100 seconds hold 100000 whole runs; the last 0.0005 is half a run, so x
    // ends near 50.
    EXPECT_NEAR(repeats, 100000, 1);
    EXPECT_FALSE(tween->isComplete());
    EXPECT_NEAR(puppet->x(), 50, 0.01);
}

TEST(Tween, RoundToIntRoundsHalvesUp) {
    for (double end : {3.0, -3.0}) {
        Ref<Puppet> puppet = make<Puppet>();
        Ref<Tween> tween = make<Tween>(puppet, 1.0);
        tween->animate("x", end);
        tween->setRoundToInt(true);
        // Halfway gives 1.5 and -1.5; rounding halves upward gives 2 and -1, not the -2 that
        // rounding away from zero would give.
        tween->advanceTime(0.5);
        EXPECT_EQ(puppet->x(), end > 0 ? 2 : -1) << end;
    }
}

TEST(Tween, TheSamePropertyTwiceEndsAtTheLastValue) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 10);
    tween->animate("x", 20);
    tween->advanceTime(1);
    EXPECT_EQ(puppet->x(), 20);
    // x ends at the later 20, yet getEndValue still reports 10, so the second animate did not
    // replace the first entry's end value.
    EXPECT_EQ(tween->getEndValue("x"), 10);
}

TEST(Tween, ShortcutsAndAGameObjectsOwnProperty) {
    Ref<Wheel> wheel = make<Wheel>();
    Ref<Tween> tween = make<Tween>(wheel, 1.0);
    // moveTo sets x and y, scaleTo both scale axes and fadeTo alpha; spokes is a property of the
    // Wheel type, and animate accepts it too.
    tween->moveTo(10, 20);
    tween->scaleTo(3);
    tween->fadeTo(0);
    tween->animate("spokes", 8);
    tween->advanceTime(1);
    EXPECT_EQ(wheel->x(), 10);
    EXPECT_EQ(wheel->y(), 20);
    EXPECT_EQ(wheel->scaleX(), 3);
    EXPECT_EQ(wheel->scaleY(), 3);
    EXPECT_EQ(wheel->alpha(), 0);
    EXPECT_EQ(wheel->spokes(), 8);
    EXPECT_EQ(tween->getEndValue("spokes"), 8);
}

TEST(Tween, MisuseRaisesItsErrors) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    auto messageOf = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const platform::ArgumentError& error) {
            return error.message();
        }
        return "no error";
    };
    // Each message is compared word for word, so any change to an error text breaks these
    // expectations; an empty Transition is refused both by the setter and by the constructor.
    EXPECT_EQ(messageOf([&] { tween->getEndValue("x"); }), "The property 'x' is not animated");
    EXPECT_EQ(messageOf([&] { tween->animate("colour", 1); }), "Invalid property: colour");
    EXPECT_EQ(messageOf([&] { make<Tween>(puppet, 1.0, "bounce"); }), "Invalid transiton: bounce");
    EXPECT_EQ(messageOf([&] { tween->setTransitionFunc(Transition()); }),
              "Transition must be either a string or a function");
    EXPECT_EQ(messageOf([&] { make<Tween>(puppet, 1.0, Transition()); }),
              "Transition must be either a string or a function");
}

TEST(Tween, AnUnknownTransitionKeepsTheOneThereWas) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0, "easeIn");
    tween->animate("x", 100);
    tween->advanceTime(0.25);
    // An unknown name throws and leaves easeIn in place.
    EXPECT_THROW(tween->setTransition("bounce"), platform::ArgumentError);
    EXPECT_EQ(tween->transition(), "easeIn");
    // Still running, still easing in.
    tween->advanceTime(0.25);
    // At 0.5, easeIn gives 0.125, so x is 12.5 out of 100.
    EXPECT_DOUBLE_EQ(puppet->x(), 12.5);

    // A refused reset leaves no animation of the old target behind for the new one.
    Ref<Wheel> wheel = make<Wheel>();
    // reset throws, yet the target is already the wheel.
    EXPECT_THROW(tween->reset(wheel, 1.0, "bounce"), platform::ArgumentError);
    EXPECT_EQ(tween->target(), wheel.get());
    EXPECT_THROW(tween->getEndValue("x"), platform::ArgumentError);
    tween->advanceTime(0.5);
    EXPECT_EQ(wheel->x(), 0);
}

TEST(Tween, CustomTransitionFunction) {
    Ref<Puppet> puppet = make<Puppet>();
    // A function given in place of a name is reported as the transition "custom"; r squared at 0.5
    // gives x = 25.
    Ref<Tween> tween = make<Tween>(puppet, 1.0, [](double ratio) { return ratio * ratio; });
    EXPECT_EQ(tween->transition(), "custom");
    tween->animate("x", 100);
    tween->advanceTime(0.5);
    EXPECT_DOUBLE_EQ(puppet->x(), 25);
    tween->setTransition("linear");
    EXPECT_EQ(tween->transition(), "linear");
}

TEST(Tween, CallbacksGetTheirOwnArguments) {
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = make<Tween>(puppet, 1.0);
    tween->animate("x", 100);
    std::vector<std::string> calls;
    // onUpdate declares two parameters but its args list holds one value, so the second arrives as
    // null; onComplete declares one, so "done" is passed and 1 and 2 are dropped.
    tween->setOnUpdate(Callable([&](double a, const Value& b) {
        calls.push_back("update " + std::to_string(int(a)) + " " + b.toString());
    }));
    tween->setOnUpdateArgs(std::make_shared<platform::ValueList>(platform::ValueList{7}));
    tween->setOnComplete(Callable([&](const std::string& a) { calls.push_back("complete " + a); }));
    tween->setOnCompleteArgs(std::make_shared<platform::ValueList>(platform::ValueList{"done", 1, 2}));
    tween->advanceTime(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"update 7 null", "complete done"}));
}

TEST(Tween, WithoutATargetTimesAndCallbacksStillRun) {
    // With a null target, animate accepts any name, even colour, and records no property, while
    // the clock and callbacks still run.
    Ref<Tween> tween = make<Tween>(nullptr, 1.0);
    tween->animate("x", 100);
    tween->animate("colour", 1);
    Journal journal;
    journal.watch(*tween);
    tween->advanceTime(2);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start", "remove", "complete"}));
    EXPECT_THROW(tween->getEndValue("x"), platform::ArgumentError);
}

TEST(Tween, ThePoolHandsBackTheLastTweenResetAndKeepsNothingAlive) {
    Internal key;
    Ref<Puppet> puppet = make<Puppet>();
    Ref<Tween> tween = Tween::fromPool(puppet, 1.0, "easeOut", key);
    Ref<Tween> follow = make<Tween>(nullptr, 1.0);
    tween->animate("x", 5);
    tween->setNextTween(follow);
    tween->setOnComplete(Callable([] {}));
    tween->addEventListener("x", Listener(&key, [] {}));
    Tween* raw = tween.get();
    // Pooling clears the target, onComplete, transition function and listeners, but nextTween
    // still points at follow; puppet's count of 1 shows the pool holds no reference to it.
    Tween::toPool(std::move(tween), key);
    EXPECT_EQ(raw->target(), nullptr);
    EXPECT_FALSE(raw->onComplete());
    EXPECT_FALSE(raw->transitionFunc());
    EXPECT_FALSE(raw->hasEventListener("x"));
    EXPECT_EQ(raw->nextTween(), follow.get());
    EXPECT_EQ(puppet->refCount(), 1);

    std::size_t spare = Tween::poolSize(key);
    Ref<Tween> again = Tween::fromPool(nullptr, 2.0, "linear", key);
    // The next fromPool hands back that same object, lowers the pool size by one, and resets total
    // time, transition, repeat count and current time.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(Tween::poolSize(key), spare - 1);
    EXPECT_EQ(again->totalTime(), 2.0);
    EXPECT_EQ(again->transition(), "linear");
    EXPECT_EQ(again->repeatCount(), 1);
    EXPECT_EQ(again->currentTime(), 0);

    // A refused transition does not lose the pooled tween.
    Tween::toPool(std::move(again), key);
    // An unknown transition throws and the tween stays in the pool, so the size is back to spare.
    EXPECT_THROW(Tween::fromPool(nullptr, 1.0, "bounce", key), platform::ArgumentError);
    EXPECT_EQ(Tween::poolSize(key), spare);
    again = Tween::fromPool(nullptr, 1.0, "linear", key);
    // Drops the link to follow that survived pooling.
    again->setNextTween(nullptr);
}

} // namespace
