#pragma once

#include "tools/assetgen/Artwork.h"

#include <vector>

namespace assetgen {

// The backgrounds bg_1 to bg_20: soft gradient skies, each clearly its own (1 to 18 for the
// classic mode: light above the path, deep below it, where the toolbar's light yellow hint must
// read), and two nearly black ones for the dark mode (19, 20). The game stretches them over the
// whole screen, so they are small and hold nothing that stretching would spoil.
class SkyArt {
public:
    SkyArt() = delete;

    static constexpr double kWidth = 32;
    static constexpr double kHeight = 48;

    static std::vector<Artwork> skies();
    // Paints sky number n (1..20) over the rectangle.
    static void paint(cairo_t* cr, int n, double width, double height);
};

} // namespace assetgen
