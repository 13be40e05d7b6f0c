/*
 * An error type whose default message says a method must be implemented by a subclass; the error
 * ID defaults to 0.
 */
#pragma once

#include "platform/Error.h"

namespace engine {

class AbstractMethodError : public platform::Error {
public:
    explicit AbstractMethodError(std::string message = "Method needs to be implemented in subclass",
                                 int errorID = 0)
        : platform::Error(std::move(message), errorID) {}
};

} // namespace engine
