/*
 * Builds every decoration picture as a named Artwork: three ground blocks first, then the small,
 * big and dark pieces in table order. Each drawing helper takes a horizontal centre and a foot
 * line, builds a path, then sets a source and fills through cairo and Paint, so whatever is drawn
 * later covers what came before. The three piece tables are function-local statics built on first
 * use, and each Piece pairs a picture size with a drawing lambda. decorations() captures each
 * Piece by value in its Artwork's callback and puts the foot 16 points above the picture's bottom.
 */
#include "tools/assetgen/DecorArt.h"

#include "tools/assetgen/IsoFace.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/TileArt.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

namespace {

// Colours shared by several pieces; a colour used only once is written where it is drawn.
constexpr uint32_t kLeaf = 0x5aa84a, kPine = 0x2f7d4f, kAutumn = 0xe08a34, kBlossom = 0xf29ab8,
                   kBirch = 0x9ccf5a;
constexpr uint32_t kBark = 0x7a4e2c, kStone = 0xcbbfae, kNeonCyan = 0x2ee6f0, kNeonPink = 0xff4fb4,
                   kNeonViolet = 0xb07bff;

// A flat ground tile centred on (cx, cy).
void groundPatch(cairo_t* cr, double cx, double cy, uint32_t color) {
    // A full top-face outline is a 55 by 32 diamond around (cx, cy). At 0.985 it is about 54.2 by
    // 31.5, so it lies slightly inside a full tile's outline.
    std::vector<Pt> outline = IsoFace::outline(IsoFace::Top, cx, cy, 0.985);
    Paint::polygon(cr, outline);
    // The gradient spans the diamond's full height, cy - 16 to cy + 16, going from the colour
    // shaded by 0.15 at the top corner to the colour shaded by -0.08 at the bottom corner.
    Paint::verticalGradient(cr, cy - 16, cy + 16, Paint::shade(color, 0.15), Paint::shade(color, -0.08));
    // The fill keeps the path so that the edge stroke below traces the same diamond; cairo_stroke
    // then clears it.
    cairo_fill_preserve(cr);
    Paint::color(cr, Paint::shade(color, -0.45), 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void shadow(cairo_t* cr, double x, double y, double rx) {
    // A flat ellipse half as tall as it is wide, in 18% black. Callers draw it before the piece,
    // so the piece covers its upper part.
    Paint::ellipse(cr, x, y, rx, rx * 0.5);
    Paint::color(cr, 0x000000, 0.18);
    cairo_fill(cr);
}

void trunk(cairo_t* cr, double x, double bottom, double top, double width) {
    // A trapezoid that narrows from the full width at the foot to 0.6 of it at the top, 0.3 of the
    // width either side of x.
    Paint::polygon(
        cr,
        {{x - width / 2, bottom}, {x - width * 0.3, top}, {x + width * 0.3, top}, {x + width / 2, bottom}});
    // The shading runs from top to bottom, from the bark colour shaded by 0.1 to the bark colour
    // shaded by -0.2.
    Paint::verticalGradient(cr, top, bottom, Paint::shade(kBark, 0.1), Paint::shade(kBark, -0.2));
    cairo_fill(cr);
}

// A round crown lit from the upper left.
void crown(cairo_t* cr, double x, double y, double rx, double ry, uint32_t color) {
    Paint::ellipse(cr, x, y, rx, ry);
    // The gradient's inner point is moved up and left by 0.35 rx and 0.4 ry. Its outer circle is
    // 1.05 times the larger radius, so the whole ellipse lies within it.
    cairo_pattern_t* light =
        cairo_pattern_create_radial(x - rx * 0.35, y - ry * 0.4, 0, x, y, std::max(rx, ry) * 1.05);
    uint32_t hi = Paint::shade(color, 0.25), lo = Paint::shade(color, -0.22);
    // Each stop splits the 0xRRGGBB value into its three bytes and divides each by 255, giving
    // cairo's 0..1 channels.
    cairo_pattern_add_color_stop_rgb(light, 0, (hi >> 16 & 255) / 255.0, (hi >> 8 & 255) / 255.0,
                                     (hi & 255) / 255.0);
    cairo_pattern_add_color_stop_rgb(light, 1, (lo >> 16 & 255) / 255.0, (lo >> 8 & 255) / 255.0,
                                     (lo & 255) / 255.0);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    // The pattern is released only after cairo_fill has used it.
    cairo_pattern_destroy(light);
}

void roundTree(cairo_t* cr, double x, double foot, double height, double width, uint32_t color) {
    // With r = width / 2 the crown is a circle whose centre lies r below the top, so its top
    // touches foot - height. For example, height 42 and width 28 give r 14, a centre at foot - 28
    // and a top at foot - 42.
    double r = width / 2;
    // The trunk runs up to the crown's centre, so the crown hides its upper end. The trunk is 0.16
    // of the tree's width, 4.48 for a width of 28.
    trunk(cr, x, foot, foot - height + r, width * 0.16);
    crown(cr, x, foot - height + r, r, r, color);
}

void ovalTree(cairo_t* cr, double x, double foot, double height, double width, uint32_t color) {
    // The crown's vertical radius is 0.4 of the height, and its centre lies ry below the top.
    // Height 46 gives ry 18.4 and a centre at foot - 27.6, so the trunk fills the lower 27.6.
    double ry = height * 0.4;
    trunk(cr, x, foot, foot - height + ry, width * 0.18);
    crown(cr, x, foot - height + ry, width / 2, ry, color);
}

// A pine of stacked cones; its tip is at foot - height.
void pine(cairo_t* cr, double x, double foot, double height, double width, uint32_t color, int tiers = 3) {
    // The trunk reaches only a fifth of the height. The lowest cone starts at 0.15 of the height
    // and covers the trunk's top.
    trunk(cr, x, foot, foot - height * 0.2, width * 0.14);
    // The cones share 85% of the height; with height 44 and 3 tiers, each is about 12.47 tall.
    double tierHeight = height * 0.85 / tiers;
    for (int i = 0; i < tiers; ++i) {
        // Each cone's base rises by 0.85 of a tier, and its half-width shrinks by 22% of the full
        // half-width per tier. For height 44 and width 26 the bases are at foot - 6.6, foot - 17.2
        // and foot - 27.8, with half-widths 13, 10.14 and 7.28.
        double bottom = foot - height * 0.15 - i * tierHeight * 0.85, w = width * (1 - i * 0.22) / 2;
        // Lower tips rise 1.35 tiers above their base, so they overlap the next cone (the first
        // tip is at foot - 23.4). Only the last tip is pinned to foot - height, so the pine is
        // exactly height tall whatever tiers is.
        double tip = i == tiers - 1 ? foot - height : bottom - tierHeight * 1.35;
        Paint::polygon(cr, {{x - w, bottom}, {x, tip}, {x + w, bottom}});
        // A linear gradient depends only on x here, from the +0.15 shade at the cone's left edge
        // to the -0.25 shade at its right edge.
        cairo_pattern_t* light = cairo_pattern_create_linear(x - w, 0, x + w, 0);
        uint32_t hi = Paint::shade(color, 0.15), lo = Paint::shade(color, -0.25);
        cairo_pattern_add_color_stop_rgb(light, 0, (hi >> 16 & 255) / 255.0, (hi >> 8 & 255) / 255.0,
                                         (hi & 255) / 255.0);
        cairo_pattern_add_color_stop_rgb(light, 1, (lo >> 16 & 255) / 255.0, (lo >> 8 & 255) / 255.0,
                                         (lo & 255) / 255.0);
        cairo_set_source(cr, light);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
}

void bush(cairo_t* cr, double x, double foot, double width, uint32_t color, uint32_t flowers) {
    // r is a quarter of the width. Two lumps sit 1.1 r either side of x, and a larger one sits 1.6
    // r above the foot. The larger lump is drawn last, so it covers the inner halves of the side
    // lumps.
    double r = width / 4;
    crown(cr, x - r * 1.1, foot - r * 0.9, r * 1.1, r * 0.95, color);
    crown(cr, x + r * 1.1, foot - r * 0.9, r * 1.1, r * 0.95, color);
    crown(cr, x, foot - r * 1.6, r * 1.3, r * 1.3, color);
    // A flowers colour of 0 draws no flowers.
    if (flowers != 0) {
        // The offsets are in units of r from (x, foot), and a negative dy is upward. Each dot has
        // radius 0.22 r and is filled on its own.
        for (auto [dx, dy] : {std::pair{-0.9, -1.0}, std::pair{0.2, -2.2}, std::pair{1.2, -1.2},
                              std::pair{-0.2, -1.0}, std::pair{0.8, -2.0}}) {
            Paint::circle(cr, x + dx * r, foot + dy * r, r * 0.22);
            Paint::color(cr, flowers);
            cairo_fill(cr);
        }
    }
}

// An upright box seen from the corner: two faces and a lid, base centre on (x, foot).
void block(cairo_t* cr, double x, double foot, double halfWidth, double height, uint32_t color) {
    // dy is how far an edge of half-width halfWidth rises. The top face's basis goes 8 up for
    // 13.75 across, the same slope as 16 for 27.5, so halfWidth 8 gives a dy of about 4.65.
    double dy = halfWidth * 16 / 27.5;
    // The left face runs from the front corner (x, foot) back to x - halfWidth and is shaded
    // -0.08.
    Paint::polygon(
        cr, {{x - halfWidth, foot - dy}, {x, foot}, {x, foot - height}, {x - halfWidth, foot - dy - height}});
    Paint::color(cr, Paint::shade(color, -0.08));
    cairo_fill(cr);
    // The right face is shaded -0.25, darker than the left.
    Paint::polygon(
        cr, {{x, foot}, {x + halfWidth, foot - dy}, {x + halfWidth, foot - dy - height}, {x, foot - height}});
    Paint::color(cr, Paint::shade(color, -0.25));
    cairo_fill(cr);
    // The lid is a diamond whose front corner is (x, foot - height) and whose back corner is 2 dy
    // higher. For halfWidth 8 and height 16 the back corner is at foot - 25.3.
    Paint::polygon(cr, {{x - halfWidth, foot - dy - height},
                        {x, foot - height},
                        {x + halfWidth, foot - dy - height},
                        {x, foot - 2 * dy - height}});
    Paint::color(cr, Paint::shade(color, 0.15));
    cairo_fill(cr);
}

void rock(cairo_t* cr, double x, double foot, double width, double height, uint32_t color) {
    // Six corners go up the left side, over a peak left of centre at foot - height and down the
    // right side.
    Paint::polygon(cr, {{x - width / 2, foot},
                        {x - width * 0.42, foot - height * 0.6},
                        {x - width * 0.1, foot - height},
                        {x + width * 0.3, foot - height * 0.85},
                        {x + width / 2, foot - height * 0.3},
                        {x + width * 0.42, foot}});
    Paint::verticalGradient(cr, foot - height, foot, Paint::shade(color, 0.2), Paint::shade(color, -0.25));
    cairo_fill(cr);
    // The facet between the peak, the upper right shoulder and a point halfway down is overlaid in
    // 18% white.
    Paint::polygon(cr, {{x - width * 0.1, foot - height},
                        {x + width * 0.3, foot - height * 0.85},
                        {x + width * 0.05, foot - height * 0.5}});
    Paint::color(cr, 0xffffff, 0.18);
    cairo_fill(cr);
}

void lantern(cairo_t* cr, double x, double foot, double height) {
    // The post ends at foot - height + 7, inside the lamp body, which spans foot - height + 2 to
    // foot - height + 9.
    cairo_set_line_width(cr, 1.6);
    Paint::color(cr, 0x4a4038);
    cairo_move_to(cr, x, foot);
    cairo_line_to(cr, x, foot - height + 7);
    cairo_stroke(cr);
    // The glow is painted before the body so the body sits on top of it, and it is centred on the
    // body's middle at foot - height + 5.5.
    Paint::glow(cr, x, foot - height + 5.5, 7, 0xffd27a, 0.7);
    Paint::roundedRect(cr, x - 3, foot - height + 2, 6, 7, 1.2);
    Paint::color(cr, 0xffe6a8);
    cairo_fill(cr);
    // The cap's apex is the lantern's highest point, at foot - height. Its base overlaps the top
    // of the body by 0.5.
    Paint::polygon(cr, {{x - 4, foot - height + 2.5}, {x, foot - height}, {x + 4, foot - height + 2.5}});
    Paint::color(cr, 0x4a4038);
    cairo_fill(cr);
}

// Neon wireframe edge over a dark solid.
void neonStroke(cairo_t* cr, uint32_t neon) {
    // Two passes on the current path: a 3-point stroke at 25% opacity, then a 1-point stroke of
    // the +0.3 shade over it. stroke_preserve keeps the path for the second pass, and the last
    // stroke consumes it. The round line join stays set on cr afterwards.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Paint::color(cr, neon, 0.25);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    Paint::color(cr, Paint::shade(neon, 0.3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void crystal(cairo_t* cr, double x, double foot, double width, double height, uint32_t neon) {
    // A diamond widest a quarter of the way up, with its tip at foot - height and its bottom point
    // on the foot.
    Paint::polygon(cr, {{x - width / 2, foot - height * 0.25},
                        {x, foot - height},
                        {x + width / 2, foot - height * 0.25},
                        {x, foot}});
    // The fill goes from Paint::mix of a dark colour and the neon at 0.35 at the tip to a plain
    // dark colour at the foot.
    Paint::verticalGradient(cr, foot - height, foot, Paint::mix(0x1c2030, neon, 0.35), 0x141822);
    // The path is kept for neonStroke, which consumes it, so the centre ridge after it is a new
    // path.
    cairo_fill_preserve(cr);
    neonStroke(cr, neon);
    cairo_move_to(cr, x, foot - height);
    cairo_line_to(cr, x, foot);
    Paint::color(cr, neon, 0.5);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// The block of ground a small plant stands on: its top centred 16 below the picture's top.
void foundation(cairo_t* cr, uint32_t top, uint32_t side) {
    // cx and 55 are half and full top-tile width, and cy 16 is half the tile's height, so the top
    // diamond's upper corner is at y 0. depth is the height of the side walls.
    double cx = 27.5, cy = 16, depth = 20;
    // The left wall hangs below the diamond's left and bottom corners.
    Paint::polygon(cr, {{0, cy}, {cx, cy + 16}, {cx, cy + 16 + depth}, {0, cy + depth}});
    Paint::verticalGradient(cr, cy, cy + 16 + depth, Paint::shade(side, 0.05), Paint::shade(side, -0.15));
    cairo_fill(cr);
    // The right wall is shaded 0.25 darker than the left wall at both ends of its gradient.
    Paint::polygon(cr, {{cx, cy + 16}, {55, cy}, {55, cy + depth}, {cx, cy + 16 + depth}});
    Paint::verticalGradient(cr, cy, cy + 16 + depth, Paint::shade(side, -0.2), Paint::shade(side, -0.35));
    cairo_fill(cr);
    // The underside tapers off into the abyss.
    Paint::polygon(cr, {{0, cy + depth},
                        {cx, cy + 16 + depth},
                        {55, cy + depth},
                        {cx + 6, cy + depth + 26},
                        {cx - 4, cy + depth + 22}});
    // The underside's deepest point is at y 62 (cy + depth + 26), inside the 64-point picture that
    // decorations() gives it.
    Paint::verticalGradient(cr, cy + depth, cy + depth + 26, Paint::shade(side, -0.3),
                            Paint::shade(side, -0.55), 0.9);
    cairo_fill(cr);
    // The top is drawn last so its diamond covers the upper edges of the walls.
    groundPatch(cr, cx, cy, top);
}

using Draw = std::function<void(cairo_t*, double x, double foot)>;

// width sets the picture width only for small pieces; big and dark pictures are always 55 wide.
// draw receives the horizontal centre and the foot line.
struct Piece {
    double width;
    double height; // above the foot (the picture is 16 taller)
    Draw draw;
};

const std::vector<Piece>& smallPieces() {
    // Built once, on the first call, and returned by reference. The table order fixes the
    // numbering decor_1, decor_2 and so on.
    static const std::vector<Piece> list{
        {30, 42, [](cairo_t* cr, double x, double f) { roundTree(cr, x, f, 42, 28, kLeaf); }},
        {26, 44, [](cairo_t* cr, double x, double f) { pine(cr, x, f, 44, 26, kPine); }},
        {30, 40, [](cairo_t* cr, double x, double f) { roundTree(cr, x, f, 40, 28, kAutumn); }},
        {32, 22, [](cairo_t* cr, double x, double f) { bush(cr, x, f, 30, kLeaf, kBlossom); }},
        {24, 46, [](cairo_t* cr, double x, double f) { ovalTree(cr, x, f, 46, 22, kBirch); }},
        {16, 36, [](cairo_t* cr, double x, double f) { lantern(cr, x, f, 36); }},
        {16, 48, [](cairo_t* cr, double x, double f) { ovalTree(cr, x, f, 48, 14, 0x3f8a52); }},
        {32, 40, [](cairo_t* cr, double x, double f) { roundTree(cr, x, f, 40, 30, kBlossom); }},
        {24, 28,
         [](cairo_t* cr, double x, double f) {
             // A stone block with a sphere on it. The lid's front corner is at f - 16, and the
             // sphere's centre lies 8.8 above that. Its bottom therefore sits 4.2 above the
             // corner, near the lid's middle at f - 20.65.
             block(cr, x, f, 8, 16, kStone);
             Paint::circle(cr, x, f - 16 - 4.6 - 4.2, 4.6);
             // The gradient from f - 30 to f - 20 covers the sphere, which spans about f - 29.4 to
             // f - 20.2.
             Paint::verticalGradient(cr, f - 30, f - 20, 0x9fd8ff, 0x3f7fc0);
             cairo_fill(cr);
         }},
    };
    return list;
}

const std::vector<Piece>& bigPieces() {
    // Big pieces are drawn at x 27.5 on a 55-wide picture. Where items are paired, the one with
    // the larger foot is drawn later, so the nearer one covers the farther one.
    static const std::vector<Piece> list{
        {55, 62, [](cairo_t* cr, double x, double f) { roundTree(cr, x, f, 60, 42, kLeaf); }},
        {55, 64,
         [](cairo_t* cr, double x, double f) {
             pine(cr, x - 9, f - 3, 50, 24, kPine);
             pine(cr, x + 8, f + 3, 62, 28, Paint::shade(kPine, 0.1));
         }},
        {55, 30,
         [](cairo_t* cr, double x, double f) {
             rock(cr, x - 8, f - 2, 26, 26, 0x9a948c);
             rock(cr, x + 10, f + 4, 18, 15, 0xaaa398);
         }},
        {55, 54,
         [](cairo_t* cr, double x, double f) {
             block(cr, x - 8, f - 2, 6, 40, kStone);
             block(cr, x + 10, f + 4, 6, 22, kStone);
             // A small triangle to the right, in the stone colour shaded -0.2, drawn after both
             // blocks.
             Paint::polygon(cr, {{x + 14, f + 8}, {x + 22, f + 4}, {x + 20, f + 7}});
             Paint::color(cr, Paint::shade(kStone, -0.2));
             cairo_fill(cr);
         }},
        {55, 58, [](cairo_t* cr, double x, double f) { roundTree(cr, x, f, 56, 40, kBlossom); }},
        {55, 56,
         [](cairo_t* cr, double x, double f) {
             // Three trees, the two back ones first. The middle tree has the lowest foot, f + 6,
             // and is drawn last, in front.
             ovalTree(cr, x - 12, f - 2, 40, 12, 0x3f8a52);
             ovalTree(cr, x + 12, f + 2, 44, 12, 0x3f8a52);
             ovalTree(cr, x, f + 6, 56, 14, 0x4a9a5c);
         }},
        {55, 56, [](cairo_t* cr, double x, double f) { ovalTree(cr, x, f, 56, 38, kAutumn); }},
        {55, 58, [](cairo_t* cr, double x, double f) { block(cr, x, f + 2, 8, 44, 0xd8c49a); }},
        {55, 46,
         [](cairo_t* cr, double x, double f) {
             // A cactus.
             uint32_t green = 0x4f9a5a;
             // The trunk comes first. Each arm is then an upright piece plus a horizontal piece
             // joining it to the trunk. The gradient and fill that follow apply to the path these
             // calls build.
             Paint::roundedRect(cr, x - 4, f - 44, 8, 44, 4);
             Paint::roundedRect(cr, x - 13, f - 30, 6, 16, 3);
             Paint::roundedRect(cr, x - 13, f - 18, 12, 5, 2.5);
             Paint::roundedRect(cr, x + 7, f - 36, 6, 18, 3);
             Paint::roundedRect(cr, x + 1, f - 22, 12, 5, 2.5);
             Paint::verticalGradient(cr, f - 44, f, Paint::shade(green, 0.15), Paint::shade(green, -0.2));
             cairo_fill(cr);
             // A dot centred on the trunk's top edge.
             Paint::circle(cr, x, f - 44, 2.2);
             Paint::color(cr, 0xff6f91);
             cairo_fill(cr);
         }},
        {55, 40,
         [](cairo_t* cr, double x, double f) {
             // A cairn of stacked stones.
             block(cr, x, f + 3, 14, 10, 0xb8aea0);
             // Four blocks shrinking upward, each with its foot on the lid's front corner of the
             // block below. The first is at f + 3 and 10 tall, so its lid corner at f - 7 is the
             // second block's foot.
             block(cr, x + 1, f - 7, 10, 9, kStone);
             block(cr, x, f - 16, 7, 8, 0xd8cfc2);
             block(cr, x + 1, f - 24, 4, 7, 0xe6dfd4);
         }},
        {55, 44,
         [](cairo_t* cr, double x, double f) {
             // A small house with a pointed roof.
             block(cr, x, f + 2, 14, 18, 0xf0e2c8);
             // dy is the rise for half-width 14, about 8.15. The roof's left half runs from the
             // wall's top-left corner (x - 15, one point wider) to just below the front top
             // corner, then up to the ridge at f - 42.
             double dy = 14 * 16 / 27.5;
             Paint::polygon(cr, {{x - 15, f + 2 - dy - 18}, {x, f + 2 - 18 + 1}, {x, f - 42}});
             Paint::color(cr, 0xc8553d);
             cairo_fill(cr);
             // The right half mirrors the left in a darker colour, as block shades its right face
             // darker.
             Paint::polygon(cr, {{x, f + 2 - 18 + 1}, {x + 15, f + 2 - dy - 18}, {x, f - 42}});
             Paint::color(cr, 0x9c3a2a);
             cairo_fill(cr);
             // A door on the right wall.
             Paint::roundedRect(cr, x + 4, f - 12, 4, 7, 1);
             Paint::color(cr, 0x5a3a22);
             cairo_fill(cr);
         }},
    };
    return list;
}

const std::vector<Piece>& darkPieces() {
    // Dark pieces stand on a stone tile instead of a ground patch, and they get no shadow.
    static const std::vector<Piece> list{
        {55, 40,
         [](cairo_t* cr, double x, double f) {
             // Three crystals from left to right, each with a lower foot, so each later crystal
             // overlaps the one before it.
             crystal(cr, x - 9, f, 12, 26, kNeonCyan);
             crystal(cr, x + 4, f + 2, 14, 38, kNeonCyan);
             crystal(cr, x + 14, f + 4, 8, 16, kNeonCyan);
         }},
        {55, 52,
         [](cairo_t* cr, double x, double f) {
             // A dark slab whose path fill_preserve hands on to neonStroke for a pink edge.
             Paint::polygon(cr, {{x - 7, f}, {x - 6, f - 48}, {x + 6, f - 50}, {x + 7, f}});
             Paint::color(cr, 0x161a24);
             cairo_fill_preserve(cr);
             neonStroke(cr, kNeonPink);
         }},
        {55, 40,
         [](cairo_t* cr, double x, double f) {
             // A block topped by an orb. The glow is painted first, so the light circle covers its
             // centre.
             block(cr, x, f + 2, 7, 16, 0x262b38);
             Paint::glow(cr, x, f - 27, 14, kNeonCyan, 0.6);
             Paint::circle(cr, x, f - 27, 6.5);
             Paint::color(cr, 0xd8fbff);
             cairo_fill(cr);
         }},
        {55, 48,
         [](cairo_t* cr, double x, double f) {
             // An upright ring. The ellipse is first stroked 3 points wide in a dark colour, and
             // stroke_preserve keeps the path for the violet edge on top.
             Paint::ellipse(cr, x, f - 24, 14, 22);
             cairo_set_line_width(cr, 3);
             Paint::color(cr, 0x1a1e2a);
             cairo_stroke_preserve(cr);
             neonStroke(cr, kNeonViolet);
         }},
        {55, 46,
         [](cairo_t* cr, double x, double f) {
             crystal(cr, x - 6, f + 2, 16, 44, kNeonViolet);
             crystal(cr, x + 10, f + 2, 10, 22, kNeonPink);
         }},
        {55, 36,
         [](cairo_t* cr, double x, double f) {
             // Two faces of a pyramid; half-width 18 gives a dy of about 10.47. Each face is
             // filled and edged separately, so the neon runs twice along the shared front edge.
             double dy = 18 * 16 / 27.5;
             Paint::polygon(cr, {{x - 18, f + 2 - dy}, {x, f + 2}, {x, f - 34}});
             Paint::color(cr, 0x202532);
             cairo_fill_preserve(cr);
             neonStroke(cr, kNeonCyan);
             Paint::polygon(cr, {{x, f + 2}, {x + 18, f + 2 - dy}, {x, f - 34}});
             Paint::color(cr, 0x171b25);
             cairo_fill_preserve(cr);
             neonStroke(cr, kNeonCyan);
         }},
        {55, 50,
         [](cairo_t* cr, double x, double f) {
             // A dark mast up to f - 42, crossed by two neon bars.
             cairo_set_line_width(cr, 2);
             Paint::color(cr, 0x2a3040);
             cairo_move_to(cr, x, f);
             cairo_line_to(cr, x, f - 42);
             cairo_stroke(cr);
             // Each bar builds its path and then sets its own source and width before stroking.
             for (double y : {f - 30.0, f - 40.0}) {
                 cairo_move_to(cr, x - 7, y);
                 cairo_line_to(cr, x + 7, y);
                 Paint::color(cr, kNeonPink, 0.9);
                 cairo_set_line_width(cr, 1.2);
                 cairo_stroke(cr);
             }
             // The glowing tip sits 3 above the mast's end.
             Paint::glow(cr, x, f - 45, 8, kNeonPink, 0.8);
             Paint::circle(cr, x, f - 45, 2.6);
             Paint::color(cr, 0xffe0f2);
             cairo_fill(cr);
         }},
    };
    return list;
}

} // namespace

std::vector<Artwork> DecorArt::decorations() {
    // The list holds the foundations, then the small, big and dark pieces, each group numbered
    // from 1.
    std::vector<Artwork> list;
    // Parallel arrays: foundation i takes foundTops[i] for its top and foundSides[i] for its
    // walls.
    const uint32_t foundTops[3] = {0x8cc063, 0xe6c995, 0x9fb86a};
    const uint32_t foundSides[3] = {0x9a6a40, 0xbb8e58, 0x8a8a86};
    for (int i = 0; i < 3; ++i) {
        uint32_t top = foundTops[i], side = foundSides[i];
        // 55 by 64 is one tile wide and tall enough for the underside, which reaches y 62.
        list.push_back({"decor_found_full_" + std::to_string(i + 1), 55, 64,
                        [top, side](cairo_t* cr) { foundation(cr, top, side); }});
    }
    const auto& small = smallPieces();
    for (size_t i = 0; i < small.size(); ++i) {
        // The Piece is captured by value, so the callback holds its own size and draw function.
        Piece piece = small[i];
        // The picture adds 16 points below the foot. For example, the first small piece, 30 by 42,
        // becomes 30 by 58 with its foot at y 42.
        double h = piece.height + 16;
        list.push_back({"decor_" + std::to_string(i + 1), piece.width, h, [piece, h](cairo_t* cr) {
                            // The shadow is centred on the foot with rx 0.3 of the width, 9 for a
                            // 30-wide piece.
                            shadow(cr, piece.width / 2, h - 16, piece.width * 0.3);
                            piece.draw(cr, piece.width / 2, h - 16);
                        }});
    }
    const auto& big = bigPieces();
    // One ground colour per big piece, picked by index. bigPieces() has 11 entries, so a new big
    // piece needs a colour here as well.
    const uint32_t grounds[11] = {0x8cc063, 0x7fb85e, 0xc9b89a, 0xd8c49a, 0x94c46a, 0x86bb60,
                                  0xb8b060, 0xe6c995, 0xe8cf98, 0xcbbfae, 0x8cc063};
    for (size_t i = 0; i < big.size(); ++i) {
        Piece piece = big[i];
        uint32_t ground = grounds[i];
        double h = piece.height + 16;
        // The width is 55 whatever piece.width says.
        list.push_back({"decor_big_" + std::to_string(i + 1), 55, h, [piece, ground, h](cairo_t* cr) {
                            // The patch's diamond reaches about 15.8 below its centre, just inside
                            // the picture's bottom edge.
                            groundPatch(cr, 27.5, h - 16, ground);
                            shadow(cr, 27.5, h - 16, 12);
                            piece.draw(cr, 27.5, h - 16);
                        }});
    }
    const auto& dark = darkPieces();
    for (size_t i = 0; i < dark.size(); ++i) {
        Piece piece = dark[i];
        double h = piece.height + 16;
        list.push_back({"decor_m_" + std::to_string(i + 1), 55, h, [piece, h](cairo_t* cr) {
                            // The stone tile's top face is centred where the ground patch of a big
                            // piece would be.
                            TileArt::stone(cr, IsoFace::Top, 27.5, h - 16, true);
                            piece.draw(cr, 27.5, h - 16);
                        }});
    }
    return list;
}

} // namespace assetgen
