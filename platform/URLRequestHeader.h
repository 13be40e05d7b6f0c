#pragma once

#include <string>

namespace platform {

// One header line of a request. Checked when the request is loaded, not here.
class URLRequestHeader {
public:
    URLRequestHeader() = default;
    URLRequestHeader(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}

    std::string name;
    std::string value;
};

} // namespace platform
