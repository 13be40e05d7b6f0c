#include "tools/assetgen/SkyArt.h"

#include "tools/assetgen/Paint.h"

#include <cstdint>
#include <string>
#include <utility>

namespace assetgen {

namespace {

void gradient(cairo_t* cr, double width, double height,
              std::initializer_list<std::pair<double, uint32_t>> stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 0, height);
    for (auto [offset, rgb] : stops)
        cairo_pattern_add_color_stop_rgb(pattern, offset, double(rgb >> 16 & 0xFF) / 255,
                                         double(rgb >> 8 & 0xFF) / 255, double(rgb & 0xFF) / 255);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// A classic sky: light above, brightest at the horizon behind the path, then sinking into the
// deep below it. Every sky keeps its horizon and its deep at the same heights, so a cross-fade
// never moves them. The toolbar's light yellow hint and labels lie between 78 % and 92 % of the
// height; from the deep stop down every colour carries them at 3 : 1 or better.
struct Sky {
    uint32_t top;
    uint32_t middle;
    uint32_t horizon;
    uint32_t deep;
    uint32_t floor;
    uint32_t haze;
};

// Neighbouring numbers differ in hue, so that every tenth tile the change is plain to see.
const Sky kSkies[18] = {
    {0x86c5e6, 0xc6e3ee, 0xf4e8d0, 0x3c7db5, 0x256094, 0xfff4d6}, // morning blue, a sand horizon
    {0xf2a987, 0xf8cdb0, 0xfcebd6, 0xbf5b37, 0x9b4221, 0xfff0dc}, // peach
    {0x8fd3b0, 0xc4ead0, 0xf1f6dc, 0x338760, 0x1f6947, 0xf9ffe8}, // mint
    {0xa996dc, 0xd3c2ec, 0xf6e0ee, 0x8868be, 0x6f41c0, 0xfff0fa}, // lavender
    {0xf2c55a, 0xf8dd92, 0xfdf3cf, 0xa86b1b, 0x86510d, 0xfffbe6}, // gold
    {0x5fa8e6, 0xa9d2f4, 0xe4f1fb, 0x337acc, 0x1d5da7, 0xffffff}, // clear sky
    {0xee8a86, 0xf6b9a6, 0xfbe0cc, 0xc4564f, 0xa9332a, 0xfff2e6}, // coral
    {0x6cc2bc, 0xa9dfd6, 0xe7f5ee, 0x27857f, 0x166863, 0xf4fff9}, // aqua
    {0xcf93c8, 0xe8bfd9, 0xfae4ea, 0xaf5a9e, 0x953983, 0xfff2f6}, // rose lilac
    {0xbccf6c, 0xdbe6a4, 0xf7f4d4, 0x648226, 0x4b6516, 0xffffea}, // lime
    {0x7f97e0, 0xb7c0ef, 0xeadff4, 0x6373c4, 0x3a51c6, 0xf8f2ff}, // periwinkle
    {0xf29a5c, 0xf8c68e, 0xfde6c0, 0xb1652c, 0x8e4c19, 0xfff3de}, // apricot
    {0x4fb3a6, 0x94d2d0, 0xd6eef2, 0x258492, 0x146673, 0xf0fbff}, // teal
    {0xe58aa6, 0xf2b4b8, 0xfbdcca, 0xbf5579, 0xa63058, 0xfff0e4}, // pink dusk
    {0x9eb2c2, 0xc9d5dc, 0xeef0ea, 0x627c8e, 0x426076, 0xffffff}, // mist
    {0xe7b478, 0xebb9a2, 0xe8c4c8, 0xac646a, 0x984149, 0xfbe6dc}, // sand to rose
    {0x88b57c, 0xbdd7a6, 0xecf0d0, 0x5f824e, 0x436631, 0xf8fbe8}, // sage
    {0x9a80d2, 0xd8a6c2, 0xf8cfa6, 0x9265ba, 0x7c3eb2, 0xffe8cc}, // violet to peach
};

// Where the sky reaches its deep colour: above the hint's band, with room for the filtering.
constexpr double kDeep = 0.72;

void paintClassic(cairo_t* cr, int n, double width, double height) {
    const Sky& sky = kSkies[(n - 1) % 18];
    gradient(cr, width, height,
             {{0.0, sky.top}, {0.2, sky.middle}, {0.42, sky.horizon}, {kDeep, sky.deep}, {1.0, sky.floor}});
    // A soft haze along the horizon, flat enough to stay above the deep.
    cairo_save(cr);
    cairo_translate(cr, width * (n % 2 == 0 ? 0.35 : 0.65), height * 0.42);
    cairo_scale(cr, 1.0, 0.25);
    Paint::glow(cr, 0, 0, width * 0.9, sky.haze, 0.45);
    cairo_restore(cr);
}

// The dark mode's nights.
void paintNight(cairo_t* cr, int n, double width, double height) {
    const bool second = n % 2 == 0;
    gradient(cr, width, height,
             {{0.0, second ? 0x09070du : 0x07080du},
              {0.55, second ? 0x100b16u : 0x0c0e15u},
              {1.0, second ? 0x1b1322u : 0x151925u}});
    Paint::glow(cr, width * (second ? 0.35 : 0.65), height * 0.68, width * 0.9, second ? 0x2c1a3a : 0x1d2740,
                0.35);
}

} // namespace

void SkyArt::paint(cairo_t* cr, int n, double width, double height) {
    if (n >= 19)
        paintNight(cr, n, width, height);
    else
        paintClassic(cr, n, width, height);
}

std::vector<Artwork> SkyArt::skies() {
    std::vector<Artwork> list;
    for (int n = 1; n <= 20; ++n)
        list.push_back({"bg_" + std::to_string(n), kWidth, kHeight,
                        [n](cairo_t* cr) { paint(cr, n, kWidth, kHeight); }});
    return list;
}

} // namespace assetgen
