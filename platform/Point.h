#pragma once

namespace platform {

// A position or offset in a plane.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    double length() const;

    constexpr void setTo(double x_, double y_) {
        x = x_;
        y = y_;
    }
    constexpr void copyFrom(const Point& other) { *this = other; }
    constexpr void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    constexpr Point add(const Point& other) const { return {x + other.x, y + other.y}; }
    constexpr Point subtract(const Point& other) const { return {x - other.x, y - other.y}; }

    // Scales the point to the given length; a point at the origin has no direction and stays.
    void normalize(double thickness);

    // Exact comparison: NaN equals nothing, as in the runtime.
    constexpr bool equals(const Point& other) const { return x == other.x && y == other.y; }
    constexpr bool operator==(const Point& other) const { return equals(other); }

    static double distance(const Point& a, const Point& b);
    // The point at `f` of the way from `b` to `a`: f = 1 gives a, f = 0 gives b.
    static constexpr Point interpolate(const Point& a, const Point& b, double f) {
        return {b.x + f * (a.x - b.x), b.y + f * (a.y - b.y)};
    }
    // The point at `length` from the origin in direction `angle` (radians).
    static Point polar(double length, double angle);
};

} // namespace platform
