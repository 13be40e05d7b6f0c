#include "tools/assetgen/SkyArt.h"

#include "tools/assetgen/Paint.h"

#include <cstdint>
#include <string>

namespace assetgen {

namespace {

struct Sky {
    uint32_t top;
    uint32_t middle;
    uint32_t bottom;
    uint32_t haze;
};

// Neighbouring numbers differ in hue, so that every tenth tile the change is plain to see.
const Sky kSkies[20] = {
    {0x86c5e6, 0xc6e3ee, 0xf4e8d0, 0xfff4d6}, // morning blue over sand
    {0xf2a987, 0xf8cdb0, 0xfcebd6, 0xfff0dc}, // peach
    {0x8fd3b0, 0xc4ead0, 0xf1f6dc, 0xf9ffe8}, // mint
    {0xa996dc, 0xd3c2ec, 0xf6e0ee, 0xfff0fa}, // lavender
    {0xf2c55a, 0xf8dd92, 0xfdf3cf, 0xfffbe6}, // gold
    {0x5fa8e6, 0xa9d2f4, 0xe4f1fb, 0xffffff}, // clear sky
    {0xee8a86, 0xf6b9a6, 0xfbe0cc, 0xfff2e6}, // coral
    {0x6cc2bc, 0xa9dfd6, 0xe7f5ee, 0xf4fff9}, // aqua
    {0xcf93c8, 0xe8bfd9, 0xfae4ea, 0xfff2f6}, // rose lilac
    {0xbccf6c, 0xdbe6a4, 0xf7f4d4, 0xffffea}, // lime
    {0x7f97e0, 0xb7c0ef, 0xeadff4, 0xf8f2ff}, // periwinkle
    {0xf29a5c, 0xf8c68e, 0xfde6c0, 0xfff3de}, // apricot
    {0x4fb3a6, 0x94d2d0, 0xd6eef2, 0xf0fbff}, // teal
    {0xe58aa6, 0xf2b4b8, 0xfbdcca, 0xfff0e4}, // pink dusk
    {0x9eb2c2, 0xc9d5dc, 0xeef0ea, 0xffffff}, // mist
    {0xe7b478, 0xebb9a2, 0xe8c4c8, 0xfbe6dc}, // sand to rose
    {0x88b57c, 0xbdd7a6, 0xecf0d0, 0xf8fbe8}, // sage
    {0x9a80d2, 0xd8a6c2, 0xf8cfa6, 0xffe8cc}, // violet to peach
    {0x07080d, 0x0c0e15, 0x151925, 0x1d2740}, // night (dark mode)
    {0x09070d, 0x100b16, 0x1b1322, 0x2c1a3a}, // deep violet night (dark mode)
};

} // namespace

void SkyArt::paint(cairo_t* cr, int n, double width, double height) {
    const Sky& sky = kSkies[(n - 1) % 20];
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
    for (auto [offset, rgb] :
         {std::pair{0.0, sky.top}, std::pair{0.55, sky.middle}, std::pair{1.0, sky.bottom}}) {
        cairo_pattern_add_color_stop_rgb(gradient, offset, double(rgb >> 16 & 0xFF) / 255,
                                         double(rgb >> 8 & 0xFF) / 255, double(rgb & 0xFF) / 255);
    }
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    // A soft haze low in the sky, where the path runs.
    bool dark = n >= 19;
    Paint::glow(cr, width * (n % 2 == 0 ? 0.35 : 0.65), height * 0.68, width * 0.9, sky.haze,
                dark ? 0.35 : 0.45);
}

std::vector<Artwork> SkyArt::skies() {
    std::vector<Artwork> list;
    for (int n = 1; n <= 20; ++n)
        list.push_back({"bg_" + std::to_string(n), kWidth, kHeight,
                        [n](cairo_t* cr) { paint(cr, n, kWidth, kHeight); }});
    return list;
}

} // namespace assetgen
