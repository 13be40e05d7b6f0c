#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class URLLoader;

// The worker behind every URLLoader: one thread runs all transfers on libcurl's multi
// interface and posts each result to the main loop. Loaders never see it; it is internal.
//
// The thread is made on the first transfer and stopped when the program exits: transfers still
// in flight are dropped then, so none of them holds the program back.
class URLTransport {
public:
    // One transfer, shared by the main thread and the worker.
    struct Transfer {
        // Set before the start, then only read.
        std::string url;
        bool post = false;
        std::string body;
        std::vector<std::string> headerLines;
        long connectTimeout = 0;
        long timeout = 0;
        std::size_t maxReplyBytes = 0;

        // Refused before it started: the address is neither http nor https.
        bool refused = false;

        // Written by the worker before it posts the result, read by the main thread after.
        long status = 0;
        std::string reply;
        // Empty when the transfer succeeded (whatever its status).
        std::string failure;

        // Main thread only: the loader the result goes to; cleared when it no longer wants it.
        URLLoader* owner = nullptr;
    };

    enum class Address { Http, NotHttp, Malformed };
    // Whether an address may be loaded: its scheme must be http or https (in any case), and
    // the rest must parse.
    static Address check(const std::string& url);

    static URLTransport& instance();

    URLTransport(const URLTransport&) = delete;
    URLTransport& operator=(const URLTransport&) = delete;

    void start(std::shared_ptr<Transfer> transfer);
    // Posts the transfer's result as it stands, for one that fails before it starts.
    static void deliverLater(std::shared_ptr<Transfer> transfer);
    // The transfer ends without a result; nothing is posted for it that was not posted yet.
    void cancel(const std::shared_ptr<Transfer>& transfer);

private:
    struct Active;

    URLTransport();
    void run();
    void stop();

    std::mutex mMutex;
    std::vector<std::shared_ptr<Transfer>> mIncoming;
    std::vector<std::shared_ptr<Transfer>> mCancelled;
    // Transfers still running when the worker stopped at exit: held, never delivered, as their
    // loaders hold themselves until the reply that will not come.
    std::vector<std::shared_ptr<Transfer>> mUnfinished;
    bool mStopping = false;
    void* mMulti = nullptr;
    std::thread mThread;
};

} // namespace platform
