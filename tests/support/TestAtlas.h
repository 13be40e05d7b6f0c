#pragma once

#include <string>

#include "platform/BitmapData.h"

namespace testing_support {

// A small atlas drawn in code, with its XML description: 128 × 64 pixels holding
//   "plain"   32 × 32 at (0, 0): four coloured quarters with a dark cross, so shrinking shows
//             the mip levels blend;
//   "rotated" a 16 × 32 image (yellow top half with a black arrow tip, cyan bottom half),
//             stored turned by a quarter turn in the 32 × 16 region at (40, 0);
//   "trimmed" a 16 × 16 magenta square with a dark border, trimmed out of a 24 × 24 image
//             (frame -4, -4, 24, 24), at (40, 24);
//   "tile"    a 16 × 16 two-colour checker at (80, 0).
// Regions lie 8 pixels apart, so filtering and the smaller mip levels do not mix them.
struct TestAtlas {
    platform::Ref<platform::BitmapData> bitmap;
    std::string xml;

    static TestAtlas make();
    // The "tile" pattern as a texture of its own (tiles only repeat over a whole texture).
    static platform::Ref<platform::BitmapData> makeTile();
};

} // namespace testing_support
