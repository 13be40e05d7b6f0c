#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// Text in the game's own typeface (the bold display font that ships with the game), drawn
// through FreeType, so that the pictures that carry words match the game's text fields.
class Lettering {
public:
    Lettering() = delete;

    // The font file used; the build passes the packaged one. Must be set before the first use.
    static void setFontFile(const std::string& path);
    static const std::string& fontFile();

    // Centred on x, standing on the baseline y. Raises std::runtime_error when the font file
    // cannot be read.
    static void centred(cairo_t* cr, const std::string& text, double x, double baseline, double size);
    // A plain label in a neutral sans-serif face, for review sheets.
    static void label(cairo_t* cr, const std::string& text, double x, double baseline, double size);
    // Width of the text at that size.
    static double width(cairo_t* cr, const std::string& text, double size);
};

} // namespace assetgen
