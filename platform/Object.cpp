#include "platform/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace platform {

const PropertyTable& Object::classProperties() {
    static const PropertyTable table;
    return table;
}

std::string Object::toString() const { return "[object " + className(*this) + "]"; }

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
