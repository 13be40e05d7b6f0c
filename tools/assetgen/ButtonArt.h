#pragma once

#include "tools/assetgen/Artwork.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

// The game's buttons: small isometric blocks (a hexagon 55 wide and 64 high, like a cube of
// the path's block) in calm colours, each with a clear white pictogram. Neighbouring buttons
// of the game-over row and the menu sit on the block grid. The share buttons carry generic
// marks, never a network's logo.
class ButtonArt {
public:
    ButtonArt() = delete;

    static constexpr double kWidth = 55;
    static constexpr double kHeight = 64;

    static std::vector<Artwork> buttons();

    // Pictograms drawn in the square -1..1 (y down), filled or stroked with the current source.
    using Pictogram = std::function<void(cairo_t*)>;
    // A block button of any size with its pictogram.
    static void block(cairo_t* cr, double width, double height, uint32_t color, const Pictogram& pictogram);
    // The pictogram in white with a soft shadow, centred on (x, y), half-size `size`.
    static void pictogram(cairo_t* cr, const Pictogram& pictogram, double x, double y, double size);

    static void closePictogram(cairo_t* cr);
    static void checkPictogram(cairo_t* cr);
};

} // namespace assetgen
