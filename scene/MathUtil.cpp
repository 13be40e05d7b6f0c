#include "scene/MathUtil.h"

#include <cmath>

#include "scene/Utils.h"

namespace engine {

using platform::Point;
using platform::Vector3D;

double MathUtil::normalizeAngle(double angle) {
    // The remainder keeps the sign of the angle, so one correction on either side suffices.
    double a = std::fmod(angle, TWO_PI);
    if (a < -PI) a += TWO_PI;
    if (a > PI) a -= TWO_PI;
    return a;
}

Point MathUtil::intersectLineWithXYPlane(const Vector3D& pointA, const Vector3D& pointB) {
    Point result;
    return intersectLineWithXYPlane(pointA, pointB, result);
}

Point& MathUtil::intersectLineWithXYPlane(const Vector3D& pointA, const Vector3D& pointB, Point& result) {
    double t = -pointA.z / (pointB.z - pointA.z);
    result.x = pointA.x + t * (pointB.x - pointA.x);
    result.y = pointA.y + t * (pointB.y - pointA.y);
    return result;
}

} // namespace engine
