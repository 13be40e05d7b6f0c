#pragma once

#include <exception>
#include <string>

namespace platform {

// The runtime's base error: a message and a numeric id, both passed on unchanged.
class Error : public std::exception {
public:
    explicit Error(std::string message = "", int errorID = 0)
        : mMessage(std::move(message)), mErrorID(errorID) {}

    const std::string& message() const noexcept { return mMessage; }
    int errorID() const noexcept { return mErrorID; }
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
    int mErrorID;
};

class ArgumentError : public Error {
public:
    using Error::Error;
};

class RangeError : public Error {
public:
    using Error::Error;
};

class IllegalOperationError : public Error {
public:
    using Error::Error;
};

} // namespace platform
