/*
 * An engine error for an absent context, with a default message and ID 0.
 */
#pragma once

#include "platform/Error.h"

namespace engine {

class MissingContextError : public platform::Error {
public:
    explicit MissingContextError(std::string message = "Engine context is missing", int errorID = 0)
        : platform::Error(std::move(message), errorID) {}
};

} // namespace engine
