/*
 * Gives each of the three visible faces of an isometric cube a pair of screen vectors. outline
 * derives a face's four corners from them, plane a cairo matrix that lays unit shapes into the
 * face, and normal an outward screen direction.
 */
#include "tools/assetgen/IsoFace.h"

#include <cmath>

namespace assetgen {

namespace {

// The face plane's unit vectors on the screen: half a tile edge each.
struct Basis {
    Pt u;
    Pt v;
};

Basis basis(IsoFace::Face face) {
    switch (face) {
    case IsoFace::Top:
        // ±u ± v spans 27.5 across and 16 up or down, the 55 by 32 returned by tileWidth and
        // tileHeight.
        return {{13.75, 8}, {-13.75, 8}};
    case IsoFace::Left:
        // On the side faces v goes straight down 16, so the corners span 27.5 across and 8 + 16
        // either way, 48 in all.
        return {{13.75, 8}, {0, 16}};
    case IsoFace::Right:
        return {{13.75, -8}, {0, 16}};
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace

const std::vector<IsoFace::Face>& IsoFace::all() {
    static const std::vector<Face> faces{Top, Left, Right};
    return faces;
}

std::string IsoFace::name(Face face) {
    switch (face) {
    case Top:
        return "top";
    case Left:
        return "left";
    case Right:
        return "right";
    }
    return "";
}

double IsoFace::tileWidth(Face face) {
    return face == Top ? 55.0 : 27.5;
}

double IsoFace::tileHeight(Face face) {
    return face == Top ? 32.0 : 48.0;
}

std::vector<Pt> IsoFace::outline(Face face, double cx, double cy, double scale) {
    Basis b = basis(face);
    std::vector<Pt> points;
    for (auto [u, v] :
         {std::pair{-1.0, 1.0}, std::pair{-1.0, -1.0}, std::pair{1.0, -1.0}, std::pair{1.0, 1.0}})
        points.push_back({cx + (u * b.u.x + v * b.v.x) * scale, cy + (u * b.u.y + v * b.v.y) * scale});
    return points;
}

cairo_matrix_t IsoFace::plane(Face face, double cx, double cy, double scale) {
    Basis b = basis(face);
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy in that order, so u becomes the image of the x axis,
    // v that of the y axis, and (cx, cy) the origin.
    cairo_matrix_init(&m, b.u.x * scale, b.u.y * scale, b.v.x * scale, b.v.y * scale, cx, cy);
    return m;
}

Pt IsoFace::normal(Face face) {
    // cos 30° ≈ 0.866 and sin 30° = 0.5, so each side normal points outward and 30° downward.
    double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    switch (face) {
    case Top:
        return {0, -1};
    case Left:
        return {-c, s};
    case Right:
        return {c, s};
    }
    return {};
}

} // namespace assetgen
