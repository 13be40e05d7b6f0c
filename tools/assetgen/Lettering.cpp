/*
 * Draws text with cairo using font faces that FreeType opens from files. The title font's path
 * lives in a function-local static that setFontFile replaces. face() opens each file once and
 * caches its cairo face under the path string. centred, label and width each set a face and a size
 * inside cairo_save/cairo_restore, so the caller's font settings are left unchanged. Text is
 * centred on its advance width, not on its inked bounds.
 */
#include "tools/assetgen/Lettering.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <stdexcept>

#ifndef ASSETGEN_FONT_FILE
#define ASSETGEN_FONT_FILE "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf"
#endif

#ifndef ASSETGEN_LABEL_FONT_FILE
#define ASSETGEN_LABEL_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace assetgen {

namespace {

// A function-local static, so the path is initialised on first use. A new path takes effect at the
// next draw, and faces already opened stay cached.
std::string& path() {
    static std::string file = ASSETGEN_FONT_FILE;
    return file;
}

// Opened once per file and kept for the life of the program: cairo may hold on to a face in
// its caches after the last drawing, so it is never closed under it.
cairo_font_face_t* face(const std::string& file) {
    // FreeType is started on the first call only. If that throws, the next call tries again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
        return lib;
    }();
    static std::map<std::string, cairo_font_face_t*> faces;
    auto found = faces.find(file);
    if (found != faces.end()) return found->second;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &ftFace) != 0)
        throw std::runtime_error("cannot read the font file " + file);
    // The cache is keyed by the exact path string, so two spellings of one file open it twice.
    // Each FT_Face stays open for the program's life.
    return faces[file] = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
}

cairo_font_face_t* face() {
    return face(path());
}

} // namespace

void Lettering::setFontFile(const std::string& file) {
    path() = file;
}

const std::string& Lettering::fontFile() {
    return path();
}

// Fills with whatever source the caller set. For "AB" with an advance of 40 at x = 100, the text
// starts at 80.
void Lettering::centred(cairo_t* cr, const std::string& text, double x, double baseline, double size) {
    cairo_save(cr);
    cairo_set_font_face(cr, face());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.x_advance / 2, baseline);
    cairo_text_path(cr, text.c_str());
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws with cairo_show_text in the label face, not the title font.
void Lettering::label(cairo_t* cr, const std::string& text, double x, double baseline, double size) {
    cairo_save(cr);
    cairo_set_font_face(cr, face(ASSETGEN_LABEL_FONT_FILE));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.x_advance / 2, baseline);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

double Lettering::width(cairo_t* cr, const std::string& text, double size) {
    cairo_save(cr);
    cairo_set_font_face(cr, face());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_restore(cr);
    return extents.x_advance;
}

} // namespace assetgen
