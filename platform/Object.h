#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/PropertyTable.h"

namespace platform {

// The base of everything that has identity: dispatchers, display objects, events, textures,
// tweens. The count is intrusive and not atomic: everything runs on the main thread.
// An object is born with a count of one, which `make` adopts; so `Ref<T>(this)` is safe even
// inside a constructor.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void retain() const noexcept { ++mRefCount; }
    void release() const noexcept {
        assert(mRefCount > 0);
        if (--mRefCount == 0) delete this;
    }
    int refCount() const noexcept { return mRefCount; }

    // "[object ClassName]" unless a class has a text form of its own.
    virtual std::string toString() const;

    // The numeric properties this object's class offers by name (empty for a plain object).
    // Each class that adds properties overrides both with its own table.
    static const PropertyTable& classProperties();
    virtual const PropertyTable& properties() const { return classProperties(); }

private:
    mutable int mRefCount = 1;
};

// The class name of an object without its namespaces ("EnterFrameEvent").
std::string className(const Object& object);

struct AdoptTag {};

// An owning, counted pointer to an Object. A `Ref<T>` member owns; a raw pointer only points.
template <class T>
class Ref {
public:
    using element_type = T;

    constexpr Ref() noexcept = default;
    constexpr Ref(std::nullptr_t) noexcept {}
    Ref(T* ptr) noexcept : mPtr(ptr) {
        if (mPtr) mPtr->retain();
    }
    Ref(T* ptr, AdoptTag) noexcept : mPtr(ptr) {}
    Ref(const Ref& other) noexcept : Ref(other.mPtr) {}
    Ref(Ref&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : Ref(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : mPtr(other.leak()) {}
    ~Ref() {
        if (mPtr) mPtr->release();
    }

    Ref& operator=(Ref other) noexcept {
        std::swap(mPtr, other.mPtr);
        return *this;
    }

    T* get() const noexcept { return mPtr; }
    T* operator->() const noexcept {
        assert(mPtr);
        return mPtr;
    }
    T& operator*() const noexcept {
        assert(mPtr);
        return *mPtr;
    }
    explicit operator bool() const noexcept { return mPtr != nullptr; }

    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& other) noexcept { std::swap(mPtr, other.mPtr); }
    // Gives up ownership without releasing: the caller takes over the count.
    [[nodiscard]] T* leak() noexcept { return std::exchange(mPtr, nullptr); }

private:
    T* mPtr = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T, class U>
bool operator==(const Ref<T>& a, const U* b) noexcept {
    return a.get() == b;
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept {
    return a.get() == nullptr;
}

// Creates a counted object; the only way objects derived from Object are made.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...), AdoptTag{});
}

template <class T, class U>
Ref<T> static_ref_cast(const Ref<U>& ref) noexcept {
    return Ref<T>(static_cast<T*>(ref.get()));
}
template <class T, class U>
Ref<T> dynamic_ref_cast(const Ref<U>& ref) noexcept {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

} // namespace platform

template <class T>
struct std::hash<platform::Ref<T>> {
    std::size_t operator()(const platform::Ref<T>& ref) const noexcept { return std::hash<T*>()(ref.get()); }
};
