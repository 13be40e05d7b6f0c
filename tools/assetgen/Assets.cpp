/*
 * Gathers the named pictures into two lists and turns each list into an AtlasWriter named atlas or
 * atlasiface. Game art comes from the sky, tile, icon, decoration, figure, bird and button
 * factories in that order; interface art comes from the panel pictures. writeAtlases creates the
 * target folder and has each writer write into it, and copyFont copies the font from
 * Lettering::fontFile there under kFontName.
 */
#include "tools/assetgen/Assets.h"

#include "tools/assetgen/ButtonArt.h"
#include "tools/assetgen/DecorArt.h"
#include "tools/assetgen/FigureArt.h"
#include "tools/assetgen/Lettering.h"
#include "tools/assetgen/PanelArt.h"
#include "tools/assetgen/SkyArt.h"
#include "tools/assetgen/TileArt.h"

#include <filesystem>
#include <stdexcept>

namespace assetgen {

namespace {

// Moves each picture across, keeping the source order.
void append(std::vector<Artwork>& to, std::vector<Artwork> from) {
    for (Artwork& art : from)
        to.push_back(std::move(art));
}

void makeDirectory(const std::string& directory) {
    std::error_code error;
    // The error_code form reports failure instead of throwing, and an existing folder is not an
    // error.
    std::filesystem::create_directories(directory, error);
    if (error) throw std::runtime_error("cannot create " + directory + ": " + error.message());
}

} // namespace

// Each call builds the pictures anew from the factories, and atlases calls it again.
std::vector<Artwork> Assets::gameArt() {
    std::vector<Artwork> list;
    append(list, SkyArt::skies());
    append(list, TileArt::tiles());
    append(list, TileArt::icons());
    append(list, DecorArt::decorations());
    append(list, FigureArt::dancers());
    append(list, FigureArt::bird());
    append(list, ButtonArt::buttons());
    return list;
}

std::vector<Artwork> Assets::interfaceArt() {
    return PanelArt::pictures();
}

std::vector<AtlasWriter> Assets::atlases() {
    std::vector<AtlasWriter> list;
    list.emplace_back("atlas", gameArt());
    list.emplace_back("atlasiface", interfaceArt());
    return list;
}

void Assets::writeAtlases(const std::string& directory) {
    makeDirectory(directory);
    for (const AtlasWriter& atlas : atlases())
        atlas.write(directory);
}

void Assets::copyFont(const std::string& directory) {
    makeDirectory(directory);
    std::error_code error;
    // overwrite_existing lets a rerun replace a font that was already copied.
    std::filesystem::copy_file(Lettering::fontFile(), std::filesystem::path(directory) / kFontName,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw std::runtime_error("cannot copy the font " + Lettering::fontFile() + ": " + error.message());
}

} // namespace assetgen
