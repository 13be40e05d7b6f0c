/*
 * Implements conversions between 2D affine and 4x4 matrices, point transforms, and in-place skew,
 * scale, rotation and translation. Each value-returning overload makes a default result and fills
 * it through the overload that takes the caller's object. Methods that overwrite the matrix they
 * read first copy it into a local const Matrix, so every new entry comes from the old ones.
 */
#include "scene/MatrixUtil.h"

#include <cmath>

namespace engine {

using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Vector3D;

Matrix3D MatrixUtil::convertTo3D(const Matrix& matrix) {
    Matrix3D result;
    return convertTo3D(matrix, result);
}

Matrix3D& MatrixUtil::convertTo3D(const Matrix& matrix, Matrix3D& result) {
    // The sixteen values run column by column: a, b head the first column, c, d the second, z
    // keeps 1, and tx, ty head the fourth.
    result.setRawData(
        {matrix.a, matrix.b, 0, 0, matrix.c, matrix.d, 0, 0, 0, 0, 1, 0, matrix.tx, matrix.ty, 0, 1});
    return result;
}

Matrix MatrixUtil::convertTo2D(const Matrix3D& matrix) {
    Matrix result;
    return convertTo2D(matrix, result);
}

Matrix& MatrixUtil::convertTo2D(const Matrix3D& matrix, Matrix& result) {
    const Matrix3D::RawData& r = matrix.rawData();
    result.setTo(r[0], r[1], r[4], r[5], r[12], r[13]);
    return result;
}

Point MatrixUtil::transformPoint(const Matrix& matrix, const Point& point) {
    return transformCoords(matrix, point.x, point.y);
}

Point& MatrixUtil::transformPoint(const Matrix& matrix, const Point& point, Point& result) {
    return transformCoords(matrix, point.x, point.y, result);
}

Vector3D MatrixUtil::transformPoint3D(const Matrix3D& matrix, const Vector3D& point) {
    return transformCoords3D(matrix, point.x, point.y, point.z);
}

Vector3D& MatrixUtil::transformPoint3D(const Matrix3D& matrix, const Vector3D& point, Vector3D& result) {
    return transformCoords3D(matrix, point.x, point.y, point.z, result);
}

Point MatrixUtil::transformCoords(const Matrix& matrix, double x, double y) {
    Point result;
    return transformCoords(matrix, x, y, result);
}

Point& MatrixUtil::transformCoords(const Matrix& matrix, double x, double y, Point& result) {
    result.x = matrix.a * x + matrix.c * y + matrix.tx;
    result.y = matrix.b * x + matrix.d * y + matrix.ty;
    return result;
}

Vector3D MatrixUtil::transformCoords3D(const Matrix3D& matrix, double x, double y, double z) {
    Vector3D result;
    return transformCoords3D(matrix, x, y, z, result);
}

Vector3D& MatrixUtil::transformCoords3D(const Matrix3D& matrix, double x, double y, double z,
                                        Vector3D& result) {
    const Matrix3D::RawData& r = matrix.rawData();
    // The point is taken as (x, y, z, 1). A matrix built by convertTo3D leaves w at 1.
    result.x = x * r[0] + y * r[4] + z * r[8] + r[12];
    result.y = x * r[1] + y * r[5] + z * r[9] + r[13];
    result.z = x * r[2] + y * r[6] + z * r[10] + r[14];
    result.w = x * r[3] + y * r[7] + z * r[11] + r[15];
    return result;
}

void MatrixUtil::skew(Matrix& matrix, double skewX, double skewY) {
    double sinX = std::sin(skewX);
    double cosX = std::cos(skewX);
    double sinY = std::sin(skewY);
    double cosY = std::cos(skewY);
    const Matrix m = matrix;
    // Starting from identity with skewX 0 and skewY π/2 gives a 0, b 1, c 0, d 1: the x axis turns
    // onto y while y stays.
    matrix.setTo(m.a * cosY - m.b * sinX, m.a * sinY + m.b * cosX, m.c * cosY - m.d * sinX,
                 m.c * sinY + m.d * cosX, m.tx * cosY - m.ty * sinX, m.tx * sinY + m.ty * cosX);
}

void MatrixUtil::prependMatrix(Matrix& base, const Matrix& prep) {
    // Passes base as both input and result, which works because the inline overload copies both
    // operands before writing.
    prependMatrix(base, prep, base);
}

void MatrixUtil::prependTranslation(Matrix& matrix, double tx, double ty) {
    // The offset is first mapped through the linear part, so it is in input space. A matrix scaled
    // by 2 and moved by (1, 0) gains 2 in tx.
    matrix.tx += matrix.a * tx + matrix.c * ty;
    matrix.ty += matrix.b * tx + matrix.d * ty;
}

void MatrixUtil::prependScale(Matrix& matrix, double sx, double sy) {
    const Matrix m = matrix;
    // Multiplies the first column by sx and the second by sy; the translation is untouched.
    matrix.setTo(m.a * sx, m.b * sx, m.c * sy, m.d * sy, m.tx, m.ty);
}

void MatrixUtil::prependRotation(Matrix& matrix, double angle) {
    double s = std::sin(angle);
    double k = std::cos(angle);
    const Matrix m = matrix;
    matrix.setTo(m.a * k + m.c * s, m.b * k + m.d * s, m.c * k - m.a * s, m.d * k - m.b * s, m.tx, m.ty);
}

void MatrixUtil::prependSkew(Matrix& matrix, double skewX, double skewY) {
    double sinX = std::sin(skewX);
    double cosX = std::cos(skewX);
    double sinY = std::sin(skewY);
    double cosY = std::cos(skewY);
    const Matrix m = matrix;
    // Unlike skew, the translation is kept, because the skew acts on input coordinates before the
    // matrix's own offset.
    matrix.setTo(m.a * cosY + m.c * sinY, m.b * cosY + m.d * sinY, m.c * cosX - m.a * sinX,
                 m.d * cosX - m.b * sinX, m.tx, m.ty);
}

} // namespace engine
