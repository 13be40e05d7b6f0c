#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

// An HTTP server on 127.0.0.1 at an ephemeral port, serving from its own threads for as long as
// it lives. Handlers are set with `server()` before the first request.
class HttpTestServer {
public:
    struct Request {
        std::string method;
        // The path with its query.
        std::string target;
        std::multimap<std::string, std::string> headers;
        std::string body;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& server() { return *mServer; }
    int port() const noexcept { return mPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    // Every request that reached the server so far, in the order their replies went out.
    std::vector<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> mServer;
    int mPort = 0;
    std::thread mThread;
    mutable std::mutex mMutex;
    mutable std::condition_variable mRecorded;
    std::size_t mStarted = 0;
    std::vector<Request> mRequests;
};

// A port on 127.0.0.1 whose connections the kernel completes but nobody ever answers: a
// request to it waits until its timeout. With `fillBacklog` the one pending connection the
// queue takes is used up at once, so a new connection attempt is not even answered.
class SilentPort {
public:
    explicit SilentPort(bool fillBacklog = false);
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::string url(const std::string& path) const;

private:
    int mListener = -1;
    int mFiller = -1;
    int mPort = 0;
};

// A port on 127.0.0.1 that answers one connection with fixed bytes and closes it, keeping the
// first bytes of the request as they came (up to 4 KiB).
class CannedReplyPort {
public:
    explicit CannedReplyPort(std::string reply);
    ~CannedReplyPort();
    CannedReplyPort(const CannedReplyPort&) = delete;
    CannedReplyPort& operator=(const CannedReplyPort&) = delete;

    std::string url(const std::string& path) const;
    std::string received() const;

private:
    int mListener = -1;
    int mPort = 0;
    std::atomic<int> mConnection{-1};
    std::thread mThread;
    mutable std::mutex mMutex;
    std::string mReceived;
};

// A port on 127.0.0.1 where nothing listens: connections are refused.
int refusedPort();

// Lets a test wait, in real time, for what the platform's worker threads post to the main loop:
// it runs the queued tasks (the clock stays where it is) and sleeps on the loop's wake signal in
// between. The loop's input hooks are the waiters' while any lives. Waiters may nest (a fixture's
// inside a test's): they share one wake count, which outlives them all, so a wake posted while
// the last waiter goes never reaches freed state.
class MainLoopWaiter {
public:
    MainLoopWaiter();
    ~MainLoopWaiter();
    MainLoopWaiter(const MainLoopWaiter&) = delete;
    MainLoopWaiter& operator=(const MainLoopWaiter&) = delete;

    // True once `done` holds; false when `limit` passed first.
    bool waitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Whether something was posted since the last wait looked.
    bool posted();

private:
    // The wakes counted when this waiter last looked.
    std::uint64_t mSeen = 0;
};

} // namespace testing_support
