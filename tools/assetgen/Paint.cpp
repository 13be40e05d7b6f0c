/*
 * Implements cairo colour and shape helpers. Colours travel as 0xRRGGBB, are split into 0..1
 * channels for cairo and are packed back after blending. polygon, circle, ellipse, roundedRect and
 * star each add one closed sub-path and leave the source and the fill to the caller.
 * verticalGradient only sets the source, while glow fills its own circle.
 */
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

double channel(uint32_t rgb, int shift) {
    return double((rgb >> shift) & 0xFF) / 255.0;
}

uint32_t pack(double r, double g, double b) {
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace

void Paint::color(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

// Halfway between 0x000000 and 0xFFFFFF gives 0x808080.
uint32_t Paint::mix(uint32_t a, uint32_t b, double t) {
    return pack(channel(a, 16) + (channel(b, 16) - channel(a, 16)) * t,
                channel(a, 8) + (channel(b, 8) - channel(a, 8)) * t,
                channel(a, 0) + (channel(b, 0) - channel(a, 0)) * t);
}

// shade(c, 0.5) goes halfway to white and shade(c, -0.3) goes 30% of the way to black.
uint32_t Paint::shade(uint32_t rgb, double amount) {
    return amount >= 0 ? mix(rgb, 0xFFFFFF, amount) : mix(rgb, 0x000000, -amount);
}

void Paint::polygon(cairo_t* cr, const std::vector<Pt>& points) {
    // Starting a new sub-path makes the first line_to act as a move_to, so the polygon does not
    // join the previous shape.
    cairo_new_sub_path(cr);
    for (const Pt& p : points)
        cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

void Paint::polygon(cairo_t* cr, std::initializer_list<Pt> points) {
    polygon(cr, std::vector<Pt>(points));
}

void Paint::circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// The path is stored in device space, so it keeps the ellipse's shape after restore, and the
// caller's later stroke is not stretched by the scale.
void Paint::ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Paint::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side. w 40, h 20, r 16 gives r 10, a pill.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // Corners are traced clockwise, starting at the top-right.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void Paint::star(cairo_t* cr, double x, double y, double outer, double inner) {
    std::vector<Pt> points;
    for (int i = 0; i < 10; ++i) {
        // There are 10 vertices 36° apart, starting straight up and alternating between outer and
        // inner radii.
        double a = -M_PI / 2 + i * M_PI / 5;
        double r = i % 2 == 0 ? outer : inner;
        points.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    polygon(cr, points);
}

void Paint::verticalGradient(cairo_t* cr, double y0, double y1, uint32_t c0, uint32_t c1, double alpha) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, channel(c0, 16), channel(c0, 8), channel(c0, 0), alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, channel(c1, 16), channel(c1, 8), channel(c1, 0), alpha);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void Paint::glow(cairo_t* cr, double x, double y, double r, uint32_t rgb, double alpha) {
    // Stops: full alpha at the centre, 45% at half the radius and 0 at the edge.
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, r);
    double red = channel(rgb, 16), green = channel(rgb, 8), blue = channel(rgb, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 0, red, green, blue, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 0.5, red, green, blue, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(pattern, 1, red, green, blue, 0);
    // save/restore keeps the caller's source after the fill.
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    circle(cr, x, y, r);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

// The centre is the average of the vertices, not the area centroid. An empty input gives an empty
// result. A fraction of 0.1 moves each vertex a tenth of the way towards that centre.
std::vector<Pt> Paint::shrink(const std::vector<Pt>& points, double fraction) {
    Pt c;
    for (const Pt& p : points) {
        c.x += p.x / double(points.size());
        c.y += p.y / double(points.size());
    }
    std::vector<Pt> out;
    for (const Pt& p : points)
        out.push_back({c.x + (p.x - c.x) * (1 - fraction), c.y + (p.y - c.y) * (1 - fraction)});
    return out;
}

} // namespace assetgen
