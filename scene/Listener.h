#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/Error.h"
#include "platform/Value.h"
#include "scene/Event.h"

namespace engine {

// An event listener: a callable with identity and a declared parameter count. The dispatcher
// calls it with nothing, the event (as the event class the listener declares), or the event
// and the event's data.
//
// Identity. Adding a listener that equals one already there changes nothing, and removing
// takes out the one that equals it. Two listeners are equal when they bind the same member
// function of the same object, name the same free function, or were made from the same lambda
// expression (the lambda's type) under the same key; what the lambda captures plays no part.
// So one lambda added in a loop under one key is stored once, however often it is added:
//
//     for (Tile* tile : tiles)    // one listener: the first tile's
//         stage->addEventListener("tick", Listener(this, [this, tile] { step(tile); }));
//     for (Tile* tile : tiles)    // one listener per tile: each has its own key
//         stage->addEventListener("tick", Listener(tile, [this, tile] { step(tile); }));
//
// To register several listeners made from one lambda on one dispatcher, give each its own key
// (the object it stands for, as above, or `Listener::bind(tile, ...)`), and remove each with a
// listener made the same way.
//
// Lifetime. A listener does not keep its object alive: an object that listens on another
// object removes its listeners when it is disposed. A listener bound to a counted object
// (`bind`) is called only while that object exists, and a dispatch holds the objects of the
// listeners it is about to call until it ends, so a listener may drop another listener's
// object (a screen tearing down its HUD) without the walk calling into freed memory. A lambda
// that captures `this` is guarded the same way only when bound to its owner with
// `Listener::bind(owner, lambda)`; under a plain key (`Listener(key, lambda)`) it is not.
class Listener {
public:
    Listener() = default;

    template <auto Method, class C> static Listener bind(C* object);

    // A lambda bound to a counted owner, keyed by the owner and the lambda's type.
    template <class C, class F> static Listener bind(C* owner, F&& function);

    // A free function: `void f()`, `void f(E*)` or `void f(E*, const Value&)`.
    template <class R, class... A> Listener(R (*function)(A...));

    // A lambda (or any function object) under an identity chosen by the caller.
    template <class F> Listener(const void* key, F&& function);

    int paramCount() const noexcept { return mParamCount; }
    explicit operator bool() const noexcept { return mInvoke != nullptr; }

    // The counted object the listener is bound to: none once it is gone, and for listeners
    // bound to nothing counted.
    platform::Ref<platform::Object> owner() const noexcept { return mGuard.lock(); }
    // True once the object the listener was bound to is gone; calling it then does nothing.
    bool expired() const noexcept { return mGuard.expired(); }

    void operator()(Event* event) const;

    friend bool operator==(const Listener& a, const Listener& b) noexcept {
        return a.mOwner == b.mOwner && a.mTag == b.mTag && a.mFunction == b.mFunction;
    }

private:
    using Invoker = void (*)(void* context, void (*function)(), Event* event);

    template <class Arg> static decltype(auto) eventAs(Event* event);
    template <class F, class... A> static void invokeWith(F&& function, Event* event);

    std::shared_ptr<void> mClosure;
    void* mContext = nullptr;
    void (*mFunction)() = nullptr;
    Invoker mInvoke = nullptr;
    const void* mOwner = nullptr;
    const void* mTag = nullptr;
    platform::Weak<platform::Object> mGuard;
    int mParamCount = 0;
};

} // namespace engine

namespace engine {

namespace detail {

template <class T> struct ListenerTraits;
template <class R, class... A> struct ListenerTraits<R (*)(A...)> {
    using Args = std::tuple<A...>;
    using Class = void;
};
template <class C, class R, class... A> struct ListenerTraits<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
    using Class = C;
};
template <class C, class R, class... A> struct ListenerTraits<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
    using Class = C;
};
template <class F> struct ListenerTraits : ListenerTraits<decltype(&F::operator())> {};

template <class T> inline constexpr char kListenerTag = 0;

} // namespace detail

// The event as the class the listener declares; a listener that declares a class the event is
// not of fails the way a type coercion does.
template <class Arg> decltype(auto) Listener::eventAs(Event* event) {
    using E = std::remove_pointer_t<std::decay_t<Arg>>;
    static_assert(std::is_pointer_v<std::decay_t<Arg>> && std::is_base_of_v<Event, E>,
                  "a listener's first parameter is a pointer to an Event class");
    if constexpr (std::is_same_v<E, Event>) {
        return event;
    } else {
        E* cast = dynamic_cast<E*>(event);
        if (!cast && event)
            throw platform::Error("Type Coercion failed: cannot convert " + platform::className(*event) +
                                      " to the listener's event class",
                                  1034);
        return cast;
    }
}

template <class F, class... A> void Listener::invokeWith(F&& function, Event* event) {
    constexpr std::size_t count = sizeof...(A);
    static_assert(count <= 2, "a listener declares at most the event and its data");
    using Args = std::tuple<A...>;
    if constexpr (count == 0) {
        function();
    } else if constexpr (count == 1) {
        function(eventAs<std::tuple_element_t<0, Args>>(event));
    } else {
        function(eventAs<std::tuple_element_t<0, Args>>(event), event->data());
    }
}

template <auto Method, class C> Listener Listener::bind(C* object) {
    using Traits = detail::ListenerTraits<decltype(Method)>;
    Listener listener;
    listener.mContext = const_cast<void*>(static_cast<const void*>(object));
    listener.mInvoke = [](void* context, void (*)(), Event* event) {
        auto* self = static_cast<C*>(context);
        [&]<class... A>(std::tuple<A...>*) {
            auto call = [self](auto&&... args) { (self->*Method)(std::forward<decltype(args)>(args)...); };
            invokeWith<decltype(call)&, A...>(call, event);
        }(static_cast<typename Traits::Args*>(nullptr));
    };
    listener.mOwner = object;
    listener.mTag = &detail::kListenerTag<std::integral_constant<decltype(Method), Method>>;
    listener.mParamCount = static_cast<int>(std::tuple_size_v<typename Traits::Args>);
    if constexpr (std::is_base_of_v<platform::Object, C>)
        listener.mGuard = platform::Weak<platform::Object>(const_cast<std::remove_const_t<C>*>(object));
    return listener;
}

template <class C, class F> Listener Listener::bind(C* owner, F&& function) {
    static_assert(std::is_base_of_v<platform::Object, C>, "a lambda is bound to a counted object");
    Listener listener(static_cast<const void*>(owner), std::forward<F>(function));
    listener.mGuard = platform::Weak<platform::Object>(const_cast<std::remove_const_t<C>*>(owner));
    return listener;
}

template <class R, class... A> Listener::Listener(R (*function)(A...)) {
    mFunction = reinterpret_cast<void (*)()>(function);
    mInvoke = [](void*, void (*stored)(), Event* event) {
        auto original = reinterpret_cast<R (*)(A...)>(stored);
        invokeWith<decltype(original)&, A...>(original, event);
    };
    mTag = &detail::kListenerTag<R (*)(A...)>;
    mParamCount = static_cast<int>(sizeof...(A));
}

template <class F> Listener::Listener(const void* key, F&& function) {
    using Stored = std::decay_t<F>;
    using Traits = detail::ListenerTraits<Stored>;
    auto closure = std::make_shared<Stored>(std::forward<F>(function));
    mContext = closure.get();
    mClosure = std::move(closure);
    mInvoke = [](void* context, void (*)(), Event* event) {
        auto& stored = *static_cast<Stored*>(context);
        [&]<class... A>(std::tuple<A...>*) {
            invokeWith<Stored&, A...>(stored, event);
        }(static_cast<typename Traits::Args*>(nullptr));
    };
    mOwner = key;
    mTag = &detail::kListenerTag<Stored>;
    mParamCount = static_cast<int>(std::tuple_size_v<typename Traits::Args>);
}

inline void Listener::operator()(Event* event) const {
    if (!mInvoke || mGuard.expired()) return;
    platform::Ref<platform::Object> owner = mGuard.lock();
    mInvoke(mContext, mFunction, event);
}

} // namespace engine
