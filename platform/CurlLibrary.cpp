/*
 * Loads the HTTP library on first demand and binds each function pointer the transport calls to
 * its exported symbol. `get` holds one function-local static, so whichever thread asks first does
 * the loading; `prepare` just asks from the worker.
 */
#include "platform/CurlLibrary.h"

#include "platform/LoadedLibrary.h"
#include "platform/Worker.h"

namespace platform {

const CurlLibrary& CurlLibrary::get() {
    // A function-local static is initialised exactly once even when threads race, so a caller
    // arriving while the worker loads waits for that load instead of starting another.
    static const CurlLibrary library;
    return library;
}

void CurlLibrary::prepare() {
    Worker::shared().run([] { get(); });
}

CurlLibrary::CurlLibrary() {
    LoadedLibrary library("libcurl.so.4");
    library.bind(easy_init, "curl_easy_init");
    library.bind(easy_cleanup, "curl_easy_cleanup");
    library.bind(easy_setopt, "curl_easy_setopt");
    library.bind(easy_getinfo, "curl_easy_getinfo");
    library.bind(easy_strerror, "curl_easy_strerror");
    library.bind(slist_append, "curl_slist_append");
    library.bind(slist_free_all, "curl_slist_free_all");
    library.bind(multi_init, "curl_multi_init");
    library.bind(multi_cleanup, "curl_multi_cleanup");
    library.bind(multi_add_handle, "curl_multi_add_handle");
    library.bind(multi_remove_handle, "curl_multi_remove_handle");
    library.bind(multi_perform, "curl_multi_perform");
    library.bind(multi_info_read, "curl_multi_info_read");
    library.bind(multi_poll, "curl_multi_poll");
    library.bind(multi_wakeup, "curl_multi_wakeup");
    library.bind(global_init, "curl_global_init");
    // Read after every bind, so callers check this one string before calling any pointer.
    error = library.error();
}

} // namespace platform
