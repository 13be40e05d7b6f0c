/*
 * Computes a point's length, scales it to a given length and builds points from a distance or from
 * polar form; normalize leaves a zero-length point unchanged.
 */
#include "platform/Point.h"

#include <cmath>

namespace platform {

double Point::length() const {
    return std::sqrt(x * x + y * y);
}

void Point::normalize(double thickness) {
    double len = length();
    if (len > 0) {
        double factor = thickness / len;
        x *= factor;
        y *= factor;
    }
}

double Point::distance(const Point& a, const Point& b) {
    return a.subtract(b).length();
}

Point Point::polar(double length, double angle) {
    return {length * std::cos(angle), length * std::sin(angle)};
}

} // namespace platform
