#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace assetgen {

struct Pt {
    double x = 0;
    double y = 0;
};

// Small drawing helpers over cairo shared by every piece of art. Colours are 0xRRGGBB.
class Paint {
public:
    Paint() = delete;

    static void color(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
    // Mixes two colours: t 0 gives a, t 1 gives b.
    static uint32_t mix(uint32_t a, uint32_t b, double t);
    // Towards white for a positive amount, towards black for a negative one (-1..1).
    static uint32_t shade(uint32_t rgb, double amount);

    static void polygon(cairo_t* cr, const std::vector<Pt>& points);
    static void polygon(cairo_t* cr, std::initializer_list<Pt> points);
    static void circle(cairo_t* cr, double x, double y, double r);
    static void ellipse(cairo_t* cr, double x, double y, double rx, double ry);
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
    // A five-pointed star with its first point up.
    static void star(cairo_t* cr, double x, double y, double outer, double inner);

    // Sets a vertical linear gradient from c0 at y0 to c1 at y1 as the source.
    static void verticalGradient(cairo_t* cr, double y0, double y1, uint32_t c0, uint32_t c1,
                                 double alpha = 1.0);
    // Paints a soft round glow that fades out at radius r.
    static void glow(cairo_t* cr, double x, double y, double r, uint32_t rgb, double alpha);

    // The polygon shrunk towards its centroid by the given fraction (0.1 = a tenth smaller).
    static std::vector<Pt> shrink(const std::vector<Pt>& points, double fraction);
};

} // namespace assetgen
