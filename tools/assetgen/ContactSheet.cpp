/*
 * Renders a single PNG for checking the art by eye. Two previews of a short stretch of path, one
 * light and one dark, sit across the top. Below them, each atlas from Assets::atlases() gets a
 * heading and a grid of 112-point cells, each showing a picture on a checkerboard with its name
 * underneath. write first works out the cells and headings to learn the sheet's height, then
 * creates the surface at the given scale and draws. preview lays the path step by step with shift,
 * a table of tile offsets by face and step code, and keeps the tiles in back-to-front order as it
 * goes.
 */
#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Assets.h"
#include "tools/assetgen/Lettering.h"
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace assetgen {

namespace {

// Eight columns of 112 points make the sheet 896 points wide.
constexpr double kColumns = 8;
constexpr double kCell = 112; // points per cell, picture and label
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
    // Squares of 8 points; odd rows start 8 points further right, and the clip trims squares that
    // overhang the right or bottom edge.
    for (double yy = y; yy < y + h; yy += 8)
        for (double xx = x + (int((yy - y) / 8) % 2) * 8; xx < x + w; xx += 16)
            cairo_rectangle(cr, xx, yy, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The neighbour of a tile for a step code (1..4), straight or turning onto another face.
struct Step {
    double dx, dy;
    const char* face;
};

Step shift(const std::string& face, int code, bool turn) {
    // For each face, the first list holds the straight steps and the second the steps that turn
    // onto another face; codes 1..4 index them. Example: a straight code 1 on the top moves 27.5
    // right and 16 up.
    static const std::map<std::string, std::pair<std::vector<Step>, std::vector<Step>>> table{
        {"top",
         {{{27.5, -16, "top"}, {-27.5, -16, "top"}, {-27.5, 16, "top"}, {27.5, 16, "top"}},
          {{13.75, -24, "left"}, {-13.75, -24, "right"}, {-13.75, 24, "left"}, {13.75, 24, "right"}}}},
        {"left",
         {{{0, -32, "left"}, {-27.5, -16, "left"}, {0, 32, "left"}, {27.5, 16, "left"}},
          {{13.75, -24, "top"}, {-27.5, 0, "right"}, {-13.75, 24, "top"}, {27.5, 0, "right"}}}},
        {"right",
         {{{0, -32, "right"}, {-27.5, 16, "right"}, {0, 32, "right"}, {27.5, -16, "right"}},
          {{-13.75, -24, "top"}, {-27.5, 0, "left"}, {13.75, 24, "top"}, {27.5, 0, "left"}}}},
    };
    // table.at throws std::out_of_range for a face that is not top, left or right.
    const auto& lists = table.at(face);
    return (turn ? lists.second : lists.first)[size_t(code - 1)];
}

// A picture placed in a preview: drawn with its centre, or its pin, at (x, y).
struct Sprite {
    std::string name;
    double x, y;
    double pivotX, pivotY; // from the picture's top-left corner
};

// A few steps of path the way the game lays them, with the pair, marks, decorations and the
// bird, over a sky: to judge whether the pieces belong together.
void preview(cairo_t* cr, const std::map<std::string, const Artwork*>& art, double x, double y, double w,
             double h, bool dark) {
    // art.at throws std::out_of_range when a name is not found, so every picture the preview names
    // must exist in one of the atlases.
    auto size = [&](const std::string& name) { return std::pair{art.at(name)->width, art.at(name)->height}; };
    auto centred = [&](const std::string& name, double px, double py) {
        auto [sw, sh] = size(name);
        return Sprite{name, px, py, sw / 2, sh / 2};
    };
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    const Artwork* sky = art.at(dark ? "bg_19" : "bg_6");
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The sky is stretched on both axes to fill the preview exactly.
    cairo_scale(cr, w / sky->width, h / sky->height);
    sky->draw(cr);
    cairo_restore(cr);

    // Steps as the pattern table writes them: code, turn, and a mark or decoration.
    struct Lay {
        int code;
        bool turn;
        const char* mark;
        int decor; // 0 none, 1 tree on a block, 2 big
    };
    const std::vector<Lay> steps{{1, false, "", 0},      {1, true, "", 0},       {1, true, "", 0},
                                 {4, false, "rev_", 0},  {1, true, "", 1},       {1, true, "", 0},
                                 {4, false, "", 0},      {1, true, "slow_", 0},  {1, true, "", 0},
                                 {4, false, "", 2},      {1, false, "fast_", 0}, {1, false, "", 0},
                                 {2, false, "wait_", 0}, {2, false, "", 0},      {1, false, "expand_", 0}};
    // The dark preview uses the tiles with the _m suffix and the marks with the _2 suffix.
    std::string suffixTile = dark ? "_m" : "", suffixMark = dark ? "_2" : "";
    std::vector<std::vector<Sprite>> order; // each tile with its decoration, back to front
    std::string face = "top";
    double tx = 0, ty = 0;
    // The first tile lies on the top face at the path's origin.
    order.push_back({centred("p_top" + suffixTile, 0, 0)});
    std::vector<std::pair<double, double>> positions{{0, 0}};
    for (size_t i = 0; i < steps.size(); ++i) {
        const Lay& lay = steps[i];
        Step s = shift(face, lay.code, lay.turn);
        // A step is behind when it leads away from the viewer: codes 1 and 2 on the top, 2 and 3
        // on the left, 3 and 4 on the right.
        bool behind = (face == "top" && lay.code <= 2) ||
                      (face == "left" && (lay.code == 2 || lay.code == 3)) ||
                      (face == "right" && lay.code >= 3);
        std::string newFace = s.face;
        tx += s.dx;
        ty += s.dy;
        std::vector<Sprite> group;
        // The tree stands on the next tile in direction 2, on its foundation. The foundation is
        // pinned 16 points below its top edge and the tree 16 points above its bottom edge, and
        // floor keeps both pins on whole points.
        if (lay.decor == 1 && !dark) {
            Step d = shift(newFace, 2, false);
            auto [fw, fh] = size("decor_found_full_1");
            auto [dw, dh] = size("decor_1");
            group.push_back({"decor_found_full_1", tx + d.dx, ty + d.dy, std::floor(fw / 2), 16});
            group.push_back({"decor_1", tx + d.dx, ty + d.dy, std::floor(dw / 2), dh - 16});
            // The bird perches on the top of the tree.
            group.push_back({"bird_red_idle_0", tx + d.dx, ty + d.dy - (dh - 16), 9, 16});
        }
        if (lay.decor == 1 && dark) {
            Step d = shift(newFace, 2, false);
            auto [dw, dh] = size("decor_m_1");
            group.push_back({"decor_m_1", tx + d.dx, ty + d.dy, std::floor(dw / 2), dh - 16});
        }
        if (lay.decor == 2) {
            Step d = shift(newFace, 1, false);
            std::string name = dark ? "decor_m_4" : "decor_big_1";
            auto [dw, dh] = size(name);
            group.push_back({name, tx + d.dx, ty + d.dy, std::floor(dw / 2), dh - 16});
        }
        // Decorations go into the group before the tile and the mark after it, so the tile covers
        // the decoration and the mark lies on the tile.
        group.push_back(centred("p_" + newFace + suffixTile, tx, ty));
        // An empty mark string means the step has no mark; otherwise the name is built like
        // "rev_top" or, when dark, "slow_left_2".
        if (*lay.mark) group.push_back(centred(lay.mark + newFace + suffixMark, tx, ty));
        // The previous tile is the last one laid; the new one goes just behind it or just in front.
        if (behind)
            order.insert(order.end() - 1, group);
        else
            order.push_back(group);
        positions.emplace_back(tx, ty);
        face = newFace;
    }
    // The pair: one waits on the first tile, the other circles over the third.
    double ox = x + w * 0.34, oy = y + h * 0.86;
    auto [wx, wy] = positions[0];
    std::vector<Sprite> figures{
        centred(dark ? "blue_top" : "red_top", wx, wy),
        centred(dark ? "red_top" : "blue_top", wx + 32 * std::cos(-0.55), wy + 32 * std::sin(-0.55))};
    for (const auto& group : order) {
        for (const Sprite& sprite : group) {
            const Artwork* a = art.at(sprite.name);
            cairo_save(cr);
            cairo_translate(cr, ox + sprite.x - sprite.pivotX, oy + sprite.y - sprite.pivotY);
            cairo_rectangle(cr, 0, 0, a->width, a->height);
            // Each path piece is clipped to its own bounds; the figures below are not clipped.
            cairo_clip(cr);
            a->draw(cr);
            cairo_restore(cr);
        }
    }
    for (const Sprite& sprite : figures) {
        const Artwork* a = art.at(sprite.name);
        cairo_save(cr);
        cairo_translate(cr, ox + sprite.x - sprite.pivotX, oy + sprite.y - sprite.pivotY);
        a->draw(cr);
        cairo_restore(cr);
    }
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
    // Two previews of play, classic and dark, above the pictures.
    const double previewHeight = 300;
    // The previews take the first 308 points of height: 300 for the previews and an 8-point gap.
    y += previewHeight + 8;
    for (const AtlasWriter& atlas : atlases) {
        headings.emplace_back(atlas.base(), y);
        y += kHeading;
        double x = 0, rowHeight = 0;
        for (const Artwork& art : atlas.artworks()) {
            // Width is the picture plus 8 points, rounded up to whole cells: 55 takes one cell of
            // 112, and 300 takes three cells, 336. Height is at least one cell, or the picture
            // plus the label plus 12.
            double w = std::ceil((art.width + 8) / kCell) * kCell;
            double h = std::max(kCell, art.height + kLabel + 12);
            // A new row starts before a cell that would cross the right edge; a cell wider than
            // the whole sheet still gets a row of its own, starting at x 0.
            if (x + w > width) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            placed.push_back({&art, x, y, w, h});
            x += w;
            rowHeight = std::max(rowHeight, h);
        }
        // An 8-point gap separates each atlas from the next heading.
        y += rowHeight + 8;
    }

    AtlasWriter::Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * scale), int(y * scale)),
        cairo_surface_destroy);
    AtlasWriter::Context context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    cairo_scale(cr, scale, scale);
    Paint::color(cr, 0x2b2d33);
    cairo_paint(cr);
    std::map<std::string, const Artwork*> byName;
    // Pointers into the atlases' artworks, valid while atlases lives; if two atlases share a name,
    // the later picture is kept.
    for (const AtlasWriter& atlas : atlases)
        for (const Artwork& art : atlas.artworks())
            byName[art.name] = &art;
    preview(cr, byName, 4, 4, width / 2 - 8, previewHeight - 4, false);
    preview(cr, byName, width / 2 + 4, 4, width / 2 - 8, previewHeight - 4, true);
    for (const auto& [name, top] : headings) {
        Paint::color(cr, 0xffffff);
        // Headings are drawn at the middle of the sheet's width, 20 points below the top of their
        // strip.
        Lettering::label(cr, name, width / 2, top + 20, 16);
    }
    for (const Placed& p : placed) {
        // The checkerboard is inset 3 points from the cell and stops above the kLabel strip kept
        // for the name.
        checkerboard(cr, p.x + 3, p.y + 3, p.w - 6, p.h - kLabel - 6);
        // The picture is centred in the checkerboard and clipped to its own size.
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
    // The context is released so that all drawing is finished before the surface is saved.
    context.reset();
    cairo_status_t status = cairo_surface_write_to_png(surface.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file + ": " + cairo_status_to_string(status));
}

} // namespace assetgen
