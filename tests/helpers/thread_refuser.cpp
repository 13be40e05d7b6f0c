// A system at its limit of threads (`ulimit -u` reached), for a program started with this library
// preloaded (LD_PRELOAD): the first $ZOLVANE_TEST_THREADS_MADE threads the program asks for are
// made (none when it is not set), and every later one is refused with EAGAIN, as pthread_create
// refuses at that limit. Built without the sanitizers, whose runtime it goes before.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    static const long made = [] {
        const char* count = std::getenv("ZOLVANE_TEST_THREADS_MADE");
        return count ? std::atol(count) : 0L;
    }();
    static std::atomic<long> asked{0};
    if (!create || asked.fetch_add(1) >= made) return EAGAIN;
    return create(thread, attributes, body, argument);
}
