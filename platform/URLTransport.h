#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class URLLoader;

// The worker behind every URLLoader: one thread runs all transfers on libcurl's multi
// interface and posts each result to the main loop. Loaders never see it; it is internal, but for
// a headless run's frame loop, which holds the results and delivers them between frames.
//
// The thread is made when the transport is first used and stopped when the program exits:
// transfers still in flight are dropped then, so none of them holds the program back. Where the
// library cannot be loaded or the thread cannot be made (the system's limit of threads reached),
// the transport says why in one line, once, and every transfer fails at once with that reason.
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

        // Set by `start`: the transfers' order, in which held results are delivered.
        std::uint64_t order = 0;
    };

    enum class Address { Http, NotHttp, Malformed };
    // Whether an address may be loaded: only a web address (platform::Url::web) is; one in
    // http or https that is not one is malformed, anything else is not http.
    static Address check(const std::string& url);

    static URLTransport& instance();

    URLTransport(const URLTransport&) = delete;
    URLTransport& operator=(const URLTransport&) = delete;

    void start(std::shared_ptr<Transfer> transfer);
    // Posts the transfer's result as it stands, for one that fails before it starts.
    static void deliverLater(std::shared_ptr<Transfer> transfer);
    // The transfer ends without a result; nothing is posted for it that was not posted yet.
    void cancel(const std::shared_ptr<Transfer>& transfer);

    // Answers at set points, for a headless run on the virtual clock: while held, the results of
    // finished transfers are kept instead of posted, and `deliverAnswers` waits for every
    // transfer in flight and posts them all, in the order the transfers started. So what one
    // frame asked for arrives before the next frame, whatever the network's speed. Letting go
    // drops the results still kept, as an exit does.
    void holdAnswers(bool held);
    // Waits until every transfer started so far has its result or was cancelled (or the worker
    // stopped): true then, false when `limit` passed first. Each transfer ends within its own
    // timeout, so a wait without a limit ends as well.
    bool waitForAnswers(std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    // Waits as `waitForAnswers` does, then posts the results held.
    void deliverAnswers();

private:
    struct Active;

    URLTransport();
    void run();
    void stop();
    // A result for the main loop, posted or held; from the worker.
    void answer(std::shared_ptr<Transfer> transfer);
    // One transfer fewer to wait for; under `mMutex`.
    void answered();

    std::mutex mMutex;
    // Signalled whenever `mUnanswered` drops, and at the stop.
    std::condition_variable mAnswered;
    // Transfers started whose result is not posted or held yet and that were not cancelled.
    std::size_t mUnanswered = 0;
    bool mHeld = false;
    // Finished transfers whose results are held, in the order they finished.
    std::vector<std::shared_ptr<Transfer>> mAnswers;
    std::uint64_t mStarted = 0;
    std::vector<std::shared_ptr<Transfer>> mIncoming;
    std::vector<std::shared_ptr<Transfer>> mCancelled;
    // Transfers still running when the worker stopped at exit: held, never delivered, as their
    // loaders hold themselves until the reply that will not come.
    std::vector<std::shared_ptr<Transfer>> mUnfinished;
    bool mStopping = false;
    void* mMulti = nullptr;
    // Why no transfer can start, when none can: "HTTP is not available: <reason>".
    std::string mUnavailable;
    std::thread mThread;
};

} // namespace platform
