#pragma once

#include "tools/assetgen/Artwork.h"
#include "tools/assetgen/IsoFace.h"

#include <vector>

namespace assetgen {

// The path's stones and the marks of their rules. Classic stones are warm sandstone, dark
// ones slate with a neon edge; each picture is exactly a tile's box, so centring it on the
// tile's position lays it on the grid. The marks are drawn in the plane of their face and
// have a smaller box around the same centre.
class TileArt {
public:
    TileArt() = delete;

    // p_top, p_left, p_right and the same with _m (dark).
    static std::vector<Artwork> tiles();
    // rev_, wait_, slow_, fast_, expand_ for each face, classic and with _2 (dark).
    static std::vector<Artwork> icons();

    static double iconWidth(IsoFace::Face face);
    static double iconHeight(IsoFace::Face face);

    // The stone of one face around (cx, cy), at a scale of the tile size; used by the
    // interface pictures too.
    static void stone(cairo_t* cr, IsoFace::Face face, double cx, double cy, bool dark, double scale = 1.0);
};

} // namespace assetgen
