#pragma once

#include "tools/assetgen/Artwork.h"
#include "tools/assetgen/IsoFace.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// The two dancers (a red and a blue puck lying on the face they stand on, one picture per
// face, centred on where the dancer stands) and the little red bird, whose feet are at
// (9, 16) of every frame so that it stands on its perch and turns about itself.
class FigureArt {
public:
    FigureArt() = delete;

    static constexpr uint32_t kRed = 0xe8413a;
    static constexpr uint32_t kBlue = 0x2f7fe6;
    static constexpr int kFlyFrames = 4;
    static constexpr int kIdleFrames = 4;

    // red_top, red_right, red_left, blue_top, blue_right, blue_left.
    static std::vector<Artwork> dancers();
    // bird_red_fly_0.., bird_red_idle_0.. (fewer than ten of each, so name order is frame order).
    static std::vector<Artwork> bird();

    // One dancer centred on (cx, cy) at a scale of its normal size.
    static void dancer(cairo_t* cr, IsoFace::Face face, uint32_t color, double cx, double cy,
                       double scale = 1.0);
    // The bird with its feet at (fx, fy), facing right.
    static void birdFrame(cairo_t* cr, double fx, double fy, bool flying, int frame);
};

} // namespace assetgen
