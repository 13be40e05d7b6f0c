#pragma once

#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Point.h"
#include "platform/Vector3D.h"

namespace engine {

// Small operations on 2D and 3D matrices for the hot paths of the display tree. Every operation
// with a result comes twice: returning a new value, and filling (and returning) the caller's
// object, which allocates nothing. Inputs are read completely before the result is written, so a
// result may be the very object passed in.
class MatrixUtil {
public:
    MatrixUtil() = delete;

    // The 2D matrix placed in an otherwise identity 3D matrix (entries 0, 1, 4, 5, 12, 13).
    static platform::Matrix3D convertTo3D(const platform::Matrix& matrix);
    static platform::Matrix3D& convertTo3D(const platform::Matrix& matrix, platform::Matrix3D& result);

    // The entries 0, 1, 4, 5, 12, 13 of a 3D matrix as a 2D matrix; the rest is ignored.
    static platform::Matrix convertTo2D(const platform::Matrix3D& matrix);
    static platform::Matrix& convertTo2D(const platform::Matrix3D& matrix, platform::Matrix& result);

    static platform::Point transformPoint(const platform::Matrix& matrix, const platform::Point& point);
    static platform::Point& transformPoint(const platform::Matrix& matrix, const platform::Point& point,
                                           platform::Point& result);

    static platform::Vector3D transformPoint3D(const platform::Matrix3D& matrix,
                                               const platform::Vector3D& point);
    static platform::Vector3D& transformPoint3D(const platform::Matrix3D& matrix,
                                                const platform::Vector3D& point, platform::Vector3D& result);

    static platform::Point transformCoords(const platform::Matrix& matrix, double x, double y);
    static platform::Point& transformCoords(const platform::Matrix& matrix, double x, double y,
                                            platform::Point& result);

    // Also yields w, which is not divided out: callers that project do that themselves.
    static platform::Vector3D transformCoords3D(const platform::Matrix3D& matrix, double x, double y,
                                                double z);
    static platform::Vector3D& transformCoords3D(const platform::Matrix3D& matrix, double x, double y,
                                                 double z, platform::Vector3D& result);

    // Applies a skew after the matrix's own transformation, its translation included. Equal
    // skew angles make a rotation.
    static void skew(platform::Matrix& matrix, double skewX, double skewY);

    // The prepend operations make `matrix` apply the new transformation first, then its own.
    static void prependMatrix(platform::Matrix& base, const platform::Matrix& prep);
    // `base` with `prep` prepended, written to `result` (which may be `base`). Inline: every
    // object drawn concatenates its matrix this way.
    static platform::Matrix& prependMatrix(const platform::Matrix& base, const platform::Matrix& prep,
                                           platform::Matrix& result) {
        const platform::Matrix m = base;
        const platform::Matrix p = prep;
        result.setTo(m.a * p.a + m.c * p.b, m.b * p.a + m.d * p.b, m.a * p.c + m.c * p.d,
                     m.b * p.c + m.d * p.d, m.tx + m.a * p.tx + m.c * p.ty, m.ty + m.b * p.tx + m.d * p.ty);
        return result;
    }
    static void prependTranslation(platform::Matrix& matrix, double tx, double ty);
    static void prependScale(platform::Matrix& matrix, double sx, double sy);
    static void prependRotation(platform::Matrix& matrix, double angle);
    static void prependSkew(platform::Matrix& matrix, double skewX, double skewY);
};

} // namespace engine
