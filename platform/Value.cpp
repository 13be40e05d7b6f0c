/*
 * Implements how an untyped value is read, converted and compared, and how a callable is run.
 * Callable::call stops early when there is no invoker or the guard has expired, and otherwise
 * holds the owner for the length of the call. When fewer arguments are given than the callable
 * declares, it pads them with none values and hands the invoker a pointer to the first one. The
 * invoker reads exactly the declared number of arguments. The accessors return the held
 * alternative or a fixed default. The conversions visit the variant and use Number.h for text and
 * number forms.
 */
#include "platform/Value.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/Number.h"

namespace platform {

void Callable::call(std::span<const Value> args) const {
    if (!mInvoke || mGuard.expired()) return;
    // The owner stays alive while its callback runs, even if the callback drops it.
    Ref<Object> owner = mGuard.lock();
    // The invoker reads only indices 0 to count-1, so when there are enough arguments it reads the
    // caller's array in place, and any extra arguments are simply never read.
    auto count = static_cast<std::size_t>(mParamCount);
    if (args.size() >= count) {
        mInvoke(mContext, args.data());
        return;
    }
    // Missing arguments are none.
    constexpr std::size_t kInline = 8;
    // Up to eight parameters are padded on the stack. The array starts as none values, and the
    // copy always fits because args.size() < count <= 8. For example, count 3 and one argument a
    // give [a, none, none].
    if (count <= kInline) {
        std::array<Value, kInline> padded;
        std::copy(args.begin(), args.end(), padded.begin());
        mInvoke(mContext, padded.data());
    } else {
        // Beyond eight parameters a heap vector is used instead, and resize fills the missing tail
        // with none values.
        std::vector<Value> padded(args.begin(), args.end());
        padded.resize(count);
        mInvoke(mContext, padded.data());
    }
}

// Only a held double counts here: a text such as "5" gives the fallback, unlike toNumber.
double Value::number(double fallback) const noexcept {
    if (const double* value = std::get_if<double>(&mData)) return *value;
    return fallback;
}

double Value::toNumber() const {
    return std::visit(
        [](const auto& value) -> double {
            using T = std::decay_t<decltype(value)>;
            // A point, an object, a list or a callable all give NaN.
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0.0;
            else if constexpr (std::is_same_v<T, bool>)
                return value ? 1.0 : 0.0;
            else if constexpr (std::is_same_v<T, double>)
                return value;
            else if constexpr (std::is_same_v<T, std::string>)
                return stringToNumber(value);
            else
                return std::numeric_limits<double>::quiet_NaN();
        },
        mData);
}

bool Value::toBoolean() const noexcept {
    return std::visit(
        [](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else if constexpr (std::is_same_v<T, bool>)
                return value;
            else if constexpr (std::is_same_v<T, double>)
                return value != 0 && !std::isnan(value);
            else if constexpr (std::is_same_v<T, std::string>)
                return !value.empty();
            else if constexpr (std::is_same_v<T, Point>)
                return true;
            else
                return static_cast<bool>(value);
        },
        mData);
}

std::string Value::toString() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, bool>)
                return value ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>)
                return numberToString(value);
            else if constexpr (std::is_same_v<T, std::string>)
                return value;
            else if constexpr (std::is_same_v<T, Point>)
                return "(x=" + numberToString(value.x) + ", y=" + numberToString(value.y) + ")";
            else if constexpr (std::is_same_v<T, Ref<Object>>)
                return value ? value->toString() : "null";
            else if constexpr (std::is_same_v<T, List>) {
                // Each item becomes its own text, recursing into nested lists, while none items
                // add nothing. For example, [1, none, "a"] gives "1,,a".
                if (!value) return "null";
                std::string joined;
                for (std::size_t i = 0; i < value->size(); ++i) {
                    if (i) joined += ",";
                    const Value& item = (*value)[i];
                    if (!item.isNone()) joined += item.toString();
                }
                return joined;
            } else {
                return "function Function() {}";
            }
        },
        mData);
}

const std::string& Value::text() const {
    // A static empty string keeps the returned reference valid after the call returns.
    static const std::string kEmpty;
    if (const std::string* value = std::get_if<std::string>(&mData)) return *value;
    return kEmpty;
}

Point Value::point() const noexcept {
    if (const Point* value = std::get_if<Point>(&mData)) return *value;
    return Point();
}

Ref<Object> Value::object() const noexcept {
    if (const Ref<Object>* value = std::get_if<Ref<Object>>(&mData)) return *value;
    return nullptr;
}

Value::List Value::list() const noexcept {
    if (const List* value = std::get_if<List>(&mData)) return *value;
    return nullptr;
}

Callable Value::callable() const noexcept {
    if (const Callable* value = std::get_if<Callable>(&mData)) return *value;
    return Callable();
}

bool operator==(const Value& a, const Value& b) noexcept {
    // Comparing the indices first means the std::get on b below can never throw.
    if (a.mData.index() != b.mData.index()) return false;
    return std::visit(
        [&b](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            // Objects and lists compare their pointers, and callables compare by owner and tag. A
            // NaN number is unequal even to itself.
            const T& other = std::get<T>(b.mData);
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<T, Point>)
                return value.x == other.x && value.y == other.y;
            else
                return value == other;
        },
        a.mData);
}

} // namespace platform
