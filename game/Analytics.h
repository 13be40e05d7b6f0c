#pragma once

#include <limits>
#include <string>

namespace zolvane {

// The analytics client as the game sends to it: play events by id, with a value and an area.
// The shell's client implements it; `Shell::analytics()` is null without one.
class Analytics {
public:
    static constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

    virtual ~Analytics() = default;

    virtual void newDesignEvent(const std::string& eventId, double value, const std::string& area,
                                double x = kNoCoordinate, double y = kNoCoordinate,
                                double z = kNoCoordinate) = 0;

protected:
    Analytics() = default;
    Analytics(const Analytics&) = default;
    Analytics& operator=(const Analytics&) = default;
};

} // namespace zolvane
