#pragma once

#include <string>

namespace engine {

// The states a button shows. Callers outside the framework compare with the literal texts, so
// the values are texts.
class ButtonState {
public:
    ButtonState() = delete;

    static inline const std::string UP = "up";
    static inline const std::string DOWN = "down";
    static inline const std::string OVER = "over";
    static inline const std::string DISABLED = "disabled";
};

} // namespace engine
