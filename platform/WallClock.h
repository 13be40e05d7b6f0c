#pragma once

namespace platform {

// The date: milliseconds since 1970-01-01 00:00 UTC. On the main loop's real clock it is the
// system's; on the virtual clock it is a fixed moment (2016-03-01 12:00 UTC) moved on by the
// virtual time, so a headless run sees the same dates every time. Tests move it further on
// (or back) with `advance`, as a user changing the device's date would.
class WallClock {
public:
    WallClock() = delete;

    static constexpr double kDay = 86400000.0;

    static double now();
    static void advance(double milliseconds) noexcept;
    // Forgets what `advance` added.
    static void reset() noexcept;

    // The local calendar day of a date as the number yyyymmdd (20160301): equal for two dates
    // of one day.
    static int localDay(double time);
};

} // namespace platform
