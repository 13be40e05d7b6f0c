#pragma once

#include <curl/curl.h>

#include <string>

namespace platform {

// The HTTP library, loaded when the first transfer starts (or the start prepares it) instead of
// with the program: with the TLS, LDAP, Kerberos and SSH libraries it brings, it took a fifth of
// the time every start spent loading libraries before `main`. The transport calls it through
// these functions, which keep the library's names without their `curl_` prefix. Loaded once, by
// whichever thread asks first (`prepare` asks from the worker), and never unloaded.
struct CurlLibrary {
    static const CurlLibrary& get();
    // Loads it on the worker thread, so that the first request does not wait for it.
    static void prepare();

    // Empty once loaded with every function below; otherwise why not, and none may be called.
    std::string error;

    // The transport calls it, on the main thread: the TLS library it starts keeps state for the
    // thread that starts it, which the worker's threads would not free before the program ends.
    decltype(&curl_global_init) global_init = nullptr;

    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;

private:
    CurlLibrary();
};

} // namespace platform
