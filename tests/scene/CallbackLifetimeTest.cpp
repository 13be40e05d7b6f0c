// Callbacks that fire after their owner was dropped: a listener removed and freed by an earlier
// listener of the same dispatch, delayed and repeated calls, a tween's completion. Each case
// here read freed memory before owners were pinned and callables held them weakly; run under
// AddressSanitizer, a regression shows as a report, not only as a failed expectation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/DelayedCall.h"
#include "scene/EventDispatcher.h"
#include "scene/Juggler.h"
#include "scene/Tween.h"

namespace {

using namespace engine;
using platform::Callable;
using platform::make;

// A screen part that records what it hears and whether it still exists.
class Part : public EventDispatcher {
public:
    Part(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    ~Part() override { mLog.push_back(mName + " gone"); }

    void hear() { mLog.push_back(mName + " heard"); }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

TEST(CallbackLifetime, AListenerRemovedAndDroppedDuringADispatchIsCalledOnALiveObject) {
    std::vector<std::string> log;
    auto game = make<EventDispatcher>();
    Ref<Part> hud = make<Part>("hud", log);
    auto screen = make<Part>("screen", log);
    const Listener hudListener = Listener::bind<&Part::hear>(hud.get());
    // The screen tears its HUD down on "gameOver" while the HUD listens for the same event.
    game->addEventListener("gameOver", Listener::bind(screen.get(), [&] {
                               log.push_back("screen tears down");
                               game->removeEventListener("gameOver", hudListener);
                               hud = nullptr;
                           }));
    game->addEventListener("gameOver", hudListener);

    game->dispatchEventWith("gameOver");
    // The HUD was listening when the dispatch began, so it still hears it; it goes after.
    EXPECT_EQ(log, (std::vector<std::string>{"screen tears down", "hud heard", "hud gone"}));

    log.clear();
    game->dispatchEventWith("gameOver");
    EXPECT_EQ(log, (std::vector<std::string>{"screen tears down"}));
}

TEST(CallbackLifetime, AListenerBoundToAGoneOwnerIsSkipped) {
    std::vector<std::string> log;
    auto game = make<EventDispatcher>();
    Ref<Part> forgetful = make<Part>("forgetful", log);
    // Bound both ways; the owner goes without removing either.
    game->addEventListener("tick", Listener::bind<&Part::hear>(forgetful.get()));
    Part* raw = forgetful.get();
    game->addEventListener("tick", Listener::bind(raw, [raw] { raw->hear(); }));
    forgetful = nullptr;
    log.clear();
    game->dispatchEventWith("tick");
    EXPECT_TRUE(log.empty());
}

TEST(CallbackLifetime, DelayedCallsOfAGoneOwnerAreDroppedQuietly) {
    std::vector<std::string> log;
    auto juggler = make<Juggler>();
    Ref<Part> menu = make<Part>("menu", log);
    juggler->delayCall(Callable::bind<&Part::hear>(menu.get()), 1.0);
    Part* raw = menu.get();
    DelayedCall* repeat = juggler->repeatCall(Callable::bind(raw, [raw] { raw->hear(); }), 0.5, 0);
    juggler->advanceTime(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"menu heard"}));

    menu = nullptr;
    log.clear();
    juggler->advanceTime(1.0);
    juggler->advanceTime(1.0);
    EXPECT_TRUE(log.empty());
    // The endless repeat leaves the juggler instead of ticking for nothing for ever.
    EXPECT_FALSE(juggler->contains(repeat));
}

TEST(CallbackLifetime, ATweensCompletionBoundToAGoneScreenIsDropped) {
    std::vector<std::string> log;
    auto juggler = make<Juggler>();
    Ref<Part> screen = make<Part>("screen", log);
    auto target = make<Part>("target", log);
    Tween* tween = juggler->tween(target, 1.0, {{"onComplete", Callable::bind<&Part::hear>(screen.get())}});
    ASSERT_NE(tween, nullptr);
    screen = nullptr;
    log.clear();
    juggler->advanceTime(2.0);
    EXPECT_TRUE(log.empty());
}

TEST(CallbackLifetime, ACallbackThatDropsItsOwnerFinishesOnALiveOwner) {
    std::vector<std::string> log;
    auto juggler = make<Juggler>();
    Ref<Part> popup = make<Part>("popup", log);
    Part* raw = popup.get();
    juggler->delayCall(Callable::bind(raw,
                                      [&, raw] {
                                          popup = nullptr;
                                          raw->hear();
                                      }),
                       1.0);
    juggler->advanceTime(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"popup heard", "popup gone"}));
}

TEST(CallbackLifetime, OneLambdaUnderOneKeyIsOneListenerEachKeyItsOwn) {
    auto stage = make<EventDispatcher>();
    int owner = 0;
    int tiles[3] = {0, 0, 0};
    int heard = 0;
    for (int& tile : tiles)
        stage->addEventListener("tick", Listener(&owner, [&heard, &tile] { ++heard, ++tile; }));
    stage->dispatchEventWith("tick");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(tiles[0], 1);

    // Keyed by what each stands for, the same lambda registers once per key and is removed
    // the same way.
    auto keyed = [&](int& tile) { return Listener(&tile, [&heard, &tile] { ++heard, ++tile; }); };
    stage->removeEventListeners();
    for (int& tile : tiles)
        stage->addEventListener("tick", keyed(tile));
    heard = 0;
    stage->dispatchEventWith("tick");
    EXPECT_EQ(heard, 3);
    stage->removeEventListener("tick", keyed(tiles[1]));
    heard = 0;
    stage->dispatchEventWith("tick");
    EXPECT_EQ(heard, 2);
}

} // namespace
