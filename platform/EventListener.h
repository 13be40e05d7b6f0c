#pragma once

#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

// A listener of native events as a value: a callable plus the identity it was added under, so
// that an equal value finds it again for removal and a second addition is recognised.
//
//     stage->addEventListener("enterFrame", EventListener::bind<&Engine::onEnterFrame>(this));
//
// A member function may take no argument, `Event&`, or a reference to a derived event class;
// an event of another class then fails with an error instead of being misread.
class EventListener {
public:
    EventListener() = default;

    template <auto Method, class T> static EventListener bind(T* owner) {
        using Traits = MethodTraits<decltype(Method)>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>,
                      "the method must belong to the owner's class");
        EventListener listener;
        listener.mKey = reinterpret_cast<std::uintptr_t>(owner);
        listener.mTag = reinterpret_cast<std::uintptr_t>(&sMethodTag<Method>);
        if constexpr (std::is_base_of_v<Object, T>) listener.mObject = owner;
        if constexpr (Traits::arity == 0) {
            listener.mInvoke = [owner](Event&) { (owner->*Method)(); };
        } else {
            listener.mInvoke = [owner](Event& event) {
                (owner->*Method)(eventAs<typename Traits::Argument>(event));
            };
        }
        return listener;
    }

    // A free function (or a captureless lambda converted to one); the function is its identity.
    template <class E> static EventListener function(void (*fn)(E&)) {
        EventListener listener;
        listener.mKey = reinterpret_cast<std::uintptr_t>(fn);
        listener.mInvoke = [fn](Event& event) { fn(eventAs<E>(event)); };
        return listener;
    }
    static EventListener function(void (*fn)()) {
        EventListener listener;
        listener.mKey = reinterpret_cast<std::uintptr_t>(fn);
        listener.mInvoke = [fn](Event&) { fn(); };
        return listener;
    }

    // Any callable taking `Event&` (or a derived event) or nothing, found again by `key`.
    template <class F> static EventListener keyed(const void* key, F&& fn) {
        EventListener listener;
        listener.mKey = reinterpret_cast<std::uintptr_t>(key);
        listener.mTag = 1;
        if constexpr (std::is_invocable_v<F&>) {
            listener.mInvoke = [fn = std::forward<F>(fn)](Event&) mutable { fn(); };
        } else {
            using E = std::remove_reference_t<typename CallableArgument<std::decay_t<F>>::type>;
            listener.mInvoke = [fn = std::forward<F>(fn)](Event& event) mutable { fn(eventAs<E>(event)); };
        }
        return listener;
    }

    bool matches(const EventListener& other) const noexcept {
        return mKey == other.mKey && mTag == other.mTag;
    }
    explicit operator bool() const noexcept { return static_cast<bool>(mInvoke); }
    void operator()(Event& event) const { mInvoke(event); }

    // The counted object whose method this is, if any: a strongly held listener keeps it alive.
    Object* object() const noexcept { return mObject; }

private:
    template <class M> struct MethodTraits;
    template <class C, class R> struct MethodTraits<R (C::*)()> {
        using Class = C;
        static constexpr int arity = 0;
    };
    template <class C, class R, class E> struct MethodTraits<R (C::*)(E&)> {
        using Class = C;
        using Argument = E;
        static constexpr int arity = 1;
    };

    template <class F> struct CallableArgument : CallableArgument<decltype(&F::operator())> {};
    template <class C, class R, class A> struct CallableArgument<R (C::*)(A) const> { using type = A; };
    template <class C, class R, class A> struct CallableArgument<R (C::*)(A)> { using type = A; };

    template <auto Method> static inline const char sMethodTag = 0;

    template <class E> static E& eventAs(Event& event) {
        if constexpr (std::is_same_v<std::remove_const_t<E>, Event>) {
            return event;
        } else {
            auto* derived = dynamic_cast<E*>(&event);
            if (!derived)
                throw ArgumentError("A listener received an event of the wrong kind: \"" + event.type() +
                                    "\"");
            return *derived;
        }
    }

    std::uintptr_t mKey = 0;
    std::uintptr_t mTag = 0;
    Object* mObject = nullptr;
    std::function<void(Event&)> mInvoke;
};

} // namespace platform
