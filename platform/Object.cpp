#include "platform/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace platform {

Object::~Object() {
    // An object that was never counted down (a member or a local) still tells its weak
    // references that it is gone.
    if (mWeakLink) expireWeakLink();
}

WeakLink* Object::weakLink() const {
    if (!mWeakLink) mWeakLink = new WeakLink(const_cast<Object*>(this));
    return mWeakLink;
}

void Object::expireWeakLink() const noexcept {
    WeakLink* link = std::exchange(mWeakLink, nullptr);
    link->mObject = nullptr;
    link->release();
}

const PropertyTable& Object::classProperties() {
    static const PropertyTable table;
    return table;
}

std::string Object::toString() const {
    return "[object " + className(*this) + "]";
}

std::string className(const Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace platform
