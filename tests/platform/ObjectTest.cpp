#include "platform/Object.h"

#include <gtest/gtest.h>

namespace {

using platform::Object;
using platform::Ref;

struct Counted : Object {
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
    Ref<Counted> fromRaw(d.get());
    EXPECT_EQ(d->refCount(), 4);
    EXPECT_EQ(platform::dynamic_ref_cast<Derived>(object), d);
    base = nullptr;
    object = nullptr;
    fromRaw = nullptr;
    d = nullptr;
    EXPECT_EQ(alive, 0);
}

} // namespace
