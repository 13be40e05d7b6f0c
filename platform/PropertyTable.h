#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Object;

// One numeric property reachable by name: how to read it and how to write it.
struct Property {
    std::string name;
    double (*get)(const Object& object) = nullptr;
    void (*set)(Object& object, double value) = nullptr;
};

// A class's table of numeric properties by name, chained to its base class's table, so that a
// tween can animate `x`, `alpha` or a game object's own property by its name. Each class
// keeps one table for the life of the program; a `Property` found in it stays valid.
//
//     const PropertyTable& Dancer::classProperties() {
//         static const PropertyTable table = PropertyTable(&Sprite::classProperties())
//             .add<&Dancer::radius, &Dancer::setRadius>("radius");
//         return table;
//     }
class PropertyTable {
public:
    explicit PropertyTable(const PropertyTable* base = nullptr) : mBase(base) {}

    // Registers a getter and a setter of any arithmetic type under `name`.
    template <auto Getter, auto Setter> PropertyTable& add(std::string name) &;
    template <auto Getter, auto Setter> PropertyTable&& add(std::string name) && {
        return std::move(add<Getter, Setter>(std::move(name)));
    }

    // The property of this class or of the nearest base class that has it; none when unknown.
    const Property* find(std::string_view name) const noexcept {
        for (const PropertyTable* table = this; table; table = table->mBase)
            for (const Property& property : table->mProperties)
                if (property.name == name) return &property;
        return nullptr;
    }

private:
    template <class T> struct MemberOf;
    template <class C, class R> struct MemberOf<R (C::*)() const> { using Class = C; };
    template <class C, class R> struct MemberOf<R (C::*)() const noexcept> { using Class = C; };
    template <class T> struct SetterArg;
    template <class C, class R, class A> struct SetterArg<R (C::*)(A)> { using Type = std::decay_t<A>; };

    const PropertyTable* mBase;
    std::vector<Property> mProperties;
};

template <auto Getter, auto Setter> PropertyTable& PropertyTable::add(std::string name) & {
    using C = typename MemberOf<decltype(Getter)>::Class;
    Property property;
    property.name = std::move(name);
    property.get = [](const Object& object) -> double {
        return static_cast<double>((static_cast<const C&>(object).*Getter)());
    };
    property.set = [](Object& object, double value) {
        using A = typename SetterArg<decltype(Setter)>::Type;
        (static_cast<C&>(object).*Setter)(static_cast<A>(value));
    };
    mProperties.push_back(std::move(property));
    return *this;
}

} // namespace platform
