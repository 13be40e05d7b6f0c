#pragma once

#include <cstdint>

namespace platform {

// The runtime's view of the process.
class System {
public:
    System() = delete;

    // Bytes of memory the process uses (its resident set).
    static uint64_t totalMemory();
};

} // namespace platform
