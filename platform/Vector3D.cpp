/*
 * Holds the vector operations that need a square root and so are not constexpr.
 */
#include "platform/Vector3D.h"

#include <cmath>

namespace platform {

double Vector3D::length() const {
    return std::sqrt(lengthSquared());
}

double Vector3D::normalize() {
    double len = length();
    // A zero length skips the divisions, so there is no division by zero.
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

} // namespace platform
