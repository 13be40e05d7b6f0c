#pragma once

#include "tools/assetgen/Artwork.h"

#include <vector>

namespace assetgen {

// The pictures of the interface atlas: the menu's diamonds, the rating window (its rate
// area 120 x 55 at (50, 95), its thanks line 145 x 30 at (35, 32)), the credits logo, the two
// tutorial pictures and the cross-promotion panel's close and validate buttons.
class PanelArt {
public:
    PanelArt() = delete;

    static std::vector<Artwork> pictures();
};

} // namespace assetgen
