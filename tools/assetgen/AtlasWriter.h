#pragma once

#include "tools/assetgen/Artwork.h"
#include "tools/assetgen/AtlasPacker.h"

#include <memory>
#include <string>
#include <vector>

namespace assetgen {

// Packs the pictures of one atlas and writes it at the texture scales 1, 2 and 4: an image
// and its XML description each, named base, base-hd and base-ipadhd (.png and .xml).
//
// Every picture keeps its size in points at every scale. The layout is made once in points
// and multiplied by the scale, so a region starts at the same point everywhere; a picture
// whose size is not a whole number of pixels at a scale gets a frame of its exact size.
// Each region is surrounded by a margin filled with copies of its edge pixels, so that
// filtering and the smaller mipmap levels never mix in a neighbour.
class AtlasWriter {
public:
    // The largest side of an atlas image, in pixels at scale 4.
    static constexpr int kMaxPixels = 2048;
    static constexpr int kScales[] = {1, 2, 4};

    AtlasWriter(std::string base, std::vector<Artwork> artworks);

    const std::string& base() const { return mBase; }
    const std::vector<Artwork>& artworks() const { return mArtworks; }
    // Margin around each region, in points.
    int padding() const { return mPadding; }
    const AtlasPacker::Layout& layout() const { return mLayout; }

    // "atlas", "atlas-hd", "atlas-ipadhd" for the scales 1, 2, 4.
    std::string fileStem(int scale) const;

    // Writes the image and the description for every scale into the directory, which must
    // exist. Raises std::runtime_error naming the file that cannot be written.
    void write(const std::string& directory) const;

    using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
    using Context = std::unique_ptr<cairo_t, void (*)(cairo_t*)>;

    // The atlas image at one scale.
    Surface render(int scale) const;
    std::string describe(int scale) const;

private:
    std::string mBase;
    std::vector<Artwork> mArtworks;
    int mPadding = 0;
    AtlasPacker::Layout mLayout;
};

} // namespace assetgen
