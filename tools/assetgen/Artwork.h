#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace assetgen {

// One named picture of an atlas. Its size is in points; the drawing function paints it in
// points into a context already scaled to the texture scale, with (0, 0) at its top-left
// corner, so one function serves every resolution.
struct Artwork {
    std::string name;
    double width = 0;
    double height = 0;
    std::function<void(cairo_t*)> draw;
};

} // namespace assetgen
