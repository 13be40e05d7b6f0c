#pragma once

#include "platform/URLRequestHeader.h"

#include <string>
#include <vector>

namespace platform {

// What to load: an address, a method, a text body and header lines. A loader copies what it
// needs when the load starts, so the request may be changed or dropped afterwards.
class URLRequest {
public:
    explicit URLRequest(std::string url = "") : mUrl(std::move(url)) {}

    const std::string& url() const noexcept { return mUrl; }
    void setUrl(std::string url) { mUrl = std::move(url); }

    // "GET" (the default) or "POST"; any other value raises ArgumentError and changes nothing.
    const std::string& method() const noexcept { return mMethod; }
    void setMethod(const std::string& method);

    // The body, sent as it is with POST; a GET sends no body.
    const std::string& data() const noexcept { return mData; }
    void setData(std::string data) { mData = std::move(data); }

    // Sent in order after the platform's own header lines. A name that is not an HTTP token,
    // a value holding a line break or NUL, and the framing headers Content-Length and
    // Transfer-Encoding make the load raise ArgumentError.
    std::vector<URLRequestHeader>& requestHeaders() noexcept { return mRequestHeaders; }
    const std::vector<URLRequestHeader>& requestHeaders() const noexcept { return mRequestHeaders; }
    void setRequestHeaders(std::vector<URLRequestHeader> headers) { mRequestHeaders = std::move(headers); }

private:
    std::string mUrl;
    std::string mMethod = "GET";
    std::string mData;
    std::vector<URLRequestHeader> mRequestHeaders;
};

} // namespace platform
