#pragma once

#include <string>

namespace engine {

// The phases a touch goes through. Callers outside the framework compare with the literal
// texts, so the values are texts.
class TouchPhase {
public:
    TouchPhase() = delete;

    // A pointer present without contact: the mouse pointer, or the simulated second touch.
    static inline const std::string HOVER = "hover";
    static inline const std::string BEGAN = "began";
    static inline const std::string MOVED = "moved";
    static inline const std::string STATIONARY = "stationary";
    static inline const std::string ENDED = "ended";
};

} // namespace engine
