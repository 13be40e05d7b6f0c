#include "tests/support/HttpTestServer.h"

#include "platform/MainLoop.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

// A listening socket on 127.0.0.1 at an ephemeral port.
int listenOnLoopback(int backlog, int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to the silent port");
    }
    return fd;
}

std::string loopbackUrl(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// What the waiters' wake hook counts, on whichever thread posted. Never destroyed, so a network
// or watcher thread's wake finds it whatever waiter has gone.
struct Wakes {
    std::mutex mutex;
    std::condition_variable signal;
    std::uint64_t count = 0;
    // Waiters alive; main thread only.
    int waiters = 0;
};

Wakes& wakes() {
    static auto* shared = new Wakes;
    return *shared;
}

} // namespace

HttpTestServer::HttpTestServer() : mServer(std::make_unique<httplib::Server>()) {
    // Counted before the handler answers and recorded, body included, once the reply is sent:
    // `requests` waits for the records of every request counted.
    mServer->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        std::lock_guard lock(mMutex);
        ++mStarted;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    mServer->set_logger([this](const httplib::Request& request, const httplib::Response&) {
        Request seen;
        seen.method = request.method;
        seen.target = request.target;
        for (const auto& [name, value] : request.headers)
            seen.headers.emplace(name, value);
        seen.body = request.body;
        {
            std::lock_guard lock(mMutex);
            mRequests.push_back(std::move(seen));
        }
        mRecorded.notify_all();
    });
    // One request per connection: a connection kept open would hold the server's stop.
    mServer->set_keep_alive_max_count(1);
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) throw std::runtime_error("cannot bind the test server");
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    // A stop before the server runs would be lost, and the destructor would wait for ever.
    while (!mServer->is_running())
        std::this_thread::yield();
}

HttpTestServer::~HttpTestServer() {
    mServer->stop();
    mThread.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return loopbackUrl(mPort, path);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::unique_lock lock(mMutex);
    mRecorded.wait_for(lock, std::chrono::seconds(5), [this] { return mRequests.size() >= mStarted; });
    return mRequests;
}

SilentPort::SilentPort(bool fillBacklog) {
    mListener = listenOnLoopback(fillBacklog ? 0 : 16, mPort);
    if (fillBacklog) mFiller = connectTo(mPort);
}

SilentPort::~SilentPort() {
    if (mFiller >= 0) ::close(mFiller);
    ::close(mListener);
}

std::string SilentPort::url(const std::string& path) const {
    return loopbackUrl(mPort, path);
}

CannedReplyPort::CannedReplyPort(std::string reply) {
    mListener = listenOnLoopback(4, mPort);
    mThread = std::thread([this, reply = std::move(reply)] {
        int connection = ::accept(mListener, nullptr, nullptr);
        if (connection < 0) return;
        mConnection = connection;
        // Read what the request sends at once, so that closing does not reset the connection.
        char buffer[4096];
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        {
            std::lock_guard lock(mMutex);
            if (got > 0) mReceived.assign(buffer, static_cast<std::size_t>(got));
        }
        [[maybe_unused]] ssize_t sent = ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::shutdown(connection, SHUT_WR);
        while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(connection);
    });
}

CannedReplyPort::~CannedReplyPort() {
    // Wakes an accept that never got a connection, or the wait for the client to hang up.
    ::shutdown(mListener, SHUT_RDWR);
    if (mConnection >= 0) ::shutdown(mConnection, SHUT_RDWR);
    mThread.join();
    ::close(mListener);
}

std::string CannedReplyPort::url(const std::string& path) const {
    return loopbackUrl(mPort, path);
}

std::string CannedReplyPort::received() const {
    std::lock_guard lock(mMutex);
    return mReceived;
}

int refusedPort() {
    // Bound but never listening: the kernel refuses connections, and no other test takes the
    // port while the socket lives; it is closed at exit.
    static const int port = [] {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot reserve a port");
        }
        return static_cast<int>(ntohs(address.sin_port));
    }();
    return port;
}

MainLoopWaiter::MainLoopWaiter() {
    Wakes& shared = wakes();
    if (shared.waiters++ == 0) {
        platform::MainLoop::instance().setInputHooks(nullptr, nullptr, [&shared] {
            std::lock_guard lock(shared.mutex);
            ++shared.count;
            shared.signal.notify_all();
        });
    }
    std::lock_guard lock(shared.mutex);
    mSeen = shared.count;
}

MainLoopWaiter::~MainLoopWaiter() {
    if (--wakes().waiters == 0) platform::MainLoop::instance().setInputHooks(nullptr, nullptr, nullptr);
}

bool MainLoopWaiter::posted() {
    Wakes& shared = wakes();
    std::lock_guard lock(shared.mutex);
    const bool any = shared.count != mSeen;
    mSeen = shared.count;
    return any;
}

bool MainLoopWaiter::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    Wakes& shared = wakes();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        platform::MainLoop::instance().runPending();
        if (done()) return true;
        std::unique_lock lock(shared.mutex);
        if (!shared.signal.wait_until(lock, deadline, [&] { return shared.count != mSeen; })) return false;
        mSeen = shared.count;
    }
}

} // namespace testing_support
