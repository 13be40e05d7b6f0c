#pragma once

#include "tools/assetgen/Artwork.h"
#include "tools/assetgen/AtlasWriter.h"

#include <string>
#include <vector>

namespace assetgen {

// What the game loads from the asset folder, apart from its sounds and launch images: the
// game-art atlas "atlas" and the interface atlas "atlasiface" (each at three scales) and the
// text font.
class Assets {
public:
    Assets() = delete;

    // The font's file name in the asset folder: the asset name with its extension restored.
    static constexpr const char* kFontName = "BebasNeue Bold.otf";

    static std::vector<Artwork> gameArt();
    static std::vector<Artwork> interfaceArt();
    static std::vector<AtlasWriter> atlases();

    // Writes both atlases into the directory, creating it when missing. Raises
    // std::runtime_error on failure.
    static void writeAtlases(const std::string& directory);
    // Copies the font file (Lettering::fontFile()) into the directory under kFontName.
    static void copyFont(const std::string& directory);
};

} // namespace assetgen
