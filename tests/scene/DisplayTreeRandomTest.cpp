// Thousands of random tree operations on fifty nodes, with the parent/child invariants checked
// after every step. Run under the sanitizers, this also shows that no operation reads or frees
// anything it should not.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "scene/EnterFrameEvent.h"
#include "scene/Sprite.h"
#include "tests/support/StageFixture.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using testing_support::TestBox;

// Index 0 of the nodes vector is the stage, so the constructor adds 49 more nodes at indices 1 to
// 49.
constexpr int kTreeNodes = 50;

// Holds every node by a strong reference in nodes, so a node that is removed or disposed stays
// alive while the tree may still point at it. frames keeps one enterFrame counter per node index.
class DisplayTreeRandom : public testing_support::StageFixture {
protected:
    // The stage from StageFixture goes in first, so anyChild, which picks from index 1 up, can
    // never choose the stage as a child.
    DisplayTreeRandom() {
        nodes.push_back(stage);
        for (int i = 1; i < kTreeNodes; ++i) {
            Ref<DisplayObject> node;
            // Every third index (3, 6, …, 48) becomes a TestBox with a size taken from i; for
            // example i = 9 gives 1 + 2 = 3 by 2 + 4 = 6. The other indices become Sprites.
            if (i % 3 == 0)
                node = make<TestBox>(1 + i % 7, 2 + i % 5);
            else
                node = make<Sprite>();
            // The name is the index as text, so checkTree's failure message can name the node.
            node->setName(std::to_string(i));
            // Puts nodes at x from 0 to 10, so the hitTest and getTransformationMatrix steps see
            // differing positions.
            node->setX(i % 11);
            nodes.push_back(node);
        }
        // One counter per node, matched to nodes by index.
        frames.assign(kTreeNodes, 0);
    }

    // Both bounds are inclusive, so pick(0, 2) yields 0, 1 or 2. It draws from the seeded random
    // member, so each run replays the same operations.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    DisplayObject* anyNode() { return nodes[static_cast<std::size_t>(pick(0, kTreeNodes - 1))].get(); }
    DisplayObject* anyChild() { return nodes[static_cast<std::size_t>(pick(1, kTreeNodes - 1))].get(); }
    // Loops until a draw lands on a container. It always ends, because index 0 is the stage, which
    // is a container.
    DisplayObjectContainer* anyContainer() {
        for (;;)
            if (auto* container = dynamic_cast<DisplayObjectContainer*>(anyNode())) return container;
    }
    // Maps a pointer back to its slot in nodes, so a comparator or listener can find that node's
    // key or counter. It returns -1 only for a node that is not in nodes.
    int indexOf(DisplayObject* node) const {
        for (int i = 0; i < kTreeNodes; ++i)
            if (nodes[static_cast<std::size_t>(i)].get() == node) return i;
        return -1;
    }

    // One random operation; refused ones raise the errors the operations document.
    void step() {
        // The stage takes a third of the additions, so most of the tree is on it most of the time.
        DisplayObjectContainer* container = pick(0, 2) == 0 ? stage.get() : anyContainer();
        // n is read before the switch so that index ranges can reach one past either end, for
        // example -1 and n + 1, and provoke "Invalid child index".
        int n = container->numChildren();
        // Twenty weighted outcomes: cases 0 to 5 add children (6 in 20), and the rest remove,
        // reorder, dispose, change listeners or query.
        switch (pick(0, 19)) {
        case 0:
        case 1:
        case 2:
        case 3:
            container->addChild(anyChild());
            break;
        case 4:
        case 5:
            container->addChildAt(anyChild(), pick(-1, n + 1));
            break;
        case 6:
            container->removeChild(anyChild());
            break;
        case 7:
            // An index of n is one past the last child, and -1 is below the first, so both ends
            // are tried.
            container->removeChildAt(pick(-1, n));
            break;
        case 8:
            anyChild()->removeFromParent();
            break;
        case 9:
            // Runs in only one of five draws, so bulk removal does not strip the tree too often.
            if (pick(0, 4) == 0) container->removeChildren(pick(0, n), pick(-1, n));
            break;
        case 10:
            // The range -n-1 to n+1 includes negative indices as well as indices one past the end.
            container->setChildIndex(anyChild(), pick(-n - 1, n + 1));
            break;
        case 11:
            container->swapChildrenAt(pick(0, n), pick(0, n));
            break;
        case 12:
        case 13: {
            // Each node gets a random key from 0 to 3, so ties are common. The comparator returns
            // the difference of the keys, which is negative, zero or positive.
            std::vector<int> keys(kTreeNodes);
            for (int& key : keys)
                key = pick(0, 3);
            container->sortChildren([&](DisplayObject* a, DisplayObject* b) {
                return double(keys[static_cast<std::size_t>(indexOf(a))] -
                              keys[static_cast<std::size_t>(indexOf(b))]);
            });
            break;
        }
        case 14:
            // Only one draw in four of this case disposes a node.
            if (pick(0, 3) == 0) anyChild()->dispose();
            break;
        case 15:
        case 16: {
            // The listener's key is the address of the node's frames slot. checkFrames expects
            // exactly one call per frame, so adding again with the same key must not add a second
            // listener.
            DisplayObject* node = anyNode();
            int i = indexOf(node);
            node->addEventListener(Event::ENTER_FRAME,
                                   Listener(&frames[static_cast<std::size_t>(i)],
                                            [this, i] { ++frames[static_cast<std::size_t>(i)]; }));
            break;
        }
        case 17:
            // Either removes just the enterFrame listeners or, with an empty type, every listener
            // on the node.
            anyNode()->removeEventListeners(pick(0, 1) ? std::string_view(Event::ENTER_FRAME)
                                                       : std::string_view());
            break;
        case 18:
            // The result is discarded. A pair of nodes in different trees is refused with "Object
            // not connected to target", which stepAllowingRefusals accepts.
            anyChild()->getTransformationMatrix(anyNode());
            break;
        case 19:
            stage->hitTest(platform::Point(pick(-1, 12), pick(-1, 12)), pick(0, 1) == 0);
            break;
        }
    }

    // Accepts only the listed refusals; any other exception escapes and fails the test.
    // starts_with is used because the self-add message carries more text after it.
    void stepAllowingRefusals() {
        try {
            step();
        } catch (const platform::RangeError& error) {
            EXPECT_EQ(error.message(), "Invalid child index");
        } catch (const platform::ArgumentError& error) {
            const std::string& message = error.message();
            EXPECT_TRUE(message == "Not a child of this container" ||
                        message == "Object not connected to target" ||
                        message.starts_with("An object cannot be added as a child to itself"))
                << message;
        }
    }

    void checkTree() {
        int withParent = 0;
        int children = 0;
        for (const Ref<DisplayObject>& node : nodes) {
            int depth = 0;
            // A chain of parents longer than 50 must repeat a node, so reaching depth kTreeNodes +
            // 1 means a cycle.
            for (DisplayObject* up = node.get(); up; up = up->parent())
                ASSERT_LT(++depth, kTreeNodes + 1) << "a cycle";
            if (DisplayObjectContainer* parent = node->parent()) {
                ++withParent;
                int found = 0;
                for (int i = 0; i < parent->numChildren(); ++i)
                    found += parent->getChildAt(i) == node.get();
                ASSERT_EQ(found, 1) << "node " << node->name() << " in its parent's list";
            }
            if (auto* container = dynamic_cast<DisplayObjectContainer*>(node.get())) {
                children += container->numChildren();
                for (int i = 0; i < container->numChildren(); ++i)
                    ASSERT_EQ(container->getChildAt(i)->parent(), container);
            }
        }
        // Each parented node was found exactly once in its own parent's list, and each listed
        // child points back to its container. So equal totals mean no node also sits in a second
        // list.
        ASSERT_EQ(children, withParent);
        ASSERT_EQ(stage->parent(), nullptr);
    }

    // Every node that listens for "enterFrame" and is on the stage hears each frame once.
    void checkFrames() {
        // Clears the counters, then runs one frame of 1/60 second.
        std::fill(frames.begin(), frames.end(), 0);
        stage->advanceTime(1.0 / 60);
        for (int i = 0; i < kTreeNodes; ++i) {
            DisplayObject* node = nodes[static_cast<std::size_t>(i)].get();
            int expected = node->hasEventListener(Event::ENTER_FRAME) && node->stage() ? 1 : 0;
            ASSERT_EQ(frames[static_cast<std::size_t>(i)], expected) << "node " << i;
        }
    }

    // A fixed seed makes any failure reproducible.
    std::mt19937 random{20261212};
    std::vector<Ref<DisplayObject>> nodes;
    std::vector<int> frames;
};

// Checks the tree and the enterFrame delivery after each of 4000 random steps.
TEST_F(DisplayTreeRandom, OperationsKeepTheTreeAndTheEnterFrameListConsistent) {
    for (int i = 0; i < 4000; ++i) {
        stepAllowingRefusals();
        ASSERT_NO_FATAL_FAILURE(checkTree()) << "after step " << i;
        ASSERT_NO_FATAL_FAILURE(checkFrames()) << "after step " << i;
    }
}

TEST_F(DisplayTreeRandom, ListenersThatChangeTheTreeCannotBreakIt) {
    // Every join and leave may set off further random operations, a few levels deep.
    int depth = 0;
    // Every node listens for all four join and leave events, keyed by its own pointer. depth is
    // shared by reference across all these listeners.
    for (const Ref<DisplayObject>& node : nodes) {
        for (const std::string* type :
             {&Event::ADDED, &Event::REMOVED, &Event::ADDED_TO_STAGE, &Event::REMOVED_FROM_STAGE})
            node->addEventListener(*type, Listener(node.get(), [this, &depth] {
                // Recursion stops three levels deep, and only one event in three starts a nested
                // step.
                if (depth >= 3 || pick(0, 2) != 0) return;
                ++depth;
                stepAllowingRefusals();
                --depth;
            }));
    }
    for (int i = 0; i < 3000; ++i) {
        stepAllowingRefusals();
        ASSERT_NO_FATAL_FAILURE(checkTree()) << "after step " << i;
    }
}

} // namespace
