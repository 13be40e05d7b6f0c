#pragma once

#include "tools/assetgen/Paint.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

// The three faces of the isometric block the path lies on, and the shape of one tile on each.
// A top tile is a diamond 55 wide and 32 high; a side tile a parallelogram 27.5 wide and 48
// high whose vertical edges measure 32. Positions are relative to the tile's centre.
class IsoFace {
public:
    enum Face { Top, Left, Right };

    IsoFace() = delete;

    static const std::vector<Face>& all();
    static std::string name(Face face);

    // Width and height of a tile's bounding box.
    static double tileWidth(Face face);
    static double tileHeight(Face face);

    // The tile outline around (cx, cy), clockwise on the screen from its leftmost corner.
    static std::vector<Pt> outline(Face face, double cx, double cy, double scale = 1.0);

    // Maps the square (-1..1, -1..1) of the face's own plane onto the tile around (cx, cy):
    // u runs along the face's horizontal edge, v downwards along its vertical (or receding)
    // edge, so a flat drawing made in that square lies on the face.
    static cairo_matrix_t plane(Face face, double cx, double cy, double scale = 1.0);

    // Screen direction (unit length) of the face's outward normal: what stands on the face
    // rises that way.
    static Pt normal(Face face);
};

} // namespace assetgen
