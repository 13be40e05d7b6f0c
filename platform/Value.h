#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Number.h"
#include "platform/Object.h"
#include "platform/Point.h"

namespace platform {

class Value;
using ValueList = std::vector<Value>;

// A callable value that knows how many parameters it declares. Calling it pads missing
// arguments with none and drops extra ones. Two callables are the same callable when they were
// copied from one another, bound to the same member function of the same object, or made with
// the same explicit key.
//
// A callable bound to a counted object (`bind`) holds it weakly: once the object is gone the
// call is dropped quietly, and while it runs the object is held. A delayed call, a repeated
// call or a tween's callback may fire after its screen was dropped, so bind callbacks that
// touch an object to that object:
//
//     juggler.delayCall(Callable::bind<&Menu::showHint>(this), 2.0);
//     tween->setOnComplete(Callable::bind(this, [this] { removeFromParent(); }));
//
// A plain lambda that captures `this` has no such guard.
class Callable {
public:
    Callable() = default;

    // A lambda or function whose parameters are each `Value`, `const Value&`, a number, bool,
    // text or `Ref<T>` (converted from the argument as `Value::as` does).
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable>>>
    Callable(F&& function);

    // The same, with an identity chosen by the caller (`key` and the function's type).
    template <class F> static Callable keyed(const void* key, F&& function);

    // A member function of an object; a counted object is held weakly (see above).
    template <auto Method, class C> static Callable bind(C* object);

    // A lambda bound to a counted owner: called only while the owner exists, with the owner
    // held during the call. Its identity is the owner and the lambda's type.
    template <class C, class F> static Callable bind(C* owner, F&& function);

    explicit operator bool() const noexcept { return static_cast<bool>(mInvoke); }
    // True once the object the callable was bound to is gone: calling it does nothing.
    bool expired() const noexcept { return mGuard.expired(); }
    int paramCount() const noexcept { return mParamCount; }

    void call(std::span<const Value> args) const;
    template <class... Args> void operator()(Args&&... args) const;

    friend bool operator==(const Callable& a, const Callable& b) noexcept {
        return a.mOwner == b.mOwner && a.mTag == b.mTag;
    }

private:
    using Invoker = void (*)(void* context, const Value* args);

    template <class F> static Callable fromFunction(const void* owner, F&& function);

    std::shared_ptr<void> mClosure;
    void* mContext = nullptr;
    Invoker mInvoke = nullptr;
    Weak<Object> mGuard;
    const void* mOwner = nullptr;
    const void* mTag = nullptr;
    int mParamCount = 0;
};

// An untyped value: none, a boolean, a number, a text, a point, an object, a list or a callable.
class Value {
public:
    using List = std::shared_ptr<ValueList>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : mData(value) {}
    Value(double value) : mData(value) {}
    Value(int value) : mData(static_cast<double>(value)) {}
    Value(unsigned value) : mData(static_cast<double>(value)) {}
    Value(long value) : mData(static_cast<double>(value)) {}
    Value(unsigned long value) : mData(static_cast<double>(value)) {}
    Value(const char* text) : mData(std::string(text)) {}
    Value(std::string text) : mData(std::move(text)) {}
    Value(std::string_view text) : mData(std::string(text)) {}
    Value(Point point) : mData(point) {}
    template <class T> Value(Ref<T> object) : mData(Ref<Object>(std::move(object))) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(T* object) : mData(Ref<Object>(object)) {}
    Value(List list) : mData(std::move(list)) {}
    Value(Callable callable) : mData(std::move(callable)) {}

    bool isNone() const noexcept { return std::holds_alternative<std::monostate>(mData); }
    bool isBool() const noexcept { return std::holds_alternative<bool>(mData); }
    bool isNumber() const noexcept { return std::holds_alternative<double>(mData); }
    bool isText() const noexcept { return std::holds_alternative<std::string>(mData); }
    bool isPoint() const noexcept { return std::holds_alternative<Point>(mData); }
    bool isObject() const noexcept { return std::holds_alternative<Ref<Object>>(mData); }
    bool isList() const noexcept { return std::holds_alternative<List>(mData); }
    bool isCallable() const noexcept { return std::holds_alternative<Callable>(mData); }

    // The number held, or `fallback` when the value is not a number.
    double number(double fallback = 0) const noexcept;
    // ECMAScript ToNumber, with none read as null (0); texts must be numeric literals as a whole.
    double toNumber() const;
    bool toBoolean() const noexcept;
    // ECMAScript ToString: "null", "true", the number's text, the text itself, "(x=1, y=2)",
    // the object's own text form, the list's items joined by ",", "function Function() {}".
    std::string toString() const;

    const std::string& text() const;     // empty text when not a text
    Point point() const noexcept;        // (0, 0) when not a point
    Ref<Object> object() const noexcept; // none when not an object
    template <class T> Ref<T> objectAs() const noexcept { return dynamic_ref_cast<T>(object()); }
    List list() const noexcept;         // none when not a list
    Callable callable() const noexcept; // an empty callable when not one

    // Conversion used for typed callable parameters. Integers follow the language's integer
    // conversions (ToInt32 and ToUint32: NaN and infinities give 0, larger numbers wrap);
    // wider integers take NaN as 0 and hold other numbers to their range.
    template <class T> T as() const;

    // Identity for objects, lists and callables; equality for the rest.
    friend bool operator==(const Value& a, const Value& b) noexcept;

private:
    std::variant<std::monostate, bool, double, std::string, Point, Ref<Object>, List, Callable> mData;
};

// ----------------------------------------------------------------------------------------------
// Implementation details of the templates above.

namespace detail {

template <class T> struct CallableTraits : CallableTraits<decltype(&T::operator())> {};
template <class R, class... A> struct CallableTraits<R (*)(A...)> { using Args = std::tuple<A...>; };
template <class R, class... A> struct CallableTraits<R(A...)> { using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
};

template <class F, class Args, std::size_t... I>
void applyValues(F& function, const Value* args, std::index_sequence<I...>) {
    function(args[I].template as<std::decay_t<std::tuple_element_t<I, Args>>>()...);
}

template <class T> inline constexpr char kTypeTag = 0;

// A number as an integer type without undefined conversions.
template <class I> I toInteger(double number) noexcept {
    if constexpr (sizeof(I) <= 4 && std::is_signed_v<I>) {
        return static_cast<I>(toInt32(number));
    } else if constexpr (sizeof(I) <= 4) {
        return static_cast<I>(toUint32(number));
    } else {
        if (!(number == number)) return 0;
        // The limits as doubles: the upper one rounds up to 2^63 (or 2^64), which is out of range.
        constexpr double low = static_cast<double>(std::numeric_limits<I>::min());
        constexpr double high = static_cast<double>(std::numeric_limits<I>::max());
        if (number <= low) return std::numeric_limits<I>::min();
        if (number >= high) return std::numeric_limits<I>::max();
        return static_cast<I>(number);
    }
}

} // namespace detail

template <class T> T Value::as() const {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, Value>)
        return *this;
    else if constexpr (std::is_same_v<D, bool>)
        return toBoolean();
    else if constexpr (std::is_integral_v<D>)
        return detail::toInteger<D>(toNumber());
    else if constexpr (std::is_arithmetic_v<D>)
        return static_cast<D>(toNumber());
    else if constexpr (std::is_same_v<D, std::string>)
        return toString();
    else if constexpr (std::is_same_v<D, Point>)
        return point();
    else if constexpr (std::is_same_v<D, Callable>)
        return callable();
    else if constexpr (std::is_same_v<D, List>)
        return list();
    else
        return objectAs<typename D::element_type>();
}

template <class F> Callable Callable::fromFunction(const void* owner, F&& function) {
    using Stored = std::decay_t<F>;
    using Args = typename detail::CallableTraits<Stored>::Args;
    constexpr std::size_t count = std::tuple_size_v<Args>;
    Callable callable;
    auto closure = std::make_shared<Stored>(std::forward<F>(function));
    callable.mContext = closure.get();
    callable.mClosure = std::move(closure);
    callable.mInvoke = [](void* context, const Value* args) {
        detail::applyValues<Stored, Args>(*static_cast<Stored*>(context), args,
                                          std::make_index_sequence<count>());
    };
    callable.mOwner = owner ? owner : callable.mContext;
    callable.mTag = owner ? &detail::kTypeTag<Stored> : nullptr;
    callable.mParamCount = static_cast<int>(count);
    return callable;
}

template <class F, class>
Callable::Callable(F&& function) : Callable(fromFunction(nullptr, std::forward<F>(function))) {}

template <class F> Callable Callable::keyed(const void* key, F&& function) {
    return fromFunction(key, std::forward<F>(function));
}

template <auto Method, class C> Callable Callable::bind(C* object) {
    using Args = typename detail::CallableTraits<decltype(Method)>::Args;
    constexpr std::size_t count = std::tuple_size_v<Args>;
    Callable callable;
    callable.mContext = object;
    callable.mInvoke = [](void* context, const Value* args) {
        auto call = [context](auto&&... values) { (static_cast<C*>(context)->*Method)(values...); };
        detail::applyValues<decltype(call), Args>(call, args, std::make_index_sequence<count>());
    };
    callable.mOwner = object;
    callable.mTag = &detail::kTypeTag<std::integral_constant<decltype(Method), Method>>;
    callable.mParamCount = static_cast<int>(count);
    if constexpr (std::is_base_of_v<Object, C>)
        callable.mGuard = Weak<Object>(const_cast<std::remove_const_t<C>*>(object));
    return callable;
}

template <class C, class F> Callable Callable::bind(C* owner, F&& function) {
    static_assert(std::is_base_of_v<Object, C>, "a lambda is bound to a counted object");
    Callable callable = fromFunction(owner, std::forward<F>(function));
    callable.mGuard = Weak<Object>(const_cast<std::remove_const_t<C>*>(owner));
    return callable;
}

template <class... Args> void Callable::operator()(Args&&... args) const {
    if constexpr (sizeof...(Args) == 0) {
        call({});
    } else {
        const Value values[] = {Value(std::forward<Args>(args))...};
        call(values);
    }
}

} // namespace platform
