#pragma once

#include <cstdint>
#include <string>

namespace zolvane {

// Identifiers for sessions (and, off a device, for the device): 35 characters in groups of 8,
// 4, 4, 4 and 11 joined by "-", each character drawn uniformly from letters and digits.
//
// The draws come from a generator of the client's own, so that they never shift the game's
// random numbers; it is seeded from the system's entropy unless a test seeds it.
class AnalyticsUniqueIdUtil {
public:
    AnalyticsUniqueIdUtil() = delete;

    static std::string createUnuqueId();

    static void seed(std::uint64_t value);
};

} // namespace zolvane
