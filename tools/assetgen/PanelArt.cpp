#include "tools/assetgen/PanelArt.h"

#include "tools/assetgen/ButtonArt.h"
#include "tools/assetgen/FigureArt.h"
#include "tools/assetgen/IsoFace.h"
#include "tools/assetgen/Lettering.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/TileArt.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr uint32_t kLabelColour = 0xfeec9e; // the menu's text colour

void gem(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, i = 1;
    Pt top{cx, i}, right{w - i, cy}, bottom{cx, h - i}, left{i, cy}, mid{cx, cy};
    Paint::polygon(cr, {left, top, mid});
    Paint::color(cr, Paint::shade(kLabelColour, 0.5));
    cairo_fill(cr);
    Paint::polygon(cr, {top, right, mid});
    Paint::color(cr, kLabelColour);
    cairo_fill(cr);
    Paint::polygon(cr, {left, mid, bottom});
    Paint::color(cr, Paint::shade(kLabelColour, -0.12));
    cairo_fill(cr);
    Paint::polygon(cr, {mid, right, bottom});
    Paint::color(cr, Paint::shade(kLabelColour, -0.3));
    cairo_fill(cr);
    Paint::polygon(cr, {left, top, right, bottom});
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Paint::color(cr, 0xffffff, 0.6);
    cairo_stroke(cr);
}

void rateWindow(cairo_t* cr) {
    double w = 220, h = 175;
    Paint::roundedRect(cr, 2, 2, w - 4, h - 4, 16);
    Paint::verticalGradient(cr, 0, h, 0x3a3552, 0x242033);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    Paint::color(cr, kLabelColour, 0.85);
    cairo_stroke(cr);
    // Five stars between the thanks line and the rate area.
    for (int i = 0; i < 5; ++i) {
        Paint::star(cr, 110 + (i - 2) * 22, 78, 8.5, 3.6);
        Paint::color(cr, 0xffd24a);
        cairo_fill(cr);
    }
    // The rate area: a warm button under the "give 5" text.
    Paint::roundedRect(cr, 50, 95, 120, 55, 12);
    Paint::verticalGradient(cr, 95, 150, 0xf07a5a, 0xd04f48);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    Paint::color(cr, 0xffffff, 0.5);
    cairo_stroke(cr);
}

// The orbit of the circling dancer: a circle of 32 points around the waiting one.
void orbit(cairo_t* cr, double x, double y) {
    Paint::circle(cr, x, y, 32);
    cairo_set_line_width(cr, 1.2);
    double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    Paint::color(cr, 0xffffff, 0.75);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The pair on a few tiles: the circling dancer over the next tile (tap) or over the abyss
// (do not tap), with a tick or a cross.
void tutorial(cairo_t* cr, bool overTile) {
    const Pt tiles[] = {{28, 56}, {55.5, 40}, {83, 56}, {110.5, 40}};
    for (const Pt& t : tiles)
        TileArt::stone(cr, IsoFace::Top, t.x, t.y, false);
    Pt waiter = tiles[1];
    orbit(cr, waiter.x, waiter.y);
    // Over tile: on the next tile, on the circle. Over the abyss: up and to the left, where no
    // tile lies.
    double angle = overTile ? std::atan2(16.0, 27.5) : -M_PI * 0.72;
    Pt spinner{waiter.x + 32 * std::cos(angle), waiter.y + 32 * std::sin(angle)};
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kBlue, waiter.x, waiter.y);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kRed, spinner.x, spinner.y);
    double mx = 168, my = 40;
    Paint::circle(cr, mx, my, 17);
    Paint::color(cr, overTile ? 0x3fbf6a : 0xe04848);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    Paint::color(cr, 0xffffff, 0.85);
    cairo_stroke(cr);
    ButtonArt::pictogram(cr,
                         overTile ? ButtonArt::Pictogram(ButtonArt::checkPictogram)
                                  : ButtonArt::Pictogram(ButtonArt::closePictogram),
                         mx, my, 11);
}

// The game's emblem: a block of the path's stones with the pair on top, over its name.
void logo(cairo_t* cr) {
    double cx = 110, top = 34;
    // Four stones make the top face, two rows of side stones the walls.
    for (Pt p : {Pt{cx, top - 16}, Pt{cx - 27.5, top}, Pt{cx + 27.5, top}, Pt{cx, top + 16}})
        TileArt::stone(cr, IsoFace::Top, p.x, p.y, false);
    for (Pt p : {Pt{cx - 41.25, top + 24}, Pt{cx - 13.75, top + 40}})
        TileArt::stone(cr, IsoFace::Left, p.x, p.y, false);
    for (Pt p : {Pt{cx + 13.75, top + 40}, Pt{cx + 41.25, top + 24}})
        TileArt::stone(cr, IsoFace::Right, p.x, p.y, false);
    Pt waiter{cx - 27.5, top};
    orbit(cr, waiter.x, waiter.y);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kBlue, waiter.x, waiter.y);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kRed, cx, top + 16);
    Paint::color(cr, 0x2a2233, 0.45);
    Lettering::centred(cr, "ZOLVANE", cx + 1, 147, 46);
    Paint::color(cr, kLabelColour);
    Lettering::centred(cr, "ZOLVANE", cx, 145, 46);
}

void roundButton(cairo_t* cr, double size, uint32_t color, ButtonArt::Pictogram pictogram) {
    Paint::circle(cr, size / 2, size / 2, size / 2 - 1);
    Paint::verticalGradient(cr, 0, size, Paint::shade(color, 0.15), Paint::shade(color, -0.12));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    Paint::color(cr, 0xffffff, 0.85);
    cairo_stroke(cr);
    ButtonArt::pictogram(cr, pictogram, size / 2, size / 2, size * 0.3);
}

} // namespace

std::vector<Artwork> PanelArt::pictures() {
    return {
        {"romb_big", 44, 26, [](cairo_t* cr) { gem(cr, 44, 26); }},
        {"romb_small", 33, 19, [](cairo_t* cr) { gem(cr, 33, 19); }},
        {"rate_window", 220, 175, rateWindow},
        {"logo", 220, 150, logo},
        {"Zolvane_tutorial_4", 200, 80, [](cairo_t* cr) { tutorial(cr, true); }},
        {"Zolvane_tutorial_5", 200, 80, [](cairo_t* cr) { tutorial(cr, false); }},
        {"close@2x", 40, 40, [](cairo_t* cr) { roundButton(cr, 40, 0x4a4458, ButtonArt::closePictogram); }},
        {"validate@2x", 40, 40,
         [](cairo_t* cr) { roundButton(cr, 40, 0x3aa860, ButtonArt::checkPictogram); }},
    };
}

} // namespace assetgen
