/*
 * Turns a list of artworks into one atlas written at the scales 1, 2 and 4. The constructor checks
 * the names and sizes, then packs cells in points once, with a two-point margin on every side, or
 * one point when two does not fit. render and describe multiply that single layout by the scale:
 * render draws every picture clipped into its region and extrudes its edge pixels into the margin,
 * and describe writes the matching XML. write does both for each scale.
 */
#include "tools/assetgen/AtlasWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

namespace assetgen {

namespace {

// Pixels needed for a length in points; a hair of tolerance keeps 27.5 x 2 at 55.
int pixels(double points, int scale) {
    // Example: 27.5 points at scale 1 gives 28 pixels, which leaves half a pixel that describe
    // reports as a frame.
    return int(std::ceil(points * scale - 1e-9));
}

// std::to_chars writes the shortest text that reads back as the same double (0.25 becomes "0.25",
// 55 becomes "55") and adds no terminator, so the string is cut at result.ptr.
std::string number(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Replaces the characters that are special inside a double-quoted XML attribute; a single quote is
// left as it is because every attribute here uses double quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Copies the edge pixels of the rectangle outwards by `margin` pixels on every side.
void extrude(cairo_surface_t* surface, int x0, int y0, int width, int height, int margin) {
    // The surface is ARGB32, four bytes per pixel, with stride bytes per row.
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int surfaceWidth = cairo_image_surface_get_width(surface);
    int surfaceHeight = cairo_image_surface_get_height(surface);
    auto pixel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(data + y * stride) + x; };
    // First each row of the region is widened left and right with copies of its end pixels; the
    // bounds tests stop at the surface edges.
    for (int y = y0; y < y0 + height; ++y) {
        for (int k = 1; k <= margin; ++k) {
            if (x0 - k >= 0) *pixel(x0 - k, y) = *pixel(x0, y);
            if (x0 + width - 1 + k < surfaceWidth) *pixel(x0 + width - 1 + k, y) = *pixel(x0 + width - 1, y);
        }
    }
    int left = std::max(0, x0 - margin), right = std::min(surfaceWidth, x0 + width + margin);
    for (int k = 1; k <= margin; ++k) {
        // The widened first and last rows are copied outward, so the margin corners take the
        // region's corner pixels.
        if (y0 - k >= 0) std::memcpy(pixel(left, y0 - k), pixel(left, y0), size_t(right - left) * 4);
        if (y0 + height - 1 + k < surfaceHeight)
            std::memcpy(pixel(left, y0 + height - 1 + k), pixel(left, y0 + height - 1),
                        size_t(right - left) * 4);
    }
}

} // namespace

AtlasWriter::AtlasWriter(std::string base, std::vector<Artwork> artworks)
    : mBase(std::move(base)), mArtworks(std::move(artworks)) {
    // A repeated name or a size that is not positive (the negated test also catches NaN) throws
    // before any packing.
    std::set<std::string> names;
    for (const Artwork& art : mArtworks) {
        if (!names.insert(art.name).second)
            throw std::runtime_error("two pictures named " + art.name + " in " + mBase);
        if (!(art.width > 0 && art.height > 0))
            throw std::runtime_error("picture " + art.name + " has no size");
    }
    // A wide margin where there is room; a narrower one keeps a full atlas within its limit.
    int maxSide = kMaxPixels / kScales[std::size(kScales) - 1];
    std::string lastError;
    for (int padding : {2, 1}) {
        std::vector<AtlasPacker::Size> cells;
        for (const Artwork& art : mArtworks)
            cells.push_back({int(std::ceil(art.width - 1e-9)) + 2 * padding,
                             int(std::ceil(art.height - 1e-9)) + 2 * padding});
        try {
            // Success sets the layout and padding together; a failure only keeps the message so
            // that the last one can be reported.
            mLayout = AtlasPacker::pack(cells, maxSide);
            mPadding = padding;
            return;
        } catch (const std::runtime_error& e) {
            lastError = e.what();
        }
    }
    throw std::runtime_error(mBase + ": " + lastError);
}

std::string AtlasWriter::fileStem(int scale) const {
    switch (scale) {
    case 1:
        return mBase;
    case 2:
        return mBase + "-hd";
    case 4:
        return mBase + "-ipadhd";
    }
    // Any scale other than 1, 2 or 4 has no file name.
    throw std::runtime_error("no atlas file for texture scale " + std::to_string(scale));
}

AtlasWriter::Surface AtlasWriter::render(int scale) const {
    Surface owner(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mLayout.width * scale, mLayout.height * scale),
        cairo_surface_destroy);
    cairo_surface_t* surface = owner.get();
    for (size_t i = 0; i < mArtworks.size(); ++i) {
        const Artwork& art = mArtworks[i];
        // Example: place x 40, padding 2, scale 2 puts the region's left edge at pixel 84.
        int x0 = (mLayout.places[i].x + mPadding) * scale;
        int y0 = (mLayout.places[i].y + mPadding) * scale;
        int width = pixels(art.width, scale), height = pixels(art.height, scale);
        // A new context for each picture, so the clip, transform and other state left behind by
        // one draw never reach the next.
        Context context(cairo_create(surface), cairo_destroy);
        cairo_t* cr = context.get();
        cairo_rectangle(cr, x0, y0, width, height);
        cairo_clip(cr);
        // A picture narrower than its whole pixels sits in their middle; its frame says so.
        cairo_translate(cr, x0 + (width - art.width * scale) / 2, y0 + (height - art.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        art.draw(cr);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("drawing " + art.name +
                                     " failed: " + cairo_status_to_string(cairo_status(cr)));
        // The context is released and the surface flushed before the pixels are changed directly,
        // and mark_dirty afterwards tells cairo that the data has changed.
        context.reset();
        cairo_surface_flush(surface);
        // The margin in pixels is the padding in points times the scale, so the copies fill the
        // cell right up to its boundary.
        extrude(surface, x0, y0, width, height, mPadding * scale);
        cairo_surface_mark_dirty(surface);
    }
    return owner;
}

std::string AtlasWriter::describe(int scale) const {
    // The entries are listed by name, so the XML does not depend on the order the pictures were
    // given in.
    std::vector<size_t> order(mArtworks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return mArtworks[a].name < mArtworks[b].name; });

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"" +
                      fileStem(scale) + ".png\">\n";
    for (size_t i : order) {
        const Artwork& art = mArtworks[i];
        int width = pixels(art.width, scale), height = pixels(art.height, scale);
        xml += "  <SubTexture name=\"" + escaped(art.name) + "\" x=\"" +
               std::to_string((mLayout.places[i].x + mPadding) * scale) + "\" y=\"" +
               std::to_string((mLayout.places[i].y + mPadding) * scale) + "\" width=\"" +
               std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
        // Example: 27.5 points at scale 1 gives width 28 with frameX 0.25 and frameWidth 27.5; at
        // scale 2 it is exactly 55 pixels, so no frame is written.
        double exactWidth = art.width * scale, exactHeight = art.height * scale;
        if (width != exactWidth || height != exactHeight) {
            xml += " frameX=\"" + number((width - exactWidth) / 2) + "\" frameY=\"" +
                   number((height - exactHeight) / 2) + "\" frameWidth=\"" + number(exactWidth) +
                   "\" frameHeight=\"" + number(exactHeight) + "\"";
        }
        xml += "/>\n";
    }
    xml += "</TextureAtlas>\n";
    return xml;
}

void AtlasWriter::write(const std::string& directory) const {
    for (int scale : kScales) {
        std::string stem = directory + "/" + fileStem(scale);
        // The surface returned by render lives until the end of this statement, after the PNG has
        // been written.
        cairo_status_t status = cairo_surface_write_to_png(render(scale).get(), (stem + ".png").c_str());
        if (status != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + stem + ".png: " + cairo_status_to_string(status));
        std::ofstream xml(stem + ".xml", std::ios::binary);
        xml << describe(scale);
        // A file that could not be opened also ends here, because its stream is already in a
        // failed state.
        if (!xml.flush()) throw std::runtime_error("cannot write " + stem + ".xml");
    }
}

} // namespace assetgen
