#pragma once

#include "tools/assetgen/Artwork.h"

#include <vector>

namespace assetgen {

// Things beside the path. Each stands on the point the game pins it to:
// - decor_found_full_1..3: a block of ground whose top face is centred 16 points below the
//   picture's top (its pin);
// - decor_1..9: a plant or object standing on such a block, its foot 16 points above the
//   picture's bottom and its highest point at the top centre, where the bird perches;
// - decor_big_1..11 (classic) and decor_m_1..7 (dark): an object on its own patch of ground,
//   a top tile centred 16 points above the picture's bottom.
class DecorArt {
public:
    DecorArt() = delete;

    static std::vector<Artwork> decorations();
};

} // namespace assetgen
