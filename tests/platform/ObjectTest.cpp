/*
 * Checks the intrusive reference counting. Ref owns and releases its object, converts to base
 * classes, and can wrap a raw this pointer by taking another count. Weak references add no count,
 * read as expired while the object's destructors run, and also expire for objects never held by a
 * Ref. It also checks PropertyTable, where each class's static table chains to its base's table so
 * that find() sees inherited properties by name.
 */
#include "platform/Object.h"

#include <gtest/gtest.h>

namespace {

using platform::Object;
using platform::Ref;

struct Counted : Object {
    // alive counts live instances, so the tests can see exactly when each destructor runs.
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
};

struct Derived : Counted {
    using Counted::Counted;
};

TEST(Ref, OwnsAndReleasesExactlyOnce) {
    int alive = 0;
    {
        Ref<Counted> a = platform::make<Counted>(&alive);
        EXPECT_EQ(a->refCount(), 1);
        Ref<Counted> b = a;
        EXPECT_EQ(a->refCount(), 2);
        // Moving transfers the count rather than adding one, leaving b null and the count at 2.
        Ref<Counted> c = std::move(b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(a->refCount(), 2);
        c.reset();
        EXPECT_EQ(a->refCount(), 1);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Ref, ConvertsToBaseAndWrapsRawThis) {
    int alive = 0;
    Ref<Derived> d = platform::make<Derived>(&alive);
    Ref<Counted> base = d;
    Ref<Object> object = base;
    EXPECT_EQ(object, d);
    // Wrapping a raw pointer takes a count instead of adopting one: d, base, object and fromRaw
    // make 4, and clearing all four destroys the object once.
    Ref<Counted> fromRaw(d.get());
    EXPECT_EQ(d->refCount(), 4);
    EXPECT_EQ(platform::dynamic_ref_cast<Derived>(object), d);
    base = nullptr;
    object = nullptr;
    fromRaw = nullptr;
    d = nullptr;
    EXPECT_EQ(alive, 0);
}

// An object whose destructor looks at weak references to itself.
struct SelfWatcher : Object {
    platform::Weak<SelfWatcher> self;
    bool* sawItselfGone;
    explicit SelfWatcher(bool* seen) : self(this), sawItselfGone(seen) {}
    // Records whether, inside its own destructor, the weak self already reads as expired and
    // lock() yields null.
    ~SelfWatcher() override { *sawItselfGone = self.expired() && !self.lock(); }
};

TEST(Weak, GivesTheObjectWhileItLivesAndNothingAfter) {
    int alive = 0;
    platform::Weak<Counted> weak;
    EXPECT_FALSE(weak.bound());
    EXPECT_FALSE(weak.expired());
    {
        Ref<Derived> object = platform::make<Derived>(&alive);
        weak = platform::Weak<Counted>(platform::Weak<Derived>(object));
        platform::Weak<Object> copy = weak;
        EXPECT_EQ(weak.lock(), object);
        EXPECT_EQ(copy.lock(), object);
        // A weak reference adds no count.
        EXPECT_EQ(object->refCount(), 1);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(weak.bound());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(weak.lock(), nullptr);

    // Gone already while its destructors run, so nothing can take a count on it there.
    bool sawItselfGone = false;
    // The returned Ref is discarded, so the object dies at the end of this statement and its
    // destructor check runs here.
    platform::make<SelfWatcher>(&sawItselfGone);
    EXPECT_TRUE(sawItselfGone);
    // An object that was never counted (a local) tells its weak references too.
    platform::Weak<Counted> toLocal;
    {
        Counted local(&alive);
        toLocal = &local;
        EXPECT_FALSE(toLocal.expired());
    }
    EXPECT_TRUE(toLocal.expired());
}

} // namespace

namespace {

struct Body : platform::Object {
    double mass = 1;
    int legs = 2;
    double getMass() const { return mass; }
    void setMass(double value) { mass = value; }
    static const platform::PropertyTable& classProperties() {
        // The table is built once, on first call, as a function-local static; it adds "mass" on
        // top of Object's table, which is passed as its parent.
        static const platform::PropertyTable table =
            platform::PropertyTable(&Object::classProperties()).add<&Body::getMass, &Body::setMass>("mass");
        return table;
    }
    // This override lets lookups through an Object& reach the most-derived class's table.
    const platform::PropertyTable& properties() const override { return classProperties(); }
};

struct Animal : Body {
    int getLegs() const { return legs; }
    void setLegs(int value) { legs = value; }
    static const platform::PropertyTable& classProperties() {
        static const platform::PropertyTable table =
            platform::PropertyTable(&Body::classProperties()).add<&Animal::getLegs, &Animal::setLegs>("legs");
        return table;
    }
    const platform::PropertyTable& properties() const override { return classProperties(); }
};

TEST(PropertyTable, FindsOwnAndInheritedPropertiesByName) {
    Ref<Animal> animal = platform::make<Animal>();
    platform::Object& object = *animal;
    const platform::Property* mass = object.properties().find("mass");
    const platform::Property* legs = object.properties().find("legs");
    ASSERT_TRUE(mass && legs);
    mass->set(object, 3.5);
    legs->set(object, 4.0);
    EXPECT_EQ(animal->mass, 3.5);
    EXPECT_EQ(legs->get(object), 4.0);
    EXPECT_EQ(object.properties().find("wings"), nullptr);
    // Lookups only go upward through parents, so Body's table does not see Animal's "legs".
    EXPECT_EQ(platform::make<Body>()->properties().find("legs"), nullptr);
}

} // namespace
