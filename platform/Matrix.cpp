/*
 * Rotates by an angle in radians, applied after the current transformation.
 */
#include "platform/Matrix.h"

#include <cmath>

namespace platform {

void Matrix::rotate(double angle) {
    double sin = std::sin(angle);
    double cos = std::cos(angle);
    setTo(a * cos - b * sin, a * sin + b * cos, c * cos - d * sin, c * sin + d * cos, tx * cos - ty * sin,
          tx * sin + ty * cos);
}

} // namespace platform
