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
// tweens. The count is intrusive and not atomic, so an object belongs to one thread at a time:
// the main thread, once more than one piece of code can reach it. A worker job (platform/Worker.h)
// may make objects (a decoded bitmap) that nothing else sees until the main thread takes them
// from the job's future, which orders the hand-over; a job captures only what it owns (copied
// paths, state no other code touches), never a `Ref`, a `Weak` or a pointer to an object. Other
// threads never touch an object: they hand results over with `MainLoop::post`, the one call they
// make (docs/ARCHITECTURE.md, D21).
// An object is born with a count of one, which `make` adopts; so `Ref<T>(this)` is safe even
// inside a constructor.
class WeakLink;

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain() const noexcept { ++mRefCount; }
    void release() const noexcept {
        assert(mRefCount > 0);
        if (--mRefCount != 0) return;
        // Weak references see the object gone before any destructor runs, so none of them can
        // take a new count on an object that is being torn down.
        if (mWeakLink) expireWeakLink();
        delete this;
    }
    int refCount() const noexcept { return mRefCount; }

    // The record that weak references to this object share; made on first use.
    WeakLink* weakLink() const;

    // "[object ClassName]" unless a class has a text form of its own.
    virtual std::string toString() const;

    // The numeric properties this object's class offers by name (empty for a plain object).
    // Each class that adds properties overrides both with its own table.
    static const PropertyTable& classProperties();
    virtual const PropertyTable& properties() const { return classProperties(); }

private:
    void expireWeakLink() const noexcept;

    mutable int mRefCount = 1;
    mutable WeakLink* mWeakLink = nullptr;
};

// What weak references to one object share: whether the object still exists. It outlives the
// object for as long as a weak reference holds it.
class WeakLink {
public:
    WeakLink(const WeakLink&) = delete;
    WeakLink& operator=(const WeakLink&) = delete;

    bool alive() const noexcept { return mObject != nullptr; }
    Object* object() const noexcept { return mObject; }

    void retain() noexcept { ++mCount; }
    void release() noexcept {
        if (--mCount == 0) delete this;
    }

private:
    friend class Object;
    explicit WeakLink(Object* object) noexcept : mObject(object) {}
    ~WeakLink() = default;

    Object* mObject;
    // The object's own hold while it lives, plus one per weak reference.
    int mCount = 1;
};

// The class name of an object without its namespaces ("EnterFrameEvent").
std::string className(const Object& object);

struct AdoptTag {};

// An owning, counted pointer to an Object. A `Ref<T>` member owns; a raw pointer only points.
template <class T> class Ref {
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

// A reference that does not keep its object alive and knows when the object is gone: `lock`
// gives the object (counted) while it exists, none afterwards. For a callback that must not
// outlive its owner, such as a delayed call bound to a screen.
template <class T> class Weak {
public:
    constexpr Weak() noexcept = default;
    constexpr Weak(std::nullptr_t) noexcept {}
    Weak(T* object) : mObject(object), mLink(object ? object->weakLink() : nullptr) {
        if (mLink) mLink->retain();
    }
    Weak(const Ref<T>& object) : Weak(object.get()) {}
    Weak(const Weak& other) noexcept : mObject(other.mObject), mLink(other.mLink) {
        if (mLink) mLink->retain();
    }
    Weak(Weak&& other) noexcept
        : mObject(std::exchange(other.mObject, nullptr)), mLink(std::exchange(other.mLink, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& other) noexcept : Weak(other.template rebind<T>()) {}
    ~Weak() {
        if (mLink) mLink->release();
    }

    Weak& operator=(Weak other) noexcept {
        std::swap(mObject, other.mObject);
        std::swap(mLink, other.mLink);
        return *this;
    }

    // The object, held, while it exists; none once it is gone or when nothing was referenced.
    Ref<T> lock() const noexcept { return mLink && mLink->alive() ? Ref<T>(mObject) : Ref<T>(); }
    // True once the referenced object is gone; false while it lives and when nothing was referenced.
    bool expired() const noexcept { return mLink && !mLink->alive(); }
    // True when an object was referenced, whether or not it still exists.
    bool bound() const noexcept { return mLink != nullptr; }

    void reset() noexcept { Weak().swap(*this); }
    void swap(Weak& other) noexcept {
        std::swap(mObject, other.mObject);
        std::swap(mLink, other.mLink);
    }

private:
    template <class U> friend class Weak;

    template <class U> Weak<U> rebind() const noexcept {
        Weak<U> result;
        result.mObject = mObject;
        result.mLink = mLink;
        if (mLink) mLink->retain();
        return result;
    }

    T* mObject = nullptr;
    WeakLink* mLink = nullptr;
};

template <class T, class U> bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T, class U> bool operator==(const Ref<T>& a, const U* b) noexcept {
    return a.get() == b;
}
template <class T> bool operator==(const Ref<T>& a, std::nullptr_t) noexcept {
    return a.get() == nullptr;
}

// Creates a counted object; the only way objects derived from Object are made.
template <class T, class... Args> Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...), AdoptTag{});
}

template <class T, class U> Ref<T> static_ref_cast(const Ref<U>& ref) noexcept {
    return Ref<T>(static_cast<T*>(ref.get()));
}
template <class T, class U> Ref<T> dynamic_ref_cast(const Ref<U>& ref) noexcept {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

} // namespace platform

template <class T> struct std::hash<platform::Ref<T>> {
    std::size_t operator()(const platform::Ref<T>& ref) const noexcept { return std::hash<T*>()(ref.get()); }
};
