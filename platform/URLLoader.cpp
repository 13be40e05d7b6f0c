#include "platform/URLLoader.h"

#include "platform/CurlLibrary.h"
#include "platform/Error.h"
#include "platform/HTTPStatusEvent.h"
#include "platform/IOErrorEvent.h"
#include "platform/Log.h"
#include "platform/SecurityErrorEvent.h"
#include "platform/URLRequestMethod.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

bool isTokenCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A header line as libcurl takes it, or ArgumentError: a line break or a framing header would
// let the caller's text rewrite the request.
std::string headerLine(const URLRequestHeader& header) {
    bool validName =
        !header.name.empty() && std::all_of(header.name.begin(), header.name.end(), isTokenCharacter);
    bool validValue = header.value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    if (!validName || !validValue || equalsIgnoringCase(header.name, "Content-Length") ||
        equalsIgnoringCase(header.name, "Transfer-Encoding")) {
        throw ArgumentError("Error #2096: The HTTP request header " + header.name + " cannot be set.", 2096);
    }
    // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
    return header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
}

void checkTimeout(double milliseconds) {
    if (!(milliseconds > 0) || !std::isfinite(milliseconds)) {
        throw RangeError("The timeout specified is out of range: " + std::to_string(milliseconds));
    }
}

long wholeMilliseconds(double milliseconds) {
    return static_cast<long>(std::min(std::ceil(milliseconds), 2147483647.0));
}

// The address as a failure's text shows it, before the reason: whole, unless it is so long that
// it would crowd the reason out of a log line (kLogTextBytes); then its start and its size.
std::string shownAddress(const std::string& url) {
    constexpr std::size_t kShownBytes = kLogTextBytes / 2;
    return url.size() <= kShownBytes ? url : logSafe(url, kShownBytes);
}

} // namespace

void URLLoader::setConnectTimeout(double milliseconds) {
    checkTimeout(milliseconds);
    mConnectTimeout = milliseconds;
}

void URLLoader::setTimeout(double milliseconds) {
    checkTimeout(milliseconds);
    mTimeout = milliseconds;
}

void URLLoader::setMaxReplyBytes(std::size_t bytes) {
    if (bytes == 0) throw RangeError("The reply size cap must be at least 1 byte");
    mMaxReplyBytes = bytes;
}

void URLLoader::prepare() {
    CurlLibrary::prepare();
}

void URLLoader::load(const URLRequest& request) {
    auto transfer = std::make_shared<URLTransport::Transfer>();
    for (const URLRequestHeader& header : request.requestHeaders())
        transfer->headerLines.push_back(headerLine(header));
    transfer->url = request.url();
    transfer->post = request.method() == URLRequestMethod::POST;
    if (transfer->post) transfer->body = request.data();
    transfer->connectTimeout = wholeMilliseconds(mConnectTimeout);
    transfer->timeout = wholeMilliseconds(mTimeout);
    transfer->maxReplyBytes = mMaxReplyBytes;

    close();
    transfer->owner = this;
    mTransfer = transfer;
    mKeepAlive = Ref<URLLoader>(this);
    switch (URLTransport::check(transfer->url)) {
    case URLTransport::Address::Http:
        URLTransport::instance().start(std::move(transfer));
        break;
    case URLTransport::Address::NotHttp:
        transfer->refused = true;
        URLTransport::deliverLater(std::move(transfer));
        break;
    case URLTransport::Address::Malformed:
        transfer->failure = "malformed address";
        URLTransport::deliverLater(std::move(transfer));
        break;
    }
}

void URLLoader::close() {
    if (!mTransfer) return;
    // The transport holds the transfer until it notices the cancel; the loader may go now.
    Ref<URLLoader> self = std::move(mKeepAlive);
    auto transfer = std::move(mTransfer);
    transfer->owner = nullptr;
    URLTransport::instance().cancel(transfer);
}

void URLLoader::transferDropped(const std::shared_ptr<URLTransport::Transfer>& transfer) {
    if (mTransfer != transfer) return;
    Ref<URLLoader> self = std::move(mKeepAlive);
    finish();
}

void URLLoader::finish() {
    mTransfer->owner = nullptr;
    mTransfer.reset();
    mKeepAlive.reset();
}

void URLLoader::transferFinished(const std::shared_ptr<URLTransport::Transfer>& transfer) {
    if (mTransfer != transfer) return;
    // Listeners may close this load or start another one; each step checks that this load is
    // still the current one.
    Ref<URLLoader> self(this);
    URLTransport::Transfer& t = *transfer;
    if (t.refused) {
        finish();
        deliverEvent(make<SecurityErrorEvent>(
            SecurityErrorEvent::SECURITY_ERROR,
            "Error #2048: Security sandbox violation: only http and https addresses can be loaded: " + t.url,
            2048));
        return;
    }
    if (t.status > 0) {
        deliverEvent(
            make<HTTPStatusEvent>(HTTPStatusEvent::HTTP_STATUS, false, false, static_cast<int>(t.status)));
        if (mTransfer != transfer) return;
    }
    finish();
    if (t.failure.empty() && t.status < 400) {
        mData = std::move(t.reply);
        deliverEvent(make<Event>(Event::COMPLETE));
        return;
    }
    std::string reason = t.failure.empty() ? "HTTP status " + std::to_string(t.status) : t.failure;
    deliverEvent(make<IOErrorEvent>(
        IOErrorEvent::IO_ERROR,
        "Error #2032: Stream Error. URL: " + shownAddress(t.url) + " (" + reason + ")", 2032));
}

} // namespace platform
