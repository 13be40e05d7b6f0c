#pragma once

#include "platform/Point.h"

namespace platform {

// A 2D affine transformation. A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    constexpr Matrix() = default;
    constexpr Matrix(double a_, double b_, double c_, double d_, double tx_ = 0, double ty_ = 0)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    constexpr void setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) {
        a = a_;
        b = b_;
        c = c_;
        d = d_;
        tx = tx_;
        ty = ty_;
    }
    constexpr void identity() { setTo(1, 0, 0, 1, 0, 0); }
    constexpr void copyFrom(const Matrix& other) { *this = other; }

    // This matrix followed by `m`: the result applies this transformation first, then m.
    constexpr void concat(const Matrix& m) {
        setTo(a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d,
              tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty);
    }

    // Makes this the inverse transformation. A singular matrix (determinant exactly 0) has
    // none: it becomes (0, 0, 0, 0, -tx, -ty), which undoes the translation and collapses
    // everything onto one point, so nothing it maps can spread out into infinities or NaN.
    constexpr void invert() {
        // Scale and translation alone (the common case) invert without rounding a determinant.
        if (b == 0 && c == 0 && a != 0 && d != 0) {
            double na = 1 / a;
            double nd = 1 / d;
            setTo(na, 0, 0, nd, -na * tx, -nd * ty);
            return;
        }
        double det = a * d - b * c;
        if (det == 0) {
            setTo(0, 0, 0, 0, -tx, -ty);
            return;
        }
        double na = d / det;
        double nb = -b / det;
        double nc = -c / det;
        double nd = a / det;
        setTo(na, nb, nc, nd, -(na * tx + nc * ty), -(nb * tx + nd * ty));
    }

    // The elementary transformations, each applied after the current one.
    constexpr void translate(double dx, double dy) {
        tx += dx;
        ty += dy;
    }
    constexpr void scale(double sx, double sy) { setTo(a * sx, b * sy, c * sx, d * sy, tx * sx, ty * sy); }
    void rotate(double angle);

    constexpr Point transformPoint(const Point& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr Point deltaTransformPoint(const Point& p) const {
        return {a * p.x + c * p.y, b * p.x + d * p.y};
    }

    constexpr bool operator==(const Matrix& m) const {
        return a == m.a && b == m.b && c == m.c && d == m.d && tx == m.tx && ty == m.ty;
    }
};

} // namespace platform
