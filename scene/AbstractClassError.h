/*
 * An error type whose default message reports an attempt to instantiate an abstract class.
 */
#pragma once

#include "platform/Error.h"

namespace engine {

class AbstractClassError : public platform::Error {
public:
    explicit AbstractClassError(std::string message = "Cannot instantiate abstract class", int errorID = 0)
        : platform::Error(std::move(message), errorID) {}
};

} // namespace engine
