/*
 * Opens the library at construction with all symbols resolved at once, and keeps the first
 * failure, the load or a missing symbol, as the error.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

namespace platform {

LoadedLibrary::LoadedLibrary(const std::string& name) : mName(name) {
    mHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
        const char* reason = dlerror();
        mError = reason ? reason : name + " cannot be loaded";
    }
}

void* LoadedLibrary::find(const char* symbol) {
    if (!mHandle) return nullptr;
    void* address = dlsym(mHandle, symbol);
    if (!address && mError.empty()) mError = mName + " has no " + symbol;
    return address;
}

} // namespace platform
