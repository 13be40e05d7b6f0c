#pragma once

namespace platform {

// The methods a request may use.
class URLRequestMethod {
public:
    URLRequestMethod() = delete;

    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
};

} // namespace platform
