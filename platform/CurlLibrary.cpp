#include "platform/CurlLibrary.h"

#include "platform/Worker.h"

#include <dlfcn.h>

#include <type_traits>

namespace platform {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

} // namespace

const CurlLibrary& CurlLibrary::get() {
    static const CurlLibrary library;
    return library;
}

void CurlLibrary::prepare() {
    Worker::shared().run([] { get(); });
}

CurlLibrary::CurlLibrary() {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : std::string(kLibrary) + " cannot be loaded";
        return;
    }
    bool complete = true;
    auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function && complete) {
            complete = false;
            error = std::string(kLibrary) + " has no " + name;
        }
    };
    bind(easy_init, "curl_easy_init");
    bind(easy_cleanup, "curl_easy_cleanup");
    bind(easy_setopt, "curl_easy_setopt");
    bind(easy_getinfo, "curl_easy_getinfo");
    bind(easy_strerror, "curl_easy_strerror");
    bind(slist_append, "curl_slist_append");
    bind(slist_free_all, "curl_slist_free_all");
    bind(multi_init, "curl_multi_init");
    bind(multi_cleanup, "curl_multi_cleanup");
    bind(multi_add_handle, "curl_multi_add_handle");
    bind(multi_remove_handle, "curl_multi_remove_handle");
    bind(multi_perform, "curl_multi_perform");
    bind(multi_info_read, "curl_multi_info_read");
    bind(multi_poll, "curl_multi_poll");
    bind(multi_wakeup, "curl_multi_wakeup");
    bind(url, "curl_url");
    bind(url_cleanup, "curl_url_cleanup");
    bind(url_set, "curl_url_set");
    bind(url_get, "curl_url_get");
    bind(free, "curl_free");
    bind(global_init, "curl_global_init");
}

} // namespace platform
