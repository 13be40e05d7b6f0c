#include "platform/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace platform;

struct Thing : Object {};

TEST(Value, TextForms) {
    auto list = std::make_shared<ValueList>(ValueList{1, Value(), "a", true});
    EXPECT_EQ(Value().toString(), "null");
    EXPECT_EQ(Value(true).toString(), "true");
    EXPECT_EQ(Value(2.5).toString(), "2.5");
    EXPECT_EQ(Value(Point(1, -2)).toString(), "(x=1, y=-2)");
    EXPECT_EQ(Value(make<Thing>()).toString(), "[object Thing]");
    EXPECT_EQ(Value(list).toString(), "1,,a,true");
}

TEST(Value, NumberConversions) {
    EXPECT_EQ(Value("12").toNumber(), 12);
    EXPECT_EQ(Value(" 0x10 ").toNumber(), 16);
    EXPECT_EQ(Value("").toNumber(), 0);
    EXPECT_TRUE(std::isnan(Value("12px").toNumber()));
    EXPECT_EQ(Value(true).toNumber(), 1);
    EXPECT_EQ(Value().toNumber(), 0);
    EXPECT_EQ(Value("3").number(7), 7); // only a number counts as a number
    EXPECT_FALSE(Value(0.0).toBoolean());
    EXPECT_TRUE(Value("x").toBoolean());
}

TEST(Value, IdentityForObjectsEqualityForTheRest) {
    Ref<Thing> a = make<Thing>();
    EXPECT_EQ(Value(a), Value(a));
    EXPECT_FALSE(Value(a) == Value(make<Thing>()));
    EXPECT_EQ(Value("x"), Value(std::string("x")));
    EXPECT_FALSE(Value(1) == Value("1"));
    EXPECT_EQ(Value(a).objectAs<Thing>(), a);
}

TEST(Callable, PadsMissingArgumentsAndDropsExtraOnes) {
    std::vector<std::string> seen;
    Callable two([&](const Value& a, const Value& b) { seen.push_back(a.toString() + "|" + b.toString()); });
    EXPECT_EQ(two.paramCount(), 2);
    two("x");
    two("x", "y", "z");
    Callable none([&] { seen.push_back("none"); });
    none(1, 2);
    Callable typed([&](double x, std::string s) { seen.push_back(std::to_string(int(x)) + s); });
    typed(3, "m");
    EXPECT_EQ(seen, (std::vector<std::string>{"x|null", "x|y", "none", "3m"}));
}

TEST(Callable, IntegerParametersTakeTheLanguagesConversionsNeverUndefinedOnes) {
    struct Case {
        Value argument;
        std::int32_t asInt;
        std::uint32_t asUnsigned;
        std::int64_t asWide;
    };
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3.7, 3, 3, 3},
        {-3.7, -3, 4294967293u, -3},
        {nan, 0, 0, 0},
        {infinity, 0, 0, std::numeric_limits<std::int64_t>::max()},
        {-infinity, 0, 0, std::numeric_limits<std::int64_t>::min()},
        {2147483648.0, -2147483647 - 1, 2147483648u, 2147483648},
        {4294967297.0, 1, 1, 4294967297},
        {1e20, 1661992960, 1661992960u, std::numeric_limits<std::int64_t>::max()},
        {"12", 12, 12, 12},
        {"twelve", 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t asInt = -1;
        std::uint32_t asUnsigned = 1;
        std::int64_t asWide = -1;
        Callable([&](int a, unsigned b, std::int64_t w) { asInt = a, asUnsigned = b, asWide = w; })(
            c.argument, c.argument, c.argument);
        EXPECT_EQ(asInt, c.asInt) << c.argument.toString();
        EXPECT_EQ(asUnsigned, c.asUnsigned) << c.argument.toString();
        EXPECT_EQ(asWide, c.asWide) << c.argument.toString();
    }
}

TEST(Callable, BoundToAnObjectItCallsOnlyWhileTheObjectLives) {
    struct Screen : Object {
        int calls = 0;
        void hit() { ++calls; }
    };
    Ref<Screen> screen = make<Screen>();
    Screen* raw = screen.get();
    Callable method = Callable::bind<&Screen::hit>(raw);
    int lambdaCalls = 0;
    Callable lambda = Callable::bind(raw, [&lambdaCalls] { ++lambdaCalls; });
    method();
    lambda();
    EXPECT_EQ(raw->calls, 1);
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_FALSE(method.expired());

    screen = nullptr;
    EXPECT_TRUE(method.expired());
    EXPECT_TRUE(lambda.expired());
    method();
    lambda();
    EXPECT_EQ(lambdaCalls, 1);
}

TEST(Callable, IdentitySurvivesCopiesAndBinding) {
    Callable a([] {});
    Callable copy = a;
    EXPECT_EQ(a, copy);
    EXPECT_FALSE(a == Callable([] {}));

    struct Owner {
        int calls = 0;
        void hit() { ++calls; }
        void other() {}
    } owner, second;
    EXPECT_EQ(Callable::bind<&Owner::hit>(&owner), Callable::bind<&Owner::hit>(&owner));
    EXPECT_FALSE(Callable::bind<&Owner::hit>(&owner) == Callable::bind<&Owner::other>(&owner));
    EXPECT_FALSE(Callable::bind<&Owner::hit>(&owner) == Callable::bind<&Owner::hit>(&second));
    Callable::bind<&Owner::hit> (&owner)();
    EXPECT_EQ(owner.calls, 1);
}

} // namespace
