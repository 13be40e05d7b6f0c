// Thousands of random operations on listeners, delayed calls and tweens whose owners come and go
// while events are dispatched and frames run, as screens do. Callbacks themselves remove other
// listeners, drop owners and dispatch again. Run under the sanitizers, a callback that reaches a
// freed owner shows as a report; the end checks that nothing calls back once every owner is gone.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/Juggler.h"
#include "scene/Sprite.h"
#include "scene/Tween.h"
#include "tests/scene/AnimationTarget.h"
#include "tests/support/StageFixture.h"

namespace {

using namespace engine;
using platform::Callable;
using platform::make;

constexpr int kCallbackNodes = 12;
constexpr int kOwners = 16;
const std::string kTypes[] = {"a", "b", Event::ENTER_FRAME};

class CallbackRandom : public testing_support::StageFixture {
protected:
    // A screen part with a property to tween: everything it registers is bound to it, and it
    // never unregisters.
    class Owner : public testing_anim::Puppet {
    public:
        explicit Owner(int& calls) : mCalls(calls) {}
        void hear() { ++mCalls; }

    private:
        int& mCalls;
    };

    CallbackRandom() {
        nodes.push_back(stage);
        for (int i = 1; i < kCallbackNodes; ++i) {
            nodes.push_back(make<Sprite>());
            stage->addChild(nodes.back());
        }
        owners.resize(kOwners);
    }

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    DisplayObject* anyNode() { return nodes[static_cast<std::size_t>(pick(0, kCallbackNodes - 1))].get(); }
    const std::string& anyType() { return kTypes[pick(0, 2)]; }

    // A live owner, made in an empty slot when the slot picked has none.
    Owner* anyOwner() {
        const int slot = pick(0, kOwners - 1);
        Ref<Owner>& owner = owners[static_cast<std::size_t>(slot)];
        if (!owner) owner = make<Owner>(mCalls);
        return owner.get();
    }

    // The two ways a callback is bound to its owner; equal listeners are made the same way.
    Listener listenerOf(Owner* owner, bool method) {
        if (method) return Listener::bind<&Owner::hear>(owner);
        return Listener::bind(owner, [this, owner] {
            owner->hear();
            if (mDepth < 3 && pick(0, 3) == 0) {
                ++mDepth;
                step();
                --mDepth;
            }
        });
    }

    void frame() {
        stage->advanceTime(1.0 / 60);
        juggler->advanceTime(1.0 / 60 * pick(1, 40));
    }

    void step() {
        switch (pick(0, 13)) {
        case 0:
        case 1:
        case 2:
            anyNode()->addEventListener(anyType(), listenerOf(anyOwner(), pick(0, 1) == 0));
            break;
        case 3:
        case 4:
            anyNode()->removeEventListener(anyType(), listenerOf(anyOwner(), pick(0, 1) == 0));
            break;
        case 5:
        case 6:
            owners[static_cast<std::size_t>(pick(0, kOwners - 1))] = nullptr;
            break;
        case 7: {
            Owner* owner = anyOwner();
            if (pick(0, 1) == 0)
                juggler->delayCall(Callable::bind<&Owner::hear>(owner), 0.01 * pick(1, 50));
            else
                juggler->repeatCall(Callable::bind(owner, [owner] { owner->hear(); }), 0.01 * pick(1, 30),
                                    pick(0, 3));
            break;
        }
        case 8: {
            Owner* target = anyOwner();
            juggler->tween(Ref<platform::Object>(target), 0.01 * pick(1, 50),
                           {{"x", pick(0, 100)}, {"onComplete", Callable::bind<&Owner::hear>(anyOwner())}});
            break;
        }
        case 9:
        case 10:
            anyNode()->dispatchEventWith(anyType(), pick(0, 1) == 0);
            break;
        case 11:
            frame();
            break;
        case 12: {
            DisplayObject* node = nodes[static_cast<std::size_t>(pick(1, kCallbackNodes - 1))].get();
            if (pick(0, 1) == 0)
                node->removeFromParent();
            else if (auto* parent = dynamic_cast<DisplayObjectContainer*>(anyNode());
                     parent && parent != node)
                parent->addChild(node);
            break;
        }
        case 13:
            anyNode()->removeEventListeners(pick(0, 1) ? std::string_view(anyType()) : std::string_view());
            break;
        }
    }

    std::mt19937 random{20261213};
    std::vector<Ref<DisplayObject>> nodes;
    std::vector<Ref<Owner>> owners;
    Ref<Juggler> juggler = make<Juggler>();
    int mDepth = 0;
    int mCalls = 0;
};

TEST_F(CallbackRandom, CallbacksNeverOutliveTheirOwners) {
    for (int i = 0; i < 6000; ++i) {
        try {
            step();
        } catch (const platform::ArgumentError& error) {
            // A node added into its own subtree is refused.
            EXPECT_TRUE(error.message().starts_with("An object cannot be added as a child"))
                << error.message();
        }
        ASSERT_FALSE(HasFailure()) << "after step " << i;
    }
    EXPECT_GT(mCalls, 1000);

    // With every owner gone (tweens still running hold their targets until they end), nothing
    // registered calls back any more, though nothing was unregistered.
    for (Ref<Owner>& owner : owners)
        owner = nullptr;
    juggler->advanceTime(100);
    const int calls = mCalls;
    for (int i = 0; i < 60; ++i) {
        frame();
        for (const Ref<DisplayObject>& node : nodes)
            for (const std::string& type : kTypes)
                node->dispatchEventWith(type, true);
    }
    EXPECT_EQ(mCalls, calls);
}

} // namespace
