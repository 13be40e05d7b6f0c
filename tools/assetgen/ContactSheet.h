#pragma once

#include <string>

namespace assetgen {

// A review sheet: every picture of both atlases on a neutral checkerboard, with its name,
// so that a person can judge the art without running the game.
class ContactSheet {
public:
    ContactSheet() = delete;

    // Writes a PNG; `scale` is the texture scale the pictures are drawn at (1, 2 or 4).
    // Raises std::runtime_error when the file cannot be written.
    static void write(const std::string& file, int scale = 2);
};

} // namespace assetgen
