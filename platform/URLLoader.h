#pragma once

#include "platform/EventDispatcher.h"
#include "platform/URLRequest.h"
#include "platform/URLTransport.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// Loads a request over HTTP or HTTPS and delivers the reply text as `data`.
//
// Every notification comes from the main loop after `load` has returned, so listeners may be
// added after the load started. A reply with a status announces it first with "httpStatus";
// then a status below 300 gives "complete" (the reply is in `data`), a status of 400 or more
// "ioError". Redirects of a GET are followed (http and https only, at most 5); a 3xx that ends
// the load is a redirect that could not be followed (no Location) and gives "ioError" as well.
// A POST is never redirected: its 3xx answer gives "ioError", so a body is never sent anywhere
// but where the caller sent it, nor lost on the way. A reply over the size cap gives its status
// and then "ioError". A transfer that fails without a reply (refused, unresolved, timed out,
// malformed) gives "ioError" alone; an address that is neither http nor https gives
// "securityError". The text of an "ioError" names the address and ends with the reason in
// brackets; an address longer than half a log line is shown by its start and its size.
//
// While a load is in flight the loader keeps itself alive, as the runtime keeps it, so a
// caller need not hold it; `close` ends the load, and nothing of it is delivered afterwards.
class URLLoader : public EventDispatcher {
public:
    static constexpr double kDefaultConnectTimeout = 10000;
    static constexpr double kDefaultTimeout = 30000;
    static constexpr std::size_t kDefaultMaxReplyBytes = 1 << 20;

    URLLoader() = default;

    // Loads the HTTP library on the worker thread, so that the first load (or the first address
    // read) does not wait for it: it is loaded when first needed, not with the program.
    static void prepare();

    // Starts loading; a load still in flight is closed first. Raises ArgumentError, starting
    // nothing, for a request header the request's rules refuse.
    void load(const URLRequest& request);
    // Ends the load in flight, if any.
    void close();

    // The reply of the last load that completed. Callers may also keep a text of their own
    // here while a load is in flight: only "complete" replaces it.
    const std::string& data() const noexcept { return mData; }
    void setData(std::string data) { mData = std::move(data); }

    // Milliseconds to connect, and for the whole transfer; both above 0 and finite, or
    // RangeError. They apply to the next load.
    double connectTimeout() const noexcept { return mConnectTimeout; }
    void setConnectTimeout(double milliseconds);
    double timeout() const noexcept { return mTimeout; }
    void setTimeout(double milliseconds);
    // The largest reply accepted, in bytes, at least 1; a larger one gives "ioError".
    std::size_t maxReplyBytes() const noexcept { return mMaxReplyBytes; }
    void setMaxReplyBytes(std::size_t bytes);

private:
    friend struct URLTransportDelivery;

    void transferFinished(const std::shared_ptr<URLTransport::Transfer>& transfer);
    void transferDropped(const std::shared_ptr<URLTransport::Transfer>& transfer);
    // The load ends here: its transfer is done or dropped.
    void finish();

    std::string mData;
    double mConnectTimeout = kDefaultConnectTimeout;
    double mTimeout = kDefaultTimeout;
    std::size_t mMaxReplyBytes = kDefaultMaxReplyBytes;
    std::shared_ptr<URLTransport::Transfer> mTransfer;
    Ref<URLLoader> mKeepAlive;
};

} // namespace platform
