#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Assets.h"
#include "tools/assetgen/Lettering.h"
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kColumns = 8;
constexpr double kCell = 112;   // points per cell, picture and label
constexpr double kLabel = 14;
constexpr double kHeading = 28;

struct Entry {
    const Artwork* art;
    double width;
    double height;
};

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    Paint::color(cr, 0x8a8f99);
    cairo_paint(cr);
    Paint::color(cr, 0x7a7f89);
    for (double yy = y; yy < y + h; yy += 8)
        for (double xx = x + (int((yy - y) / 8) % 2) * 8; xx < x + w; xx += 16) cairo_rectangle(cr, xx, yy, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

void ContactSheet::write(const std::string& file, int scale) {
    std::vector<AtlasWriter> atlases = Assets::atlases();

    // Rows of cells; a picture wider or taller than a cell spans several.
    struct Placed {
        const Artwork* art;
        double x, y, w, h;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, double>> headings;
    double width = kColumns * kCell, y = 0;
    for (const AtlasWriter& atlas : atlases) {
        headings.emplace_back(atlas.base(), y);
        y += kHeading;
        double x = 0, rowHeight = 0;
        for (const Artwork& art : atlas.artworks()) {
            double w = std::ceil((art.width + 8) / kCell) * kCell;
            double h = std::max(kCell, art.height + kLabel + 12);
            if (x + w > width) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            placed.push_back({&art, x, y, w, h});
            x += w;
            rowHeight = std::max(rowHeight, h);
        }
        y += rowHeight + 8;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale), int(y * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Paint::color(cr, 0x2b2d33);
    cairo_paint(cr);
    for (const auto& [name, top] : headings) {
        Paint::color(cr, 0xffffff);
        Lettering::label(cr, name, width / 2, top + 20, 16);
    }
    for (const Placed& p : placed) {
        checkerboard(cr, p.x + 3, p.y + 3, p.w - 6, p.h - kLabel - 6);
        double ax = p.x + (p.w - p.art->width) / 2, ay = p.y + 3 + (p.h - kLabel - 6 - p.art->height) / 2;
        cairo_save(cr);
        cairo_rectangle(cr, ax, ay, p.art->width, p.art->height);
        cairo_clip(cr);
        cairo_translate(cr, ax, ay);
        p.art->draw(cr);
        cairo_restore(cr);
        Paint::color(cr, 0xe8e8e8);
        Lettering::label(cr, p.art->name, p.x + p.w / 2, p.y + p.h - 4, 9);
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + file + ": " + cairo_status_to_string(status));
}

} // namespace assetgen
