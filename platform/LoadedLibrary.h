#pragma once

#include <string>
#include <type_traits>

namespace platform {

// A shared library opened at run time instead of linked, and never closed, whose functions are
// bound by name. The first thing missing (the library, or a function in it) is kept as the
// reason it cannot be used.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& name);

    // Sets `function` to the library's function of that name, or leaves it null.
    template <typename Function> void bind(Function*& function, const char* symbol) {
        static_assert(std::is_function_v<Function>);
        function = reinterpret_cast<Function*>(find(symbol));
    }

    // Empty while the library and every function asked for so far were found.
    const std::string& error() const noexcept { return mError; }

private:
    void* find(const char* symbol);

    std::string mName;
    void* mHandle = nullptr;
    std::string mError;
};

} // namespace platform
