#pragma once

#include "platform/Point.h"
#include "platform/Vector3D.h"

namespace engine {

class MathUtil {
public:
    MathUtil() = delete;

    static constexpr double TWO_PI = 6.283185307179586;

    // The equivalent angle in [-π, π]; both ends themselves are kept.
    static double normalizeAngle(double angle);

    // Where the line through the two points meets the plane z = 0. A line parallel to the plane
    // gives infinite or NaN coordinates.
    static platform::Point intersectLineWithXYPlane(const platform::Vector3D& pointA,
                                                    const platform::Vector3D& pointB);
    static platform::Point& intersectLineWithXYPlane(const platform::Vector3D& pointA,
                                                     const platform::Vector3D& pointB,
                                                     platform::Point& result);
};

} // namespace engine
