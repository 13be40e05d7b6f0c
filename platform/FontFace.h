#pragma once

#include "platform/Matrix.h"

#include <cstddef>
#include <memory>
#include <string>

struct FT_FaceRec_;

namespace platform {

class ScanlineRasterizer;

// One face of a font file, opened with FreeType. Sizes are in pixels (a point is a pixel here).
// Outlines are taken unhinted, so that text scales smoothly and looks the same at any position.
// A face can stand in for a style it lacks: bold thickens the outlines, italic slants them.
class FontFace {
public:
    // Raises ArgumentError when the file cannot be opened as a font, or is no regular file of
    // at most kMaxFileSize bytes.
    static std::shared_ptr<FontFace> open(const std::string& path, int index = 0);
    // Above the largest font collections.
    static constexpr std::size_t kMaxFileSize = 256 * 1024 * 1024;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const noexcept { return mPath; }
    const std::string& family() const noexcept { return mFamily; }
    bool isBold() const noexcept;
    bool isItalic() const noexcept;

    // 0 when the face has no glyph for the character.
    unsigned glyphIndex(char32_t character) const;

    // Sizes are held to 0.01..4096 pixels.
    // Metrics at a size, in pixels: distances above and below the baseline, the underline's
    // offset below the baseline and its thickness.
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double underlinePosition = 0;
        double underlineThickness = 0;
    };
    Metrics metrics(double size) const;

    // The horizontal advance of a glyph, thickened when `embolden`.
    double advance(unsigned glyph, double size, bool embolden);
    // The kerning between two glyphs from the face's kerning table; 0 without one.
    double kerning(unsigned left, unsigned right, double size);

    // Adds the glyph's contours with its origin (on the baseline) at `origin` in local
    // coordinates, mapped through `matrix` onto the target.
    void addOutline(ScanlineRasterizer& rasterizer, unsigned glyph, double size, bool embolden, bool slant,
                    Point origin, const Matrix& matrix);

private:
    FontFace(std::string path, FT_FaceRec_* face);
    bool load(unsigned glyph, double size, bool embolden, bool slant);
    bool setSize(double size);

    std::string mPath;
    std::string mFamily;
    FT_FaceRec_* mFace;
    double mSize = 0;
};

} // namespace platform
