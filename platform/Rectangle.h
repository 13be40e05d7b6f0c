#pragma once

#include "platform/Point.h"

namespace platform {

// An axis-aligned rectangle. It covers [x, right) × [y, bottom): the left and top edges belong
// to it, the right and bottom edges do not. A rectangle without positive width and height is
// empty and contains nothing.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rectangle() = default;
    constexpr Rectangle(double x_, double y_, double width_, double height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    constexpr double left() const { return x; }
    constexpr double top() const { return y; }
    constexpr double right() const { return x + width; }
    constexpr double bottom() const { return y + height; }
    constexpr Point topLeft() const { return {x, y}; }
    constexpr Point bottomRight() const { return {right(), bottom()}; }

    constexpr void setTo(double x_, double y_, double width_, double height_) {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }
    constexpr void setEmpty() { setTo(0, 0, 0, 0); }
    constexpr void copyFrom(const Rectangle& other) { *this = other; }
    constexpr bool isEmpty() const { return !(width > 0) || !(height > 0); }

    constexpr bool contains(double px, double py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
    constexpr bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
    // True when `r` is not empty and lies wholly inside this rectangle.
    constexpr bool containsRect(const Rectangle& r) const {
        return !isEmpty() && !r.isEmpty() && r.x >= x && r.y >= y && r.right() <= right() &&
               r.bottom() <= bottom();
    }

    // The common area, or (0, 0, 0, 0) when the rectangles share no area (touching edges
    // included).
    constexpr Rectangle intersection(const Rectangle& r) const {
        if (isEmpty() || r.isEmpty()) return {};
        double l = x > r.x ? x : r.x;
        double t = y > r.y ? y : r.y;
        double rt = right() < r.right() ? right() : r.right();
        double b = bottom() < r.bottom() ? bottom() : r.bottom();
        if (!(rt > l) || !(b > t)) return {};
        return {l, t, rt - l, b - t};
    }
    constexpr bool intersects(const Rectangle& r) const { return !intersection(r).isEmpty(); }

    // The smallest rectangle holding both; an empty rectangle adds nothing.
    constexpr Rectangle unionWith(const Rectangle& r) const {
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        double l = x < r.x ? x : r.x;
        double t = y < r.y ? y : r.y;
        double rt = right() > r.right() ? right() : r.right();
        double b = bottom() > r.bottom() ? bottom() : r.bottom();
        return {l, t, rt - l, b - t};
    }

    // Grows by dx on the left and on the right, by dy at the top and at the bottom.
    constexpr void inflate(double dx, double dy) {
        x -= dx;
        width += 2 * dx;
        y -= dy;
        height += 2 * dy;
    }
    constexpr void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }

    constexpr bool equals(const Rectangle& r) const {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    constexpr bool operator==(const Rectangle& r) const { return equals(r); }
};

} // namespace platform
