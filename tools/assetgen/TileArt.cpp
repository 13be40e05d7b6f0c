/*
 * Draws the isometric paving stones and the pictogram marks laid on them, in a light stone look
 * and a dark slate look with neon edges. `tiles` makes one picture per face and look, each a
 * single stone painted by `stone`. `icons` makes one picture per mark, look and face: `drawMark`
 * draws the pictogram in white into a group and then uses that group as a mask twice, first for a
 * ring of faint offset copies and then for the solid body. The grain generator is seeded from the
 * face and the look, so every run paints the same flecks.
 */
#include "tools/assetgen/TileArt.h"

#include "tools/assetgen/Paint.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace assetgen {

namespace {

using Face = IsoFace::Face;

// The top face is the lightest and the left face is in between; any other face gets the darkest
// colour, which shades the stone like light from above and to the left.
uint32_t stoneColor(Face face, bool dark) {
    if (dark) return face == IsoFace::Top ? 0x2c3242 : face == IsoFace::Left ? 0x232836 : 0x1b1f2a;
    return face == IsoFace::Top ? 0xe6c995 : face == IsoFace::Left ? 0xd3ad74 : 0xbb8e58;
}

constexpr uint32_t kNeon = 0x2ee6f0;

// A small deterministic generator for the grain of the stones.
struct Grain {
    uint32_t state;
    // A linear congruential step: the top 24 bits of the new state, divided by 2^24, give a value
    // in [0, 1).
    double next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

// Pictograms, drawn in the square -1..1 with y down, filled or stroked with the current source.
using Pictogram = std::function<void(cairo_t*)>;

// The tip lies 1.1 * size ahead along the tangent (-sin, cos), which runs clockwise when y points
// down. The two base corners lie size either side along the radius and are set back 0.2 * size.
// The triangle is filled at once, so it uses up the current path.
void arrowHead(cairo_t* cr, double angle, double radius, double size) {
    // Points along the clockwise tangent at that angle of a circle around the origin.
    double px = radius * std::cos(angle), py = radius * std::sin(angle);
    double tx = -std::sin(angle), ty = std::cos(angle);
    double nx = std::cos(angle), ny = std::sin(angle);
    Paint::polygon(cr, {{px + tx * size * 1.1, py + ty * size * 1.1},
                        {px + nx * size - tx * size * 0.2, py + ny * size - ty * size * 0.2},
                        {px - nx * size - tx * size * 0.2, py - ny * size - ty * size * 0.2}});
    cairo_fill(cr);
}

// Two arcs of 0.7 pi each, half a turn apart, each ending in a head at its end angle, so they
// chase each other round clockwise. Butt caps end each stroke flush where its head begins.
void reversePictogram(cairo_t* cr) {
    double r = 0.56, w = 0.2;
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, M_PI * 1.08, M_PI * 1.78);
    cairo_stroke(cr);
    arrowHead(cr, M_PI * 1.78, r, 0.3);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, r, M_PI * 0.08, M_PI * 0.78);
    cairo_stroke(cr);
    arrowHead(cr, M_PI * 0.78, r, 0.3);
}

// An hourglass: two bars and a bow-tie body, all filled by the single fill at the end.
void waitPictogram(cairo_t* cr) {
    Paint::roundedRect(cr, -0.58, -0.86, 1.16, 0.2, 0.06);
    Paint::roundedRect(cr, -0.58, 0.66, 1.16, 0.2, 0.06);
    Paint::polygon(cr, {{-0.44, -0.66}, {0.44, -0.66}, {0.1, 0}, {0.44, 0.66}, {-0.44, 0.66}, {-0.1, 0}});
    cairo_fill(cr);
}

void slowPictogram(cairo_t* cr) {
    // A snail crawling to the left.
    Paint::roundedRect(cr, -0.86, 0.34, 1.66, 0.24, 0.12);
    Paint::circle(cr, -0.72, 0.22, 0.2);
    Paint::circle(cr, 0.12, -0.1, 0.5);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, -0.78, 0.1);
    cairo_line_to(cr, -0.94, -0.3);
    cairo_move_to(cr, -0.64, 0.08);
    cairo_line_to(cr, -0.6, -0.34);
    cairo_stroke(cr);
    // The shell's spiral is cut out of it.
    cairo_save(cr);
    // `drawMark` calls this inside a pushed group, so CLEAR erases only the group's pixels and
    // leaves a hole in the mask. The save and restore put the operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, 0.1);
    cairo_new_sub_path(cr);
    for (int i = 0; i <= 40; ++i) {
        // Across 41 points the angle turns through 1.7 turns while the radius shrinks from 0.36 to
        // 0.36 * 0.18, about 0.065, around the shell's centre.
        double t = i / 40.0, a = -M_PI / 2 + t * 3.4 * M_PI, r = 0.36 * (1 - t * 0.82);
        cairo_line_to(cr, 0.12 + r * std::cos(a), -0.1 + r * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fastPictogram(cairo_t* cr) {
    // Two right-pointing chevrons, 0.74 apart, are added to one path and filled together.
    for (double dx : {-0.42, 0.32}) {
        Paint::polygon(cr, {{dx - 0.4, -0.66},
                            {dx - 0.02, -0.66},
                            {dx + 0.5, 0},
                            {dx - 0.02, 0.66},
                            {dx - 0.4, 0.66},
                            {dx + 0.1, 0}});
    }
    cairo_fill(cr);
}

void expandPictogram(cairo_t* cr) {
    Paint::circle(cr, 0, 0, 0.17);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.15);
    for (int i = 0; i < 4; ++i) {
        // Four arrows on the diagonals: a shaft from 0.3 to 0.66, and a head with its tip at 0.98
        // and its base at 0.56, spread 0.24 either side along (-dy, dx).
        double a = M_PI / 4 + i * M_PI / 2, dx = std::cos(a), dy = std::sin(a);
        cairo_move_to(cr, dx * 0.3, dy * 0.3);
        cairo_line_to(cr, dx * 0.66, dy * 0.66);
        cairo_stroke(cr);
        Paint::polygon(cr, {{dx * 0.98, dy * 0.98},
                            {dx * 0.56 - dy * 0.24, dy * 0.56 + dx * 0.24},
                            {dx * 0.56 + dy * 0.24, dy * 0.56 - dx * 0.24}});
        cairo_fill(cr);
    }
}

struct Mark {
    const char* prefix;
    Pictogram pictogram;
    uint32_t classic;
    uint32_t neon;
};

// Built once on first use. `icons` copies each Mark into its drawing lambda.
const std::vector<Mark>& marks() {
    static const std::vector<Mark> list{
        {"rev_", reversePictogram, 0xc8461e, 0xff8a3d},   {"wait_", waitPictogram, 0x1f7a5a, 0x52ffb0},
        {"slow_", slowPictogram, 0x255fa8, 0x5cc0ff},     {"fast_", fastPictogram, 0xb8232b, 0xff4f6e},
        {"expand_", expandPictogram, 0x6b3fa8, 0xcf86ff},
    };
    return list;
}

// The matrix that lays the pictogram's square on the face: on the top face it lies flat and
// upright, squashed like the tile; on a side face it follows the wall.
cairo_matrix_t markPlane(Face face, double cx, double cy) {
    if (face == IsoFace::Top) {
        constexpr double kSize = 0.7;
        cairo_matrix_t m;
        // On the top face the unit square spans 2 * 27.5 * 0.7 = 38.5 by 2 * 16 * 0.7 = 22.4,
        // inside the 44 x 26 icon.
        cairo_matrix_init(&m, 27.5 * kSize, 0, 0, 16 * kSize, cx, cy);
        return m;
    }
    return IsoFace::plane(face, cx, cy, 0.8);
}

void drawMark(cairo_t* cr, const Mark& mark, Face face, double cx, double cy, bool dark) {
    cairo_push_group(cr);
    cairo_matrix_t m = markPlane(face, cx, cy);
    cairo_transform(cr, &m);
    cairo_set_source_rgb(cr, 1, 1, 1);
    mark.pictogram(cr);
    // Popping the group also undoes the transform, so the translations below move the mask by
    // whole picture units.
    cairo_pattern_t* shape = cairo_pop_group(cr);

    // A rim around the shape (a light one on stone, a glow on slate) keeps it crisp on the
    // tile and against the dancers.
    double reach = dark ? 1.6 : 0.9;
    uint32_t rim = dark ? mark.neon : 0xfff6e0;
    double rimAlpha = dark ? 0.22 : 0.5;
    // Twelve copies at 30 degree steps, each at rimAlpha / 2.5 (0.2 on stone, 0.088 on slate),
    // overlap into an even halo. The shift is 0.9 on stone and 1.6 on slate.
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_save(cr);
        cairo_translate(cr, reach * std::cos(a), reach * std::sin(a));
        Paint::color(cr, rim, rimAlpha / 2.5);
        cairo_mask(cr, shape);
        cairo_restore(cr);
    }
    if (dark) {
        Paint::color(cr, Paint::shade(mark.neon, 0.35));
    } else {
        Paint::color(cr, mark.classic);
    }
    cairo_mask(cr, shape);
    // cairo_pop_group hands back a pattern the caller owns, so it is released here after its last
    // use.
    cairo_pattern_destroy(shape);
}

} // namespace

double TileArt::iconWidth(IsoFace::Face face) {
    // Side icons swap the width and the height of the top icon.
    return face == IsoFace::Top ? 44 : 26;
}

double TileArt::iconHeight(IsoFace::Face face) {
    return face == IsoFace::Top ? 26 : 44;
}

void TileArt::stone(cairo_t* cr, Face face, double cx, double cy, bool dark, double scale) {
    uint32_t base = stoneColor(face, dark);
    std::vector<Pt> outline = IsoFace::outline(face, cx, cy, scale);
    double top = cy - IsoFace::tileHeight(face) / 2 * scale,
           bottom = cy + IsoFace::tileHeight(face) / 2 * scale;

    cairo_save(cr);
    Paint::polygon(cr, outline);
    Paint::verticalGradient(cr, top, bottom, Paint::shade(base, dark ? 0.06 : 0.14),
                            Paint::shade(base, -0.06));
    cairo_fill_preserve(cr);
    // The clip keeps the flecks and the bevel inside the face; fill_preserve leaves the outline in
    // place to clip by.
    cairo_clip(cr);

    // Grain: faint light and dark flecks in the face's plane.
    Grain grain{uint32_t(face) * 7919u + (dark ? 104729u : 0u) + 17u};
    cairo_matrix_t plane = IsoFace::plane(face, cx, cy, scale);
    for (int i = 0; i < 26; ++i) {
        double u = grain.next() * 1.8 - 0.9, v = grain.next() * 1.8 - 0.9, r = 0.04 + grain.next() * 0.07;
        bool light = grain.next() < 0.5;
        cairo_save(cr);
        // The circle's path is built in the face plane, and the transform is undone before the
        // fill so that only the shape is slanted.
        cairo_transform(cr, &plane);
        Paint::circle(cr, u, v, r);
        cairo_restore(cr);
        Paint::color(cr, light ? 0xffffff : 0x000000, dark ? 0.035 : 0.07);
        cairo_fill(cr);
    }

    // A bevel: a light line along the inner upper edges, a darker one along the lower ones.
    std::vector<Pt> inner = Paint::shrink(outline, 0.14);
    cairo_set_line_width(cr, 1.0 * scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (dark) {
        Paint::polygon(cr, inner);
        Paint::color(cr, kNeon, 0.22);
        cairo_set_line_width(cr, 3.2 * scale);
        // A wide faint pass and then a thin bright pass over the same preserved path give a neon
        // line with a glow.
        cairo_stroke_preserve(cr);
        Paint::color(cr, kNeon, 0.95);
        cairo_set_line_width(cr, 1.0 * scale);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, inner[0].x, inner[0].y);
        cairo_line_to(cr, inner[1].x, inner[1].y);
        cairo_line_to(cr, inner[2].x, inner[2].y);
        Paint::color(cr, 0xffffff, 0.35);
        cairo_stroke(cr);
        cairo_move_to(cr, inner[2].x, inner[2].y);
        cairo_line_to(cr, inner[3].x, inner[3].y);
        cairo_line_to(cr, inner[0].x, inner[0].y);
        Paint::color(cr, 0x5a3a1c, 0.18);
        cairo_stroke(cr);
    }
    // Restoring removes the clip, so the joint line below is not cut off at the face's edge.
    cairo_restore(cr);

    // The joint between neighbouring stones.
    Paint::polygon(cr, IsoFace::outline(face, cx, cy, scale * 0.985));
    Paint::color(cr, dark ? 0x0a0c12 : 0x6b4524, dark ? 0.9 : 0.55);
    cairo_set_line_width(cr, 1.0 * scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

std::vector<Artwork> TileArt::tiles() {
    std::vector<Artwork> list;
    for (bool dark : {false, true}) {
        for (Face face : IsoFace::all()) {
            double w = IsoFace::tileWidth(face), h = IsoFace::tileHeight(face);
            list.push_back({"p_" + IsoFace::name(face) + (dark ? "_m" : ""), w, h,
                            [=](cairo_t* cr) { stone(cr, face, w / 2, h / 2, dark); }});
        }
    }
    return list;
}

std::vector<Artwork> TileArt::icons() {
    std::vector<Artwork> list;
    for (const Mark& mark : marks()) {
        for (bool dark : {false, true}) {
            for (Face face : IsoFace::all()) {
                double w = iconWidth(face), h = iconHeight(face);
                // Dark icons end in "_2"; dark tiles above end in "_m" instead.
                list.push_back({mark.prefix + IsoFace::name(face) + (dark ? "_2" : ""), w, h,
                                [=](cairo_t* cr) { drawMark(cr, mark, face, w / 2, h / 2, dark); }});
            }
        }
    }
    return list;
}

} // namespace assetgen
