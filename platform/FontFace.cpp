#include "platform/FontFace.h"

#include "platform/Error.h"
#include "platform/RegularFile.h"
#include "platform/ScanlineRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The library lives as long as the program: faces cached in statics may close after any other
// static is gone. It stays reachable, so it is not a leak.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return instance;
}

// Sizes outside this range are held to it: FreeType refuses larger ones, and nothing smaller
// than a hundredth of a pixel can show.
constexpr double kMinSize = 0.01;
constexpr double kMaxSize = 4096;

// A size that is not a number counts as the smallest one.
double heldSize(double size) noexcept {
    return size == size ? std::clamp(size, kMinSize, kMaxSize) : kMinSize;
}

// Callers pass sizes already held to the range above.
FT_F26Dot6 toFixed(double pixels) {
    return static_cast<FT_F26Dot6>(std::lround(pixels * 64));
}

// How far a flattened curve may stray from the true one, in target pixels.
constexpr double kTolerance = 0.1;

// Walks an outline into the rasterizer, mapping font units (26.6, y up) to the target.
struct OutlineSink {
    ScanlineRasterizer* rasterizer;
    Matrix matrix;
    Point origin;
    Point last;

    Point toTarget(const FT_Vector* v) const {
        return matrix.transformPoint({origin.x + v->x / 64.0, origin.y - v->y / 64.0});
    }
    static int segmentsFor(double deviation) {
        // A glyph placed at an infinite or undefined position has no usable deviation; the
        // rasterizer drops its edges anyway.
        if (!std::isfinite(deviation)) return 1;
        return static_cast<int>(std::clamp(std::ceil(std::sqrt(deviation / (4 * kTolerance))), 1.0, 64.0));
    }

    static int moveTo(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->last = self->toTarget(to);
        self->rasterizer->moveTo(self->last.x, self->last.y);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        self->last = self->toTarget(to);
        self->rasterizer->lineTo(self->last.x, self->last.y);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        Point p0 = self->last, p1 = self->toTarget(control), p2 = self->toTarget(to);
        int n = segmentsFor(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y));
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            self->rasterizer->lineTo(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                     u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y);
        }
        self->last = p2;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* self = static_cast<OutlineSink*>(user);
        Point p0 = self->last, p1 = self->toTarget(c1), p2 = self->toTarget(c2), p3 = self->toTarget(to);
        double d = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                            std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        int n = segmentsFor(1.5 * d);
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            self->rasterizer->lineTo(a * p0.x + b * p1.x + c * p2.x + e * p3.x,
                                     a * p0.y + b * p1.y + c * p2.y + e * p3.y);
        }
        self->last = p3;
        return 0;
    }
};

} // namespace

std::shared_ptr<FontFace> FontFace::open(const std::string& path, int index) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    // FreeType opens the file itself: a pipe there would block it, a device feed it without end.
    if (!RegularFile::look(path, kMaxFileSize) || !lib || FT_New_Face(lib, path.c_str(), index, &face) != 0)
        throw ArgumentError("Font file cannot be read: " + path);
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        throw ArgumentError("Font file holds no outline font: " + path);
    }
    return std::shared_ptr<FontFace>(new FontFace(path, face));
}

FontFace::FontFace(std::string path, FT_FaceRec_* face)
    : mPath(std::move(path)), mFamily(face->family_name ? face->family_name : ""), mFace(face) {}

FontFace::~FontFace() {
    FT_Done_Face(mFace);
}

bool FontFace::isBold() const noexcept {
    return (mFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool FontFace::isItalic() const noexcept {
    return (mFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

unsigned FontFace::glyphIndex(char32_t character) const {
    return FT_Get_Char_Index(mFace, character);
}

FontFace::Metrics FontFace::metrics(double size) const {
    double scale = heldSize(size) / mFace->units_per_EM;
    Metrics m;
    m.ascent = mFace->ascender * scale;
    m.descent = -mFace->descender * scale;
    m.underlinePosition = -mFace->underline_position * scale;
    m.underlineThickness = std::max(mFace->underline_thickness * scale, 1.0);
    return m;
}

bool FontFace::setSize(double size) {
    size = heldSize(size);
    if (size == mSize) return true;
    if (FT_Set_Char_Size(mFace, 0, toFixed(size), 72, 72) != 0) return false;
    mSize = size;
    return true;
}

bool FontFace::load(unsigned glyph, double size, bool embolden, bool slant) {
    if (!setSize(size)) return false;
    if (FT_Load_Glyph(mFace, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = mFace->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (embolden) {
        // As thick as common synthetic bold: a 24th of the size, half on each side.
        FT_Pos strength = toFixed(mSize / 24);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    }
    if (slant) {
        // About 12 degrees, leaning right.
        FT_Matrix shear = {0x10000, 0x3666, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
}

double FontFace::advance(unsigned glyph, double size, bool embolden) {
    if (!load(glyph, size, embolden, false)) return 0;
    // The linear advance is finer than the 64ths of advance.x, so text measures in proportion
    // to its size.
    double extra = embolden ? toFixed(mSize / 24) / 64.0 : 0;
    return mFace->glyph->linearHoriAdvance / 65536.0 + extra;
}

double FontFace::kerning(unsigned left, unsigned right, double size) {
    if (!FT_HAS_KERNING(mFace) || !setSize(size)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(mFace, left, right, FT_KERNING_UNFITTED, &delta) != 0) return 0;
    return delta.x / 64.0;
}

void FontFace::addOutline(ScanlineRasterizer& rasterizer, unsigned glyph, double size, bool embolden,
                          bool slant, Point origin, const Matrix& matrix) {
    if (!load(glyph, size, embolden, slant)) return;
    OutlineSink sink{&rasterizer, matrix, origin, {}};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::moveTo;
    funcs.line_to = &OutlineSink::lineTo;
    funcs.conic_to = &OutlineSink::conicTo;
    funcs.cubic_to = &OutlineSink::cubicTo;
    FT_Outline_Decompose(&mFace->glyph->outline, &funcs, &sink);
    rasterizer.close();
}

} // namespace platform
