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

constexpr uint32_t kLabel = 0xfeec9e; // the menu's text colour

void gem(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, i = 1;
    Pt top{cx, i}, right{w - i, cy}, bottom{cx, h - i}, left{i, cy}, mid{cx, cy};
    Paint::polygon(cr, {left, top, mid});
    Paint::color(cr, Paint::shade(kLabel, 0.5));
    cairo_fill(cr);
    Paint::polygon(cr, {top, right, mid});
    Paint::color(cr, kLabel);
    cairo_fill(cr);
    Paint::polygon(cr, {left, mid, bottom});
    Paint::color(cr, Paint::shade(kLabel, -0.12));
    cairo_fill(cr);
    Paint::polygon(cr, {mid, right, bottom});
    Paint::color(cr, Paint::shade(kLabel, -0.3));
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
    Paint::color(cr, kLabel, 0.85);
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

// The pair on a few tiles: the circling dancer over the next tile or over the abyss.
void tutorial(cairo_t* cr, bool overTile) {
    double w = 200, h = 64, y = 40;
    std::vector<double> xs = overTile ? std::vector<double>{42, 69.5, 97, 124.5} : std::vector<double>{42, 69.5};
    for (size_t i = 0; i < xs.size(); ++i) TileArt::stone(cr, IsoFace::Top, xs[i], y - (i % 2) * 16 * 0, false, 1.0);
    double waiterX = 69.5, targetX = overTile ? 97 : 110, targetY = overTile ? y : y - 8;
    // The circle the dancer follows.
    Paint::ellipse(cr, waiterX, y, 32, 32 * 16 / 27.5);
    cairo_set_line_width(cr, 1);
    double dash[] = {2.5, 2.5};
    cairo_set_dash(cr, dash, 2, 0);
    Paint::color(cr, 0xffffff, 0.7);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kBlue, waiterX, y);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kRed, targetX, targetY);
    // The tap: a ring and a tick, or a cross.
    double mx = 160, my = 30;
    Paint::circle(cr, mx, my, 15);
    Paint::color(cr, overTile ? 0x3fbf6a : 0xe04848);
    cairo_fill(cr);
    ButtonArt::pictogram(cr, overTile ? ButtonArt::Pictogram(ButtonArt::checkPictogram) : ButtonArt::Pictogram(ButtonArt::closePictogram), mx, my, 10);
    (void)w;
    (void)h;
}

void logo(cairo_t* cr) {
    double w = 220, cx = w / 2;
    // A block with the pair on its top face.
    double top = 40;
    std::vector<Pt> cube{{cx, top - 32}, {cx + 55, top}, {cx + 55, top + 40}, {cx, top + 72}, {cx - 55, top + 40}, {cx - 55, top}};
    Paint::polygon(cr, {cube[0], cube[1], {cx, top + 32}, cube[5]});
    Paint::verticalGradient(cr, top - 32, top + 32, 0xf0d6a4, 0xd9b57c);
    cairo_fill(cr);
    Paint::polygon(cr, {cube[5], {cx, top + 32}, cube[3], cube[4]});
    Paint::color(cr, 0xc99a5e);
    cairo_fill(cr);
    Paint::polygon(cr, {{cx, top + 32}, cube[1], cube[2], cube[3]});
    Paint::color(cr, 0xa97c46);
    cairo_fill(cr);
    Paint::polygon(cr, cube);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Paint::color(cr, 0x5a3a1c, 0.6);
    cairo_stroke(cr);
    Paint::ellipse(cr, cx, top, 30, 30 * 16 / 27.5);
    cairo_set_line_width(cr, 1.2);
    Paint::color(cr, 0xffffff, 0.8);
    cairo_stroke(cr);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kBlue, cx - 13, top - 2, 1.2);
    FigureArt::dancer(cr, IsoFace::Top, FigureArt::kRed, cx + 22, top + 8, 1.2);
    // The name.
    Paint::color(cr, 0x2a2233, 0.45);
    Lettering::centred(cr, "ZOLVANE", cx + 1, 148, 44);
    Paint::color(cr, kLabel);
    Lettering::centred(cr, "ZOLVANE", cx, 146, 44);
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
        {"logo", 220, 156, logo},
        {"Zolvane_tutorial_4", 200, 64, [](cairo_t* cr) { tutorial(cr, true); }},
        {"Zolvane_tutorial_5", 200, 64, [](cairo_t* cr) { tutorial(cr, false); }},
        {"close@2x", 40, 40, [](cairo_t* cr) { roundButton(cr, 40, 0x4a4458, ButtonArt::closePictogram); }},
        {"validate@2x", 40, 40, [](cairo_t* cr) { roundButton(cr, 40, 0x3aa860, ButtonArt::checkPictogram); }},
    };
}

} // namespace assetgen
