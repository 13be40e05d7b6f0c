#pragma once

namespace platform {

// A point or direction in space; w is carried along (a projective coordinate or an angle) but
// takes part in no operation here except equals with allFour.
struct Vector3D {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;

    constexpr Vector3D() = default;
    constexpr Vector3D(double x_, double y_, double z_, double w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

    static const Vector3D X_AXIS;
    static const Vector3D Y_AXIS;
    static const Vector3D Z_AXIS;

    double length() const;
    constexpr double lengthSquared() const { return x * x + y * y + z * z; }

    constexpr void setTo(double x_, double y_, double z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    constexpr void copyFrom(const Vector3D& other) { *this = other; }

    // Makes the length 1 and returns the length it had; the zero vector stays zero.
    double normalize();
    constexpr void scaleBy(double s) {
        x *= s;
        y *= s;
        z *= s;
    }

    constexpr Vector3D add(const Vector3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3D subtract(const Vector3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr double dotProduct(const Vector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    // The result is a direction of a right-handed system, with w = 1.
    constexpr Vector3D crossProduct(const Vector3D& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 1};
    }

    constexpr bool equals(const Vector3D& o, bool allFour = false) const {
        return x == o.x && y == o.y && z == o.z && (!allFour || w == o.w);
    }
    constexpr bool operator==(const Vector3D& o) const { return equals(o, true); }
};

inline constexpr Vector3D Vector3D::X_AXIS{1, 0, 0};
inline constexpr Vector3D Vector3D::Y_AXIS{0, 1, 0};
inline constexpr Vector3D Vector3D::Z_AXIS{0, 0, 1};

} // namespace platform
