#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/Vector3D.h"

namespace platform {

// A 4×4 transformation in homogeneous coordinates. The raw data are 16 doubles, column by
// column: entry 4·column + row. A point (x, y, z) maps to
// (x·r[0] + y·r[4] + z·r[8] + r[12], x·r[1] + y·r[5] + z·r[9] + r[13],
//  x·r[2] + y·r[6] + z·r[10] + r[14]) with w = x·r[3] + y·r[7] + z·r[11] + r[15];
// entries 12 to 14 are the translation.
//
// "append" puts a transformation after this one, "prepend" before it.
class Matrix3D {
public:
    using RawData = std::array<double, 16>;

    constexpr Matrix3D() = default;
    explicit constexpr Matrix3D(const RawData& raw) : mRaw(raw) {}

    constexpr const RawData& rawData() const { return mRaw; }
    constexpr void setRawData(const RawData& raw) { mRaw = raw; }
    constexpr double operator[](std::size_t i) const { return mRaw[i]; }

    // Copies the 16 entries to or from `vector` starting at `index`, row by row instead of
    // column by column when `transpose` is set. A vector too short for them raises RangeError.
    void copyRawDataTo(std::span<double> vector, std::size_t index = 0, bool transpose = false) const;
    void copyRawDataFrom(std::span<const double> vector, std::size_t index = 0, bool transpose = false);
    constexpr void copyFrom(const Matrix3D& other) { mRaw = other.mRaw; }

    constexpr void identity() { mRaw = kIdentity; }

    void append(const Matrix3D& lhs);
    void prepend(const Matrix3D& rhs);
    void appendTranslation(double x, double y, double z);
    void prependTranslation(double x, double y, double z);
    void appendScale(double x, double y, double z);
    void prependScale(double x, double y, double z);
    // A rotation by `degrees` about `axis` through the origin, counter-clockwise when looking
    // from the axis's tip towards the origin. The axis need not be of unit length; a zero axis
    // gives no rotation.
    void appendRotation(double degrees, const Vector3D& axis);
    void prependRotation(double degrees, const Vector3D& axis);

    // Inverts in place and returns true, or returns false and leaves a singular matrix
    // (determinant exactly 0) unchanged.
    bool invert();
    double determinant() const;

    // The translation (entries 12 to 14), with w = 0.
    constexpr Vector3D position() const { return {mRaw[12], mRaw[13], mRaw[14]}; }
    constexpr void setPosition(const Vector3D& p) {
        mRaw[12] = p.x;
        mRaw[13] = p.y;
        mRaw[14] = p.z;
    }

    // Maps the point (v.x, v.y, v.z, 1); the result's w is the fourth row and is not divided out.
    constexpr Vector3D transformVector(const Vector3D& v) const {
        const RawData& r = mRaw;
        return {v.x * r[0] + v.y * r[4] + v.z * r[8] + r[12], v.x * r[1] + v.y * r[5] + v.z * r[9] + r[13],
                v.x * r[2] + v.y * r[6] + v.z * r[10] + r[14], v.x * r[3] + v.y * r[7] + v.z * r[11] + r[15]};
    }
    // Maps the direction (v.x, v.y, v.z) by the upper 3×3 part alone; w = 0.
    constexpr Vector3D deltaTransformVector(const Vector3D& v) const {
        const RawData& r = mRaw;
        return {v.x * r[0] + v.y * r[4] + v.z * r[8], v.x * r[1] + v.y * r[5] + v.z * r[9],
                v.x * r[2] + v.y * r[6] + v.z * r[10]};
    }

    constexpr bool operator==(const Matrix3D& other) const { return mRaw == other.mRaw; }

private:
    static constexpr RawData kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static RawData rotation(double degrees, const Vector3D& axis);
    static RawData multiply(const RawData& lhs, const RawData& rhs);

    RawData mRaw = kIdentity;
};

} // namespace platform
