/*
 * Implements the Matrix3D operations that loop or need trigonometry: range-checked copies, the 4×4
 * product, append and prepend, rotation and inversion. Points are column vectors, so multiply(lhs,
 * rhs) applies rhs first; append therefore multiplies on the left and prepend on the right.
 * Translation and scale change only the entries they affect, and determinant and invert share one
 * set of 2×2 minors.
 */
#include "platform/Matrix3D.h"

#include <cmath>
#include <string>

#include "platform/Error.h"

namespace platform {

namespace {

constexpr double kPi = 3.141592653589793;

void checkRange(std::size_t size, std::size_t index) {
    // The index is tested first so that size − index cannot wrap around as unsigned. For a vector
    // of 20, index 4 passes, index 5 leaves 15 and throws, and index 25 throws before subtracting.
    if (index > size || size - index < 16)
        throw RangeError("The index " + std::to_string(index) +
                         " leaves no room for 16 values in a vector of " + std::to_string(size));
}

// The cofactors of the 2×2 minors shared by the determinant and the inverse.
struct Minors {
    // The s values are 2×2 determinants from the first two columns (entries 0–7) and the c values
    // from the last two (8–15); pairing them expands the determinant by complementary minors.
    double s0, s1, s2, s3, s4, s5, c5, c4, c3, c2, c1, c0;

    explicit Minors(const Matrix3D::RawData& m)
        : s0(m[0] * m[5] - m[4] * m[1]), s1(m[0] * m[6] - m[4] * m[2]), s2(m[0] * m[7] - m[4] * m[3]),
          s3(m[1] * m[6] - m[5] * m[2]), s4(m[1] * m[7] - m[5] * m[3]), s5(m[2] * m[7] - m[6] * m[3]),
          c5(m[10] * m[15] - m[14] * m[11]), c4(m[9] * m[15] - m[13] * m[11]),
          c3(m[9] * m[14] - m[13] * m[10]), c2(m[8] * m[15] - m[12] * m[11]),
          c1(m[8] * m[14] - m[12] * m[10]), c0(m[8] * m[13] - m[12] * m[9]) {}

    double determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

} // namespace

void Matrix3D::copyRawDataTo(std::span<double> vector, std::size_t index, bool transpose) const {
    checkRange(vector.size(), index);
    // With transpose, output i reads entry (i % 4)·4 + i / 4, so i = 1 reads entry 4 (row 0 of
    // column 1) and the output runs row by row.
    for (std::size_t i = 0; i < 16; ++i)
        vector[index + i] = transpose ? mRaw[(i % 4) * 4 + i / 4] : mRaw[i];
}

void Matrix3D::copyRawDataFrom(std::span<const double> vector, std::size_t index, bool transpose) {
    // The check comes before any write, so a short vector raises without changing the matrix.
    checkRange(vector.size(), index);
    for (std::size_t i = 0; i < 16; ++i) {
        if (transpose)
            mRaw[(i % 4) * 4 + i / 4] = vector[index + i];
        else
            mRaw[i] = vector[index + i];
    }
}

Matrix3D::RawData Matrix3D::multiply(const RawData& lhs, const RawData& rhs) {
    RawData out{};
    for (std::size_t column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < 4; ++row) {
            out[column * 4 + row] = lhs[row] * rhs[column * 4] + lhs[4 + row] * rhs[column * 4 + 1] +
                                    lhs[8 + row] * rhs[column * 4 + 2] + lhs[12 + row] * rhs[column * 4 + 3];
        }
    }
    return out;
}

void Matrix3D::append(const Matrix3D& lhs) {
    mRaw = multiply(lhs.mRaw, mRaw);
}

void Matrix3D::prepend(const Matrix3D& rhs) {
    mRaw = multiply(mRaw, rhs.mRaw);
}

void Matrix3D::appendTranslation(double x, double y, double z) {
    // This equals a translation multiplied on the left: rows 0 to 2 of each column gain the offset
    // times that column's w entry, so an affine matrix changes only in entries 12 to 14.
    for (std::size_t column = 0; column < 4; ++column) {
        double w = mRaw[column * 4 + 3];
        mRaw[column * 4] += x * w;
        mRaw[column * 4 + 1] += y * w;
        mRaw[column * 4 + 2] += z * w;
    }
}

void Matrix3D::prependTranslation(double x, double y, double z) {
    // A translation multiplied on the right changes only column 3, which becomes the image of (x,
    // y, z, 1).
    for (std::size_t row = 0; row < 4; ++row)
        mRaw[12 + row] = mRaw[row] * x + mRaw[4 + row] * y + mRaw[8 + row] * z + mRaw[12 + row];
}

void Matrix3D::appendScale(double x, double y, double z) {
    // Scaling on the left scales rows 0 to 2 of every column, the translation included.
    for (std::size_t column = 0; column < 4; ++column) {
        mRaw[column * 4] *= x;
        mRaw[column * 4 + 1] *= y;
        mRaw[column * 4 + 2] *= z;
    }
}

void Matrix3D::prependScale(double x, double y, double z) {
    for (std::size_t row = 0; row < 4; ++row) {
        mRaw[row] *= x;
        mRaw[4 + row] *= y;
        mRaw[8 + row] *= z;
    }
}

Matrix3D::RawData Matrix3D::rotation(double degrees, const Vector3D& axis) {
    Vector3D u = axis;
    // A zero-length axis has no direction, so the result is the identity.
    if (u.normalize() == 0) return kIdentity;
    double angle = degrees / 180 * kPi;
    double s = std::sin(angle);
    double c = std::cos(angle);
    double t = 1 - c;
    // On the rotation axis itself the diagonal entry is exactly 1 and off it exactly cos, so a
    // rotation about a coordinate axis keeps that axis untouched to the last bit.
    auto diagonal = [&](double k) { return k * k == 1 ? 1.0 : k == 0 ? c : t * k * k + c; };
    // For 90° about (0, 0, 1), entry 1 is 1 and entry 4 is −1, so x goes to y.
    return RawData{diagonal(u.x),
                   t * u.x * u.y + s * u.z,
                   t * u.x * u.z - s * u.y,
                   0,
                   t * u.x * u.y - s * u.z,
                   diagonal(u.y),
                   t * u.y * u.z + s * u.x,
                   0,
                   t * u.x * u.z + s * u.y,
                   t * u.y * u.z - s * u.x,
                   diagonal(u.z),
                   0,
                   0,
                   0,
                   0,
                   1};
}

void Matrix3D::appendRotation(double degrees, const Vector3D& axis) {
    mRaw = multiply(rotation(degrees, axis), mRaw);
}

void Matrix3D::prependRotation(double degrees, const Vector3D& axis) {
    mRaw = multiply(mRaw, rotation(degrees, axis));
}

double Matrix3D::determinant() const {
    return Minors(mRaw).determinant();
}

bool Matrix3D::invert() {
    const RawData& m = mRaw;
    Minors k(m);
    double det = k.determinant();
    // A non-finite determinant is refused as well as 0, and the matrix stays unchanged.
    if (det == 0 || !std::isfinite(det)) return false;
    RawData inv{
        (m[5] * k.c5 - m[6] * k.c4 + m[7] * k.c3) / det,
        (-m[1] * k.c5 + m[2] * k.c4 - m[3] * k.c3) / det,
        (m[13] * k.s5 - m[14] * k.s4 + m[15] * k.s3) / det,
        (-m[9] * k.s5 + m[10] * k.s4 - m[11] * k.s3) / det,
        (-m[4] * k.c5 + m[6] * k.c2 - m[7] * k.c1) / det,
        (m[0] * k.c5 - m[2] * k.c2 + m[3] * k.c1) / det,
        (-m[12] * k.s5 + m[14] * k.s2 - m[15] * k.s1) / det,
        (m[8] * k.s5 - m[10] * k.s2 + m[11] * k.s1) / det,
        (m[4] * k.c4 - m[5] * k.c2 + m[7] * k.c0) / det,
        (-m[0] * k.c4 + m[1] * k.c2 - m[3] * k.c0) / det,
        (m[12] * k.s4 - m[13] * k.s2 + m[15] * k.s0) / det,
        (-m[8] * k.s4 + m[9] * k.s2 - m[11] * k.s0) / det,
        (-m[4] * k.c3 + m[5] * k.c1 - m[6] * k.c0) / det,
        (m[0] * k.c3 - m[1] * k.c1 + m[2] * k.c0) / det,
        (-m[12] * k.s3 + m[13] * k.s1 - m[14] * k.s0) / det,
        (m[8] * k.s3 - m[9] * k.s1 + m[10] * k.s0) / det,
    };
    // The result is built separately because m aliases mRaw; writing in place would feed new
    // values into later entries.
    mRaw = inv;
    return true;
}

} // namespace platform
