#include "platform/URLTransport.h"

#include "platform/CurlLibrary.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/ThreadStarter.h"
#include "platform/URLLoader.h"
#include "platform/Url.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <unordered_map>

namespace platform {

// The posted result. Whoever destroys it without running it (a main loop dropping its queue)
// still tells the loader, so that the loader stops keeping itself alive. Copies are never made;
// a moved-from delivery holds nothing, so only the one in the queue acts, on the main thread.
struct URLTransportDelivery {
    std::shared_ptr<URLTransport::Transfer> transfer;

    explicit URLTransportDelivery(std::shared_ptr<URLTransport::Transfer> t) : transfer(std::move(t)) {}
    URLTransportDelivery(URLTransportDelivery&&) noexcept = default;
    URLTransportDelivery(const URLTransportDelivery&) = default;
    URLTransportDelivery& operator=(const URLTransportDelivery&) = delete;
    ~URLTransportDelivery() {
        if (transfer && transfer->owner) transfer->owner->transferDropped(transfer);
    }

    void operator()() {
        auto done = std::move(transfer);
        if (done->owner) done->owner->transferFinished(done);
    }
};

namespace {

std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<URLTransport::Transfer*>(user);
    std::size_t bytes = size * count;
    // Returning less than was offered makes libcurl abort the transfer with a write error.
    if (bytes > transfer->maxReplyBytes - transfer->reply.size()) return 0;
    transfer->reply.append(data, bytes);
    return bytes;
}

// The reason a transfer that ended on a 3xx status failed: the redirect was not followed, so
// the reply is not the document asked for.
std::string unfollowedRedirect(const URLTransport::Transfer& t, const char* target) {
    const std::string status = "HTTP status " + std::to_string(t.status) + ", a redirect ";
    if (!target) return status + "without a Location";
    return status + "to " + target + (t.post ? " not followed for a POST" : " not followed");
}

} // namespace

// What the worker keeps per transfer it runs.
struct URLTransport::Active {
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Active() {
        const CurlLibrary& curl = CurlLibrary::get();
        if (easy) curl.easy_cleanup(easy);
        curl.slist_free_all(headers);
    }
};

URLTransport::Address URLTransport::check(const std::string& url) {
    const Url address(url);
    if (address.web()) return Address::Http;
    return address.schemeIn({"http", "https"}) ? Address::Malformed : Address::NotHttp;
}

URLTransport& URLTransport::instance() {
    // Never destroyed, like the main loop: loaders released during static destruction may
    // still cancel. The worker itself stops at exit.
    static URLTransport* transport = [] {
        auto* made = new URLTransport;
        std::atexit([] { instance().stop(); });
        return made;
    }();
    return *transport;
}

URLTransport::URLTransport() {
    const CurlLibrary& curl = CurlLibrary::get();
    // Without the library, or without a thread to run it on, no worker runs, and every transfer
    // fails at once with the reason, which is said here once: the library's own words, or the
    // system's.
    std::string reason = curl.error.empty() ? "cannot start transfers" : curl.error;
    if (curl.error.empty() && curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) mMulti = curl.multi_init();
    if (mMulti) {
        try {
            mThread = systemThread([this] { run(); });
            return;
        } catch (const std::system_error& error) {
            curl.multi_cleanup(static_cast<CURLM*>(mMulti));
            mMulti = nullptr;
            reason = "no thread for transfers can be made: " + error.code().message();
        }
    }
    mUnavailable = "HTTP is not available: " + reason;
    trace(mUnavailable);
}

void URLTransport::start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mMutex);
        if (mStopping) return;
        transfer->order = mStarted++;
        ++mUnanswered;
        if (mMulti) mIncoming.push_back(transfer);
    }
    if (!mMulti) {
        transfer->failure = mUnavailable;
        answer(std::move(transfer));
        return;
    }
    CurlLibrary::get().multi_wakeup(static_cast<CURLM*>(mMulti));
}

void URLTransport::deliverLater(std::shared_ptr<Transfer> transfer) {
    MainLoop::instance().post(URLTransportDelivery(std::move(transfer)));
}

void URLTransport::cancel(const std::shared_ptr<Transfer>& transfer) {
    {
        std::lock_guard lock(mMutex);
        if (mStopping) return;
        auto waiting = std::find(mIncoming.begin(), mIncoming.end(), transfer);
        if (waiting != mIncoming.end()) {
            mIncoming.erase(waiting);
            answered();
            return;
        }
        // Without a worker every transfer was answered when it started.
        if (!mMulti) return;
        mCancelled.push_back(transfer);
    }
    CurlLibrary::get().multi_wakeup(static_cast<CURLM*>(mMulti));
}

bool URLTransport::waitForAnswers(std::chrono::milliseconds limit) {
    std::unique_lock lock(mMutex);
    const auto done = [this] { return mUnanswered == 0 || mStopping; };
    if (limit == std::chrono::milliseconds::max()) {
        mAnswered.wait(lock, done);
        return true;
    }
    return mAnswered.wait_for(lock, limit, done);
}

void URLTransport::holdAnswers(bool held) {
    std::vector<std::shared_ptr<Transfer>> dropped;
    {
        std::lock_guard lock(mMutex);
        mHeld = held;
        if (!held) dropped.swap(mAnswers);
    }
    // Outside the lock: a dropped result tells its loader, which may start or cancel loads.
    for (auto& transfer : dropped) {
        const URLTransportDelivery unsent(std::move(transfer));
    }
}

void URLTransport::deliverAnswers() {
    waitForAnswers();
    std::vector<std::shared_ptr<Transfer>> answers;
    {
        std::lock_guard lock(mMutex);
        answers.swap(mAnswers);
    }
    std::sort(answers.begin(), answers.end(),
              [](const auto& a, const auto& b) { return a->order < b->order; });
    for (auto& transfer : answers)
        MainLoop::instance().post(URLTransportDelivery(std::move(transfer)));
}

void URLTransport::answer(std::shared_ptr<Transfer> transfer) {
    std::unique_lock lock(mMutex);
    if (mHeld) {
        mAnswers.push_back(std::move(transfer));
    } else {
        // On the main loop's queue before a waiter hears that it was answered.
        lock.unlock();
        MainLoop::instance().post(URLTransportDelivery(std::move(transfer)));
        lock.lock();
    }
    answered();
}

void URLTransport::answered() {
    --mUnanswered;
    mAnswered.notify_all();
}

void URLTransport::stop() {
    {
        std::lock_guard lock(mMutex);
        if (mStopping) return;
        mStopping = true;
    }
    mAnswered.notify_all();
    if (!mMulti) return;
    const CurlLibrary& curl = CurlLibrary::get();
    curl.multi_wakeup(static_cast<CURLM*>(mMulti));
    mThread.join();
    curl.multi_cleanup(static_cast<CURLM*>(mMulti));
    mMulti = nullptr;
}

void URLTransport::run() {
    const CurlLibrary& curl = CurlLibrary::get();
    auto* multi = static_cast<CURLM*>(mMulti);
    std::unordered_map<CURL*, std::unique_ptr<Active>> active;

    auto begin = [&](std::shared_ptr<Transfer> transfer) {
        auto entry = std::make_unique<Active>();
        entry->transfer = std::move(transfer);
        Transfer& t = *entry->transfer;
        entry->easy = curl.easy_init();
        CURL* easy = entry->easy;
        if (!easy) {
            t.failure = "cannot start a transfer";
            answer(std::move(entry->transfer));
            return;
        }
        curl.easy_setopt(easy, CURLOPT_URL, t.url.c_str());
        curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, entry->errorText);
        // Redirects are followed, but never off http and https. A POST is not redirected at all:
        // turned into a GET it would lose its body, and sent on as it is it would carry its body
        // wherever the server points, without the headers that sign it on another host.
        curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.post ? 0L : 1L);
        curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeout);
        curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.timeout);
        // A declared length over the cap fails before the body is read; the write callback
        // holds the cap for replies that declare none.
        curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxReplyBytes));
        curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReply);
        curl.easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        if (t.post) {
            curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
            curl.easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, t.body.c_str());
        } else {
            curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        // No "Expect: 100-continue" round trip before a larger body.
        entry->headers = curl.slist_append(entry->headers, "Expect:");
        for (const std::string& line : t.headerLines)
            entry->headers = curl.slist_append(entry->headers, line.c_str());
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, entry->headers);
        curl.multi_add_handle(multi, easy);
        active.emplace(easy, std::move(entry));
    };

    auto finish = [&](CURL* easy, CURLcode code) {
        auto found = active.find(easy);
        if (found == active.end()) return;
        std::unique_ptr<Active> entry = std::move(found->second);
        active.erase(found);
        curl.multi_remove_handle(multi, easy);
        Transfer& t = *entry->transfer;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t.status);
        // Only the reply cap makes the write callback refuse data.
        if (code == CURLE_FILESIZE_EXCEEDED || code == CURLE_WRITE_ERROR) {
            t.failure = "reply larger than " + std::to_string(t.maxReplyBytes) + " bytes";
            t.reply.clear();
        } else if (code != CURLE_OK) {
            t.failure = entry->errorText[0] ? entry->errorText : curl.easy_strerror(code);
            t.reply.clear();
        } else if (t.status >= 300 && t.status < 400) {
            char* target = nullptr;
            curl.easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
            t.failure = unfollowedRedirect(t, target);
            t.reply.clear();
        }
        answer(std::move(entry->transfer));
    };

    for (;;) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        std::vector<std::shared_ptr<Transfer>> cancelled;
        {
            std::lock_guard lock(mMutex);
            if (mStopping) break;
            incoming.swap(mIncoming);
            cancelled.swap(mCancelled);
        }
        for (auto& transfer : cancelled) {
            auto found = std::find_if(active.begin(), active.end(),
                                      [&](const auto& item) { return item.second->transfer == transfer; });
            // One already finished had its result posted, and was counted as answered then.
            if (found == active.end()) continue;
            curl.multi_remove_handle(multi, found->first);
            active.erase(found);
            std::lock_guard lock(mMutex);
            answered();
        }
        for (auto& transfer : incoming)
            begin(std::move(transfer));

        int running = 0;
        curl.multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl.multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
        }
        // Woken early by a new transfer, a cancel or the stop.
        curl.multi_poll(multi, nullptr, 0, active.empty() ? 60000 : 1000, nullptr);
    }

    std::lock_guard lock(mMutex);
    for (auto& [easy, entry] : active) {
        curl.multi_remove_handle(multi, easy);
        mUnfinished.push_back(std::move(entry->transfer));
    }
    active.clear();
}

} // namespace platform
