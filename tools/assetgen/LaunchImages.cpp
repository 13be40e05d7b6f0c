/*
 * Draws each launch picture with cairo into an in-memory RGB image and returns it as PNG bytes.
 * renderLaunchImage scales the context from points to pixels and paints in order: the sky
 * gradient, a floating block of stone tiles, two dancers on neighbouring tiles, and the title
 * twice, first as an offset translucent shadow and then in white. The title's letters are FreeType
 * outlines loaded unscaled in font units; OutlinePen turns them into cairo path segments.
 * writeLaunchImages renders each entry of kLaunchImages in turn and writes its bytes into outDir,
 * and a Typeface stays open only for one render.
 */
#include "tools/assetgen/LaunchImages.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

struct Colour {
    double r, g, b;
};

// Splits 0xRRGGBB into channels in 0..1; a red byte of 0x80 gives 128/255, about 0.502.
constexpr Colour rgb(std::uint32_t hex) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

// Per-channel linear blend: t 0 gives a and t 1 gives b. The result is not clamped, so t outside
// 0..1 extrapolates.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Colour kSkyTop = rgb(0x9CC3DC);
constexpr Colour kSkyMiddle = rgb(0xE9E1D6);
constexpr Colour kSkyBottom = rgb(0xF4CFA8);
constexpr Colour kStoneLight = rgb(0xF0DDBA);
constexpr Colour kStoneTop = rgb(0xE2C596);
constexpr Colour kStoneLeft = rgb(0xC99A66);
constexpr Colour kStoneRight = rgb(0xAA7C4F);
constexpr Colour kGrout = rgb(0xA4835E);
constexpr Colour kRedDancer = rgb(0xE2553F);
constexpr Colour kBlueDancer = rgb(0x3F7FD1);
constexpr Colour kTitleShadow = rgb(0x6B4E36);

constexpr double kPi = 3.14159265358979323846;

// Tile geometry in points: the top face is a diamond, a side face hangs under one of its
// lower edges with vertical edges of one tile height.
constexpr double kHalfTileWidth = 27.5;
constexpr double kHalfTileHeight = 16.0;
constexpr double kSideDrop = 32.0;
// The top face is kBlockTiles by kBlockTiles tiles, so 3 x 3 = 9 diamonds.
constexpr int kBlockTiles = 3;
// Each lower edge carries this many rows of wall tiles, so the walls are 3 x 32 = 96 points deep.
constexpr int kSideRows = 3;

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The typeface, open for as long as one picture is drawn.
class Typeface {
public:
    // When the face fails to open, the library is released here, because a constructor that throws
    // never runs its destructor.
    explicit Typeface(const std::filesystem::path& file) {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("Cannot start the font reader");
        if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("Cannot read the title font " + file.string());
        }
    }
    ~Typeface() {
        // The face is released before the library that created it.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // Copying is deleted so that each handle is freed exactly once.
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    FT_Face face() const { return face_; }

private:
    // Both handles stay null until the constructor succeeds.
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Hands glyph outlines in font units to cairo, scaled and flipped to the picture's y downwards.
struct OutlinePen {
    cairo_t* cr;
    // Points per font unit.
    double scale;
    // The pen origin: the letter's origin on the baseline. wordPath moves x on after each letter.
    double x, y;
    // The last end point in picture coordinates. FreeType's conic and cubic callbacks receive no
    // start point, so every callback records it here.
    double lastX = 0.0, lastY = 0.0;

    double px(const FT_Vector* v) const { return x + static_cast<double>(v->x) * scale; }
    // Font y grows upwards and cairo y grows downwards, hence the subtraction. A point 700 units
    // high at scale 0.08 lands 56 points above the baseline.
    double py(const FT_Vector* v) const { return y - static_cast<double>(v->y) * scale; }

    // Each callback returns 0 so that FT_Outline_Decompose carries on.
    static int moveTo(const FT_Vector* to, void* user) {
        auto* pen = static_cast<OutlinePen*>(user);
        pen->lastX = pen->px(to);
        pen->lastY = pen->py(to);
        cairo_move_to(pen->cr, pen->lastX, pen->lastY);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto* pen = static_cast<OutlinePen*>(user);
        pen->lastX = pen->px(to);
        pen->lastY = pen->py(to);
        cairo_line_to(pen->cr, pen->lastX, pen->lastY);
        return 0;
    }
    // Quadratic segments become the cubic with the same curve.
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* pen = static_cast<OutlinePen*>(user);
        double cx = pen->px(control), cy = pen->py(control);
        double tx = pen->px(to), ty = pen->py(to);
        // The cubic's control points lie two thirds of the way from each end towards the quadratic
        // control. Start (0,0), control (3,3) and end (6,0) give controls (2,2) and (4,2).
        cairo_curve_to(pen->cr, pen->lastX + 2.0 / 3.0 * (cx - pen->lastX),
                       pen->lastY + 2.0 / 3.0 * (cy - pen->lastY), tx + 2.0 / 3.0 * (cx - tx),
                       ty + 2.0 / 3.0 * (cy - ty), tx, ty);
        pen->lastX = tx;
        pen->lastY = ty;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* pen = static_cast<OutlinePen*>(user);
        pen->lastX = pen->px(to);
        pen->lastY = pen->py(to);
        cairo_curve_to(pen->cr, pen->px(c1), pen->py(c1), pen->px(c2), pen->py(c2), pen->lastX, pen->lastY);
        return 0;
    }
};

// Loads the glyph unscaled and unhinted, so metrics and outline come in font units and the pen
// does all the scaling. The cast through unsigned char keeps bytes above 127 from turning into
// negative codes. Index 0 means the font has no glyph for the letter. The metrics are returned by
// value because the next load overwrites face->glyph.
FT_Glyph_Metrics loadGlyph(FT_Face face, char letter) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(static_cast<unsigned char>(letter)));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        throw std::runtime_error(std::string("The title font has no glyph for '") + letter + "'");
    return face->glyph->metrics;
}

// Adds the word's outlines to the current path, centred on centreX with its capitals
// standing on baseline, `size` points tall.
void wordPath(cairo_t* cr, FT_Face face, std::string_view word, double centreX, double baseline, double size,
              double tracking) {
    // The height of 'Z' serves as the cap height, so a capital Z comes out exactly `size` points
    // tall. If Z measured 700 units, a size of 56 would give a scale of 0.08.
    double capHeight = static_cast<double>(loadGlyph(face, 'Z').height);
    double scale = size / capHeight;
    // Sums every advance plus tracking, then drops the tracking after the last letter. Two letters
    // of 500 units at scale 0.08 with tracking 4 give 40 + 4 + 40 = 84.
    double width = 0.0;
    for (char letter : word)
        width += static_cast<double>(loadGlyph(face, letter).horiAdvance) * scale + tracking;
    width -= tracking;

    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlinePen::moveTo;
    funcs.line_to = &OutlinePen::lineTo;
    funcs.conic_to = &OutlinePen::conicTo;
    funcs.cubic_to = &OutlinePen::cubicTo;
    // Starts half the width left of centreX, so the word spans centreX ± width/2.
    OutlinePen pen{cr, scale, centreX - width / 2.0, baseline};
    for (char letter : word) {
        // Each letter is loaded again because face->glyph holds only the most recent one, and the
        // outline below is read from it.
        FT_Glyph_Metrics metrics = loadGlyph(face, letter);
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &pen) != 0)
            throw std::runtime_error(std::string("Cannot read the outline of '") + letter + "'");
        // Closes the letter's last contour. Earlier contours end when move_to starts the next
        // sub-path.
        cairo_close_path(cr);
        // Advances by the same amount the width sum counted for this letter, so the layout matches
        // the centring.
        pen.x += static_cast<double>(metrics.horiAdvance) * scale + tracking;
    }
}

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void sky(cairo_t* cr, double height) {
    // The gradient spans 0..height in points. cairo_paint covers the whole surface. The pattern
    // can be destroyed right after cairo_set_source because cairo keeps its own reference.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, 0.0, 0.0, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, kSkyTop.r, kSkyTop.g, kSkyTop.b);
    cairo_pattern_add_color_stop_rgb(gradient, 0.55, kSkyMiddle.r, kSkyMiddle.g, kSkyMiddle.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, kSkyBottom.r, kSkyBottom.g, kSkyBottom.b);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
}

// One face of a tile from its four corners, shrunk towards its middle so a seam of grout
// shows between neighbours.
void tileFace(cairo_t* cr, const double (&corners)[4][2], Colour fill, Colour light) {
    // The corner average is the centre of both the diamond and the parallelogram.
    double cx = 0.0, cy = 0.0;
    for (const auto& c : corners) {
        cx += c[0] / 4.0;
        cy += c[1] / 4.0;
    }
    // Pulls each corner 7% of the way towards the centre. On a top diamond this shaves about 1.9
    // points off each side corner, leaving a gap of about 3.9 points between neighbours where the
    // grout shows.
    constexpr double inset = 0.93;
    for (int i = 0; i < 4; ++i) {
        double x = cx + (corners[i][0] - cx) * inset;
        double y = cy + (corners[i][1] - cy) * inset;
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // Shades vertically from corner 0's height (light) to corner 2's height (fill), for top and
    // side faces alike.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(cx, corners[0][1], cx, corners[2][1]);
    cairo_pattern_add_color_stop_rgb(gradient, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1.0, fill.r, fill.g, fill.b);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

// A small block of stone tiles floating over the abyss: its sides fade into the sky below.
void block(cairo_t* cr, double topX, double topY, double skyBelow) {
    // Tile (i, j): i steps right and down, j steps left and down. (0,0) is the top tile, whose
    // upper corner is (topX, topY). Tile (2,0) sits at topX + 55, topY + 48.
    auto centre = [&](int i, int j) {
        return std::pair{topX + (i - j) * kHalfTileWidth, topY + kHalfTileHeight + (i + j) * kHalfTileHeight};
    };
    // The colour the walls fade towards, blended from the sky's middle and bottom stops by
    // skyBelow.
    Colour below = mix(kSkyMiddle, kSkyBottom, skyBelow);

    // The grout behind the whole block.
    auto [leftX, leftY] = centre(0, kBlockTiles - 1);
    auto [bottomX, bottomY] = centre(kBlockTiles - 1, kBlockTiles - 1);
    auto [rightX, rightY] = centre(kBlockTiles - 1, 0);
    // The hexagon traced below is the whole block's silhouette down to the wall bottoms. It is
    // filled first, so the gaps left by the inset tiles show it.
    double depth = kSideRows * kSideDrop;
    cairo_move_to(cr, topX, topY);
    cairo_line_to(cr, rightX + kHalfTileWidth, rightY);
    cairo_line_to(cr, rightX + kHalfTileWidth, rightY + depth);
    cairo_line_to(cr, bottomX, bottomY + kHalfTileHeight + depth);
    cairo_line_to(cr, leftX - kHalfTileWidth, leftY + depth);
    cairo_line_to(cr, leftX - kHalfTileWidth, leftY);
    cairo_close_path(cr);
    // Runs from the top of the side corners down to the block's lowest point, so the grout melts
    // into `below` at the bottom.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0.0, leftY, 0.0, bottomY + kHalfTileHeight + depth);
    cairo_pattern_add_color_stop_rgb(fade, 0.0, kGrout.r, kGrout.g, kGrout.b);
    cairo_pattern_add_color_stop_rgb(fade, 1.0, below.r, below.g, below.b);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);

    // Draws the nine top diamonds over the grout.
    for (int i = 0; i < kBlockTiles; ++i) {
        for (int j = 0; j < kBlockTiles; ++j) {
            auto [x, y] = centre(i, j);
            const double top[4][2] = {{x, y - kHalfTileHeight},
                                      {x + kHalfTileWidth, y},
                                      {x, y + kHalfTileHeight},
                                      {x - kHalfTileWidth, y}};
            tileFace(cr, top, kStoneTop, kStoneLight);
        }
    }
    for (int row = 0; row < kSideRows; ++row) {
        // Lower rows sink into the haze of the abyss.
        double haze = (row + 0.5) / kSideRows * 0.85;
        // Each row sits one vertical tile edge (32 points) lower.
        double drop = row * kSideDrop;
        for (int k = 0; k < kBlockTiles; ++k) {
            // The left wall hangs under the tiles (k, 2) along the block's lower-left edge. Each
            // parallelogram runs from a diamond's left corner to its bottom corner and then 32
            // points down.
            auto [lx, ly] = centre(k, kBlockTiles - 1);
            const double left[4][2] = {{lx - kHalfTileWidth, ly + drop},
                                       {lx, ly + kHalfTileHeight + drop},
                                       {lx, ly + kHalfTileHeight + kSideDrop + drop},
                                       {lx - kHalfTileWidth, ly + kSideDrop + drop}};
            // The light stop uses 0.7 of the haze, so the top of each wall tile is less faded than
            // its bottom.
            tileFace(cr, left, mix(kStoneLeft, below, haze), mix(kStoneLeft, below, haze * 0.7));
            // The right wall hangs under the tiles (2, k).
            auto [rx, ry] = centre(kBlockTiles - 1, k);
            const double right[4][2] = {{rx, ry + kHalfTileHeight + drop},
                                        {rx + kHalfTileWidth, ry + drop},
                                        {rx + kHalfTileWidth, ry + kSideDrop + drop},
                                        {rx, ry + kHalfTileHeight + kSideDrop + drop}};
            tileFace(cr, right, mix(kStoneRight, below, haze), mix(kStoneRight, below, haze * 0.7));
        }
    }
}

// A dancer seen from above: a round body with a soft shadow on the stone.
void dancer(cairo_t* cr, double x, double y, Colour colour) {
    constexpr double radius = 7.0;
    // The shadow is an ellipse 1.2 radii wide, squashed by 16 / 27.5 ≈ 0.58 to the diamond's
    // proportions and set 2 points below the foot. cairo stores the path in device space, so the
    // squash survives cairo_restore.
    cairo_save(cr);
    cairo_translate(cr, x, y + 2.0);
    cairo_scale(cr, 1.0, kHalfTileHeight / kHalfTileWidth);
    cairo_arc(cr, 0.0, 0.0, radius * 1.2, 0.0, 2.0 * kPi);
    cairo_restore(cr);
    setColour(cr, kGrout, 0.35);
    cairo_fill(cr);

    // The body's centre sits one radius above (x, y), so its bottom touches the foot point. The
    // highlight starts from a small circle up and left of that centre.
    cairo_arc(cr, x, y - radius, radius, 0.0, 2.0 * kPi);
    cairo_pattern_t* shade = cairo_pattern_create_radial(x - radius * 0.35, y - radius * 1.35, radius * 0.1,
                                                         x, y - radius, radius);
    Colour light = mix(colour, rgb(0xFFFFFF), 0.45);
    cairo_pattern_add_color_stop_rgb(shade, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(shade, 1.0, colour.r, colour.g, colour.b);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

// cairo's write callback: it appends every chunk to the vector passed as the closure and always
// reports success.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<std::uint8_t> renderLaunchImage(const LaunchImage& image, const std::filesystem::path& fontFile) {
    // Rejects zero or negative sizes before the point-to-pixel ratios below divide by them.
    if (image.pointWidth <= 0 || image.pointHeight <= 0 || image.pixelWidth <= 0 || image.pixelHeight <= 0)
        throw std::runtime_error("Launch image " + std::string(image.file) + " has no size");
    // The typeface is opened before any surface exists, so a missing font throws before anything
    // is drawn.
    Typeface typeface(fontFile);
    // RGB24 has no alpha, so the PNG is opaque. sky() paints every pixel.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.pixelWidth, image.pixelHeight),
                       &cairo_surface_destroy);
    ContextPtr context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    // Laid out in points, so every shape shows the same picture at its own sharpness.
    cairo_scale(cr, static_cast<double>(image.pixelWidth) / image.pointWidth,
                static_cast<double>(image.pixelHeight) / image.pointHeight);
    double width = image.pointWidth;
    double height = image.pointHeight;

    sky(cr, height);
    // The block's top corner sits 56% of the way down. On a 480-point stage that is 268.8, and
    // skyBelow is (268.8 + 200) / 480 ≈ 0.977.
    double blockTop = height * 0.56;
    block(cr, width / 2.0, blockTop, (blockTop + 200.0) / height);
    // The pair on two neighbouring tiles, as a run begins.
    dancer(cr, width / 2.0, blockTop + 3.0 * kHalfTileHeight, kRedDancer);
    // These are the centres of tile (1,1), the middle one, and tile (2,1), its lower-right
    // neighbour.
    dancer(cr, width / 2.0 + kHalfTileWidth, blockTop + 4.0 * kHalfTileHeight, kBlueDancer);

    // The title's baseline sits 36% of the way down, 172.8 points on a 480-point stage.
    double baseline = height * 0.36;
    double size = 56.0;
    double tracking = 4.0;
    // wordPath only adds to the current path and each fill consumes it, so the shadow (1.5 points
    // right, 2.5 down, 28% opaque) is filled before the white title is built over it.
    wordPath(cr, typeface.face(), "ZOLVANE", width / 2.0 + 1.5, baseline + 2.5, size, tracking);
    setColour(cr, kTitleShadow, 0.28);
    cairo_fill(cr);
    wordPath(cr, typeface.face(), "ZOLVANE", width / 2.0, baseline, size, tracking);
    setColour(cr, rgb(0xFFFFFF));
    cairo_fill(cr);

    // Flushes pending drawing before the pixels are read. cairo drawing calls report no errors; a
    // failure sticks to the context's status, checked here.
    cairo_surface_flush(surface.get());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Cannot draw launch image " + std::string(image.file) + ": " +
                                 cairo_status_to_string(cairo_status(cr)));
    std::vector<std::uint8_t> png;
    // Encodes into memory, so a render touches no file.
    cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), &appendBytes, &png);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Cannot encode launch image " + std::string(image.file) + ": " +
                                 cairo_status_to_string(status));
    return png;
}

void writeLaunchImages(const std::filesystem::path& outDir, const std::filesystem::path& fontFile) {
    // The error_code overload turns a failure into a runtime_error with its message. An existing
    // folder is not an error.
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error)
        throw std::runtime_error("Cannot create launch image folder " + outDir.string() + ": " +
                                 error.message());
    // Pictures are rendered and written one at a time. A failure stops the loop, and files already
    // written stay.
    for (const LaunchImage& image : kLaunchImages) {
        std::vector<std::uint8_t> bytes = renderLaunchImage(image, fontFile);
        std::filesystem::path path = outDir / image.file;
        // trunc replaces an existing file. The stream state is checked after close, so a failed
        // write or close both throw.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("Cannot write launch image " + path.string());
    }
}

} // namespace assetgen
