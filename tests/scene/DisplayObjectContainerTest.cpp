/*
 * Tests DisplayObjectContainer through Sprite with TestBox children: index rules and their errors,
 * the added and stage events raised when children join or leave, listeners that change the tree
 * while it changes, cycle checks, stable sorting, broadcasts, bounds, hit testing, rendering and
 * disposal. Small helpers build containers of children named by digits and read their order back
 * as one string, so each case compares the whole child list at once. A recording helper logs
 * events by receiver name, so their order can be checked.
 */
#include "scene/DisplayObjectContainer.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "render/FragmentFilter.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"
#include "tests/support/RecordingSupport.h"
#include "tests/support/TestBox.h"

namespace {

using namespace engine;
using platform::make;
using platform::Point;
using platform::Rectangle;
using testing_support::RecordingSupport;
using testing_support::TestBox;

using Log = std::vector<std::string>;

// A container with named boxes "0", "1", ... as children.
Ref<Sprite> spriteWith(int count) {
    Ref<Sprite> sprite = make<Sprite>();
    for (int i = 0; i < count; ++i) {
        Ref<TestBox> box = make<TestBox>();
        box->setName(std::to_string(i));
        sprite->addChild(box);
    }
    return sprite;
}

// Joins child names in index order; with single-digit names, "41230" reads as the whole list.
std::string names(const DisplayObjectContainer& container) {
    std::string result;
    for (int i = 0; i < container.numChildren(); ++i)
        result += container.getChildAt(i)->name();
    return result;
}

// Logs "<object name> <event type>" for every given type the object receives.
void record(DisplayObject* object, Log& log, std::initializer_list<const char*> types) {
    for (const char* type : types)
        object->addEventListener(type, Listener(&log, [&log, object](Event* event) {
                                     // The receiver's name is logged, not the origin's, so a
                                     // bubbling event shows once for each listening ancestor it
                                     // reaches.
                                     if (event->currentTarget() == object)
                                         log.push_back(object->name() + " " + event->type());
                                 }));
}

// Fails the test if body returns normally; only platform::Error is caught, so any other exception
// escapes and fails the test as well.
template <class Body> void expectError(Body body, const std::string& message) {
    try {
        body();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), message);
    }
}

TEST(DisplayObjectContainer, IndexEdgeCases) {
    struct Case {
        const char* name;
        void (*operation)(Sprite&);
        const char* error; // none: the operation succeeds
        const char* order; // the children afterwards
    };
    // Every case starts from children "01234". A negative setChildIndex counts from the end of the
    // list without the moved child, so -1 puts child 4 before 3 and -40 ends at 0; index 5 moves
    // to the end. removeChildren takes an inclusive range, and a start past the end removes
    // nothing. A stranger moved to -1 raises nothing, while one moved to 0 does.
    const Case cases[] = {
        {"addChildAt past the end", [](Sprite& s) { s.addChildAt(make<TestBox>(), 6); },
         "Invalid child index", "01234"},
        {"addChildAt below 0", [](Sprite& s) { s.addChildAt(make<TestBox>(), -1); }, "Invalid child index",
         "01234"},
        {"addChildAt the end",
         [](Sprite& s) {
             Ref<TestBox> box = make<TestBox>();
             box->setName("x");
             s.addChildAt(box, 5);
         },
         nullptr, "01234x"},
        {"removeChildAt the end", [](Sprite& s) { s.removeChildAt(5); }, "Invalid child index", "01234"},
        {"getChildAt -1", [](Sprite& s) { s.getChildAt(-1); }, "Invalid child index", "01234"},
        {"swapChildrenAt with one bad index", [](Sprite& s) { s.swapChildrenAt(0, 5); },
         "Invalid child index", "01234"},
        {"swapChildrenAt", [](Sprite& s) { s.swapChildrenAt(0, 4); }, nullptr, "41230"},
        {"swapChildren with a stranger", [](Sprite& s) { s.swapChildren(s.getChildAt(0), make<TestBox>()); },
         "Not a child of this container", "01234"},
        {"setChildIndex to numChildren", [](Sprite& s) { s.setChildIndex(s.getChildAt(1), 5); }, nullptr,
         "02341"},
        {"setChildIndex -1", [](Sprite& s) { s.setChildIndex(s.getChildAt(4), -1); }, nullptr, "01243"},
        {"setChildIndex far below", [](Sprite& s) { s.setChildIndex(s.getChildAt(3), -40); }, nullptr,
         "30124"},
        {"setChildIndex of a stranger", [](Sprite& s) { s.setChildIndex(make<TestBox>(), 0); },
         "Not a child of this container", "01234"},
        {"setChildIndex of a stranger to -1", [](Sprite& s) { s.setChildIndex(make<TestBox>(), -1); },
         nullptr, "01234"},
        {"removeChildren(1, 2)", [](Sprite& s) { s.removeChildren(1, 2); }, nullptr, "034"},
        {"removeChildren(3)", [](Sprite& s) { s.removeChildren(3); }, nullptr, "012"},
        {"removeChildren()", [](Sprite& s) { s.removeChildren(); }, nullptr, ""},
        {"removeChildren from past the end", [](Sprite& s) { s.removeChildren(7, 2); }, nullptr, "01234"},
        {"removeChild of a stranger", [](Sprite& s) { s.removeChild(make<TestBox>()); }, nullptr, "01234"},
        {"addChild of a child", [](Sprite& s) { s.addChild(s.getChildAt(0)); }, nullptr, "12340"},
        {"addChild of nothing", [](Sprite& s) { s.addChild(nullptr); }, "Child must not be null", "01234"},
    };
    // A fresh sprite per case keeps the cases independent; the parent check runs after failures
    // too, so an error must leave every link intact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Sprite> sprite = spriteWith(5);
        if (c.error)
            expectError([&] { c.operation(*sprite); }, c.error);
        else
            c.operation(*sprite);
        EXPECT_EQ(names(*sprite), c.order);
        for (int i = 0; i < sprite->numChildren(); ++i)
            EXPECT_EQ(sprite->getChildAt(i)->parent(), sprite.get());
    }

    Ref<Sprite> empty = make<Sprite>();
    empty->removeChildren();
    EXPECT_EQ(empty->numChildren(), 0);
    Ref<TestBox> stranger = make<TestBox>();
    // Removing a non-child raises nothing and still returns the object.
    EXPECT_EQ(empty->removeChild(stranger), stranger);
    EXPECT_EQ(spriteWith(3)->getChildByName("1")->name(), "1");
    EXPECT_EQ(spriteWith(3)->getChildByName("7"), nullptr);
}

TEST(DisplayObjectContainer, JoinAndLeaveEventsInOrder) {
    Ref<Stage> stage = make<Stage>(100, 100);
    Ref<Sprite> a = make<Sprite>(), b = make<Sprite>(), inner = make<Sprite>();
    Ref<TestBox> leaf = make<TestBox>();
    a->setName("a");
    b->setName("b");
    inner->setName("inner");
    leaf->setName("leaf");
    Log log;
    const auto all = {"added", "addedToStage", "removed", "removedFromStage"};
    for (DisplayObject* object :
         std::initializer_list<DisplayObject*>{a.get(), b.get(), inner.get(), leaf.get()})
        record(object, log, all);

    // Off the stage: "added" only.
    inner->addChild(leaf);
    EXPECT_EQ(log, (Log{"leaf added", "inner added"}));
    log.clear();

    // Onto the stage: every listening descendant, parents first.
    stage->addChild(inner);
    EXPECT_EQ(log, (Log{"inner added", "inner addedToStage", "leaf addedToStage"}));

    stage->addChild(a);
    stage->addChild(b);
    a->addChild(inner);
    log.clear();

    // A move between two containers on the stage.
    b->addChild(inner);
    // removed bubbles from inner to its old parent a before the stage-leave events reach inner and
    // leaf; arrival in b then repeats the pattern with added and addedToStage.
    EXPECT_EQ(log, (Log{"inner removed", "a removed", "inner removedFromStage", "leaf removedFromStage",
                        "inner added", "b added", "inner addedToStage", "leaf addedToStage"}));
    log.clear();

    // Within one container: a move, no events.
    b->addChild(make<TestBox>());
    log.clear();
    b->addChild(inner);
    // inner was at 0; re-adding it moves it behind the new box, to index 1.
    EXPECT_EQ(b->getChildIndex(inner.get()), 1);
    EXPECT_EQ(log, Log{});

    // The second argument disposes inner after removing it; the leave events are still delivered
    // first, and disposal reaches leaf too.
    b->removeChild(inner, true);
    EXPECT_EQ(log, (Log{"inner removed", "b removed", "inner removedFromStage", "leaf removedFromStage"}));
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_FALSE(leaf->hasEventListener("added")) << "disposed with its container";
}

TEST(DisplayObjectContainer, ListenersThatChangeTheTreeDuringRemoval) {
    Ref<Sprite> sprite = spriteWith(3);
    Ref<DisplayObject> first = sprite->getChildAt(0);
    Ref<DisplayObject> second = sprite->getChildAt(1);
    // Removing second from inside first's removed listener must still leave both detached and only
    // "2" in the list.
    first->addEventListener("removed", Listener(&sprite, [&] { sprite->removeChild(second); }));
    sprite->removeChildAt(0);
    EXPECT_EQ(names(*sprite), "2");
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(second->parent(), nullptr);

    // A listener that puts the child into another container wins: the child stays there.
    Ref<Sprite> other = make<Sprite>();
    Ref<DisplayObject> third = sprite->getChildAt(0);
    bool moved = false;
    third->addEventListener("removed", Listener(&other, [&] {
                                // The flag lets the listener act only once, in case moving the
                                // child raises removed again.
                                if (!std::exchange(moved, true)) other->addChild(third);
                            }));
    sprite->removeChildAt(0);
    EXPECT_EQ(sprite->numChildren(), 0);
    EXPECT_EQ(other->numChildren(), 1);
    EXPECT_EQ(third->parent(), other.get());
}

TEST(DisplayObjectContainer, ACycleIsRefusedBeforeAnythingChanges) {
    Ref<Stage> stage = make<Stage>(100, 100);
    Ref<Sprite> top = spriteWith(2);
    Ref<Sprite> middle = spriteWith(1);
    Ref<Sprite> bottom = make<Sprite>();
    stage->addChild(top);
    top->addChild(middle);
    middle->addChild(bottom);
    Log log;
    top->setName("top");
    record(top.get(), log, {"added", "addedToStage", "removed", "removedFromStage"});

    const std::string message = "An object cannot be added as a child to itself or one of its children (or "
                                "children's children, etc.)";
    // Three forms of cycle: a grand-ancestor under its descendant, a container into itself, and a
    // parent under its own child.
    expectError([&] { bottom->addChild(top); }, message);
    expectError([&] { middle->addChildAt(middle, 0); }, message);
    expectError([&] { middle->addChild(top); }, message);

    // No events and no partial moves: every link and index is as before.
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(top->parent(), stage.get());
    // top still holds "0", "1" and then middle, and middle holds "0" and bottom.
    EXPECT_EQ(top->getChildIndex(middle.get()), 2);
    EXPECT_EQ(middle->parent(), top.get());
    EXPECT_EQ(middle->numChildren(), 2);
    EXPECT_TRUE(top->contains(bottom.get()));
    // contains counts an object as containing itself.
    EXPECT_TRUE(top->contains(top.get()));
    EXPECT_FALSE(bottom->contains(top.get()));
}

TEST(DisplayObjectContainer, SortingIsStable) {
    Ref<Sprite> sprite = spriteWith(9);
    // The comparator returns a double, negative, zero or positive; with all ties, the original
    // order stays.
    sprite->sortChildren([](DisplayObject*, DisplayObject*) { return 0.0; });
    EXPECT_EQ(names(*sprite), "012345678");

    // By remainder modulo 3: ties keep their order.
    auto key = [](DisplayObject* object) { return std::stoi(object->name()) % 3; };
    sprite->sortChildren([&](DisplayObject* a, DisplayObject* b) { return double(key(a) - key(b)); });
    // Keys 0, 1 and 2 group 0 3 6, 1 4 7 and 2 5 8 in their existing order; the reversed sort
    // keeps each group's order from this result.
    EXPECT_EQ(names(*sprite), "036147258");
    sprite->sortChildren([&](DisplayObject* a, DisplayObject* b) { return double(key(b) - key(a)); });
    EXPECT_EQ(names(*sprite), "258147036");
}

TEST(DisplayObjectContainer, ComparisonsThatChangeTheListLoseNothing) {
    Ref<Sprite> sprite = spriteWith(6);
    Ref<Sprite> other = spriteWith(4);
    int calls = 0;
    sprite->sortChildren([&](DisplayObject* a, DisplayObject* b) {
        // A nested sort shares the buffer, and a removal changes the list being sorted.
        other->sortChildren(
            [](DisplayObject* x, DisplayObject* y) { return y->name() < x->name() ? -1.0 : 1.0; });
        if (++calls == 3) sprite->removeChildAt(0);
        return b->name() < a->name() ? -1.0 : 1.0;
    });
    EXPECT_EQ(names(*sprite), "12345") << "the removal stands, the sorted order is dropped";
    // other ends in descending name order, unaffected by the outer sort it ran inside.
    EXPECT_EQ(names(*other), "3210");

    // A comparison that throws leaves the list as it was.
    EXPECT_THROW(
        sprite->sortChildren([](DisplayObject*, DisplayObject*) -> double { throw platform::Error("x"); }),
        platform::Error);
    EXPECT_EQ(names(*sprite), "12345");
    // A later sort still works, so neither the interrupted nor the failed sort left stale state
    // behind.
    sprite->sortChildren(
        [](DisplayObject* a, DisplayObject* b) { return b->name() < a->name() ? -1.0 : 1.0; });
    EXPECT_EQ(names(*sprite), "54321");
}

TEST(DisplayObjectContainer, Broadcasts) {
    Ref<Sprite> top = spriteWith(2);
    Ref<Sprite> nested = spriteWith(2);
    top->setName("top");
    nested->setName("n");
    // top's children become "0", "n", "1", and n holds "0" and "1".
    top->addChildAt(nested, 1);
    Log log;
    for (DisplayObject* object :
         std::initializer_list<DisplayObject*>{top.get(), nested.get(), nested->getChildAt(0),
                                               nested->getChildAt(1), top->getChildAt(0), top->getChildAt(2)})
        record(object, log, {"x", "y"});

    Ref<TestBox> late = make<TestBox>();
    late->setName("late");
    record(late.get(), log, {"x"});
    // Runs after the record listener on top's first child, so "0 x" is logged before this adds
    // late, broadcasts y on n and removes top's "1".
    top->getChildAt(0)->addEventListener("x", Listener(&late, [&] {
                                             // Joins during the broadcast: not a receiver of this one. The
                                             // nested broadcast runs whole.
                                             if (!late->parent()) top->addChild(late);
                                             if (log.size() < 4) nested->broadcastEventWith("y");
                                             top->removeChild(top->getChildAt(2));
                                         }));

    // Receivers are gathered before delivery, parents before children: top, 0, n with its 0 and 1,
    // then top's 1. The removed "1" still receives x, late does not, and the nested y broadcast
    // finishes before n gets x.
    top->broadcastEventWith("x");
    EXPECT_EQ(log, (Log{"top x", "0 x", "n y", "0 y", "1 y", "n x", "0 x", "1 x", "1 x"}));

    log.clear();
    // Both calls throw before delivering anything to any listener.
    expectError([&] { top->broadcastEvent(make<Event>("x", true).get()); },
                "Broadcast of bubbling events is prohibited");
    expectError([&] { top->broadcastEvent(nullptr); }, "Event must not be null");
    EXPECT_EQ(log, Log{});
}

TEST(DisplayObjectContainer, Bounds) {
    Ref<Sprite> parent = make<Sprite>();
    Ref<Sprite> sprite = make<Sprite>();
    parent->addChild(sprite);
    sprite->setX(30);
    sprite->setY(40);
    // An empty sprite has zero size at its position in the parent's space, and at the origin in
    // its own.
    EXPECT_EQ(sprite->getBounds(parent.get()), Rectangle(30, 40, 0, 0));
    EXPECT_EQ(sprite->getBounds(sprite.get()), Rectangle(0, 0, 0, 0));

    Ref<TestBox> hidden = make<TestBox>(10, 20);
    hidden->setVisible(false);
    sprite->addChild(hidden);
    // An invisible child still counts towards bounds.
    EXPECT_EQ(sprite->getBounds(parent.get()), Rectangle(30, 40, 10, 20));

    Ref<TestBox> other = make<TestBox>(5, 5);
    other->setX(-5);
    other->setY(30);
    sprite->addChild(other);
    // The union of the 10 × 20 box at the origin and the 5 × 5 box at (-5, 30) runs from x -5 to
    // 10 and y 0 to 35.
    EXPECT_EQ(sprite->getBounds(sprite.get()), Rectangle(-5, 0, 15, 35));
    sprite->setScaleX(2);
    // In the parent, scaleX 2 doubles the -5 offset and the 15 width: 30 - 10 = 20 and width 30; y
    // is unscaled.
    EXPECT_EQ(sprite->bounds(), Rectangle(20, 40, 30, 35));
}

TEST(DisplayObjectContainer, HitTestFrontToBack) {
    Ref<Sprite> sprite = make<Sprite>();
    Ref<Sprite> group = make<Sprite>();
    Ref<TestBox> back = make<TestBox>(20, 20), front = make<TestBox>(10, 10), inGroup = make<TestBox>(10, 10);
    sprite->addChild(back);
    sprite->addChild(front);
    front->setX(5);
    // Children are tested front to back: front, added last, spans x 5 to 15 and wins at (6, 1).
    EXPECT_EQ(sprite->hitTest(Point(6, 1)), front.get());
    EXPECT_EQ(sprite->hitTest(Point(1, 1)), back.get());
    EXPECT_EQ(sprite->hitTest(Point(30, 1)), nullptr) << "no area of its own";
    front->setVisible(false);
    // For touch, invisible children are skipped; without it, visibility is ignored.
    EXPECT_EQ(sprite->hitTest(Point(6, 1), true), back.get());
    EXPECT_EQ(sprite->hitTest(Point(6, 1), false), front.get());

    sprite->addChild(group);
    group->addChild(inGroup);
    group->setX(100);
    group->setTouchGroup(true);
    // A touch group answers for its whole subtree in a touch test, but the inner leaf is returned
    // otherwise.
    EXPECT_EQ(sprite->hitTest(Point(101, 1), true), group.get());
    EXPECT_EQ(sprite->hitTest(Point(101, 1), false), inGroup.get());
    sprite->setTouchable(false);
    // An untouchable container hides all its children from touch tests.
    EXPECT_EQ(sprite->hitTest(Point(101, 1), true), nullptr);
}

class NamedFilter : public FragmentFilter {
public:
    // Logs instead of drawing; std::to_string prints six decimals, hence "0.250000" in the
    // expected log.
    void render(DisplayObject* object, RenderSupport& support, double parentAlpha) override {
        static_cast<RecordingSupport&>(support).log.push_back("filter " + object->name() + " " +
                                                              std::to_string(parentAlpha));
    }
};

TEST(DisplayObjectContainer, RenderDrawsChildrenWithVisibleAreaInTheirOwnSpaceAndMode) {
    Ref<Sprite> sprite = make<Sprite>();
    sprite->setAlpha(0.5);
    auto add = [&](const char* name) {
        Ref<TestBox> box = make<TestBox>();
        box->setName(name);
        sprite->addChild(box);
        return box;
    };
    add("plain");
    add("invisible")->setVisible(false);
    add("transparent")->setAlpha(0);
    add("flat")->setScaleY(0);
    add("added")->setBlendMode("add");
    add("filtered")->setFilter(make<NamedFilter>());

    RecordingSupport support;
    // Children get parentAlpha times the sprite's alpha, 0.5 × 0.5 = 0.25. The invisible, fully
    // transparent and zero-scaled children are skipped entirely; each drawn child is wrapped in
    // push, its transform and blend mode, then a reset to normal and pop, and the filtered child
    // goes through its filter instead of being drawn.
    sprite->render(support, 0.5);
    EXPECT_EQ(support.log,
              (Log{"push", "transform plain", "blend normal", "draw plain 0.25", "blend normal", "pop",
                   "push", "transform added", "blend add", "draw added 0.25", "blend normal", "pop", "push",
                   "transform filtered", "blend normal", "filter filtered 0.250000", "blend normal", "pop"}));
}

TEST(DisplayObjectContainer, DisposalAndDestruction) {
    Ref<Sprite> sprite = spriteWith(3);
    Log log;
    for (int i = 0; i < 3; ++i) {
        DisplayObject* child = sprite->getChildAt(i);
        child->addEventListener("x", Listener(child, [] {}));
        child->addEventListener("removedFromStage", Listener(&log, [] {}));
    }
    // Disposing strips the children's listeners but leaves them attached to the container.
    sprite->dispose();
    EXPECT_EQ(sprite->numChildren(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sprite->getChildAt(i)->hasEventListener("x"));
        EXPECT_EQ(sprite->getChildAt(i)->parent(), sprite.get());
    }

    // A child that outlives its container no longer points at it.
    Ref<DisplayObject> survivor = sprite->getChildAt(1);
    // Once sprite is released, the surviving child has no parent and is its own base.
    sprite.reset();
    EXPECT_EQ(survivor->parent(), nullptr);
    EXPECT_EQ(survivor->base(), survivor.get());
}

} // namespace
