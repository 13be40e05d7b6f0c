/*
 * Draws the interface buttons. Each button is a hexagon split into three shaded faces of a cube
 * meeting at its centre, then outlined, with a white pictogram and its shadow on top. The
 * pictogram functions draw in a -1..1 square with y pointing down. pictogram() moves and scales
 * that square to the button's centre and size, renders it once into a group and uses the group
 * twice as a mask, first offset as a shadow and then in white. buttons() gives each name a colour,
 * a pictogram and a size factor, and wraps block in the Artwork's drawing callback.
 */
#include "tools/assetgen/ButtonArt.h"

#include "tools/assetgen/Paint.h"

#include <cmath>

namespace assetgen {

namespace {

// An arrow pointing left: its tip is at x -0.85 and its shaft, 0.56 high, runs from x -0.1 to 0.8.
void arrowBack(cairo_t* cr) {
    Paint::polygon(
        cr, {{-0.85, 0}, {-0.1, -0.7}, {-0.1, -0.28}, {0.8, -0.28}, {0.8, 0.28}, {-0.1, 0.28}, {-0.1, 0.7}});
    cairo_fill(cr);
}

void moreGames(cairo_t* cr) {
    // A 2 x 2 grid: squares 0.67 wide starting at -0.75 and 0.08 on each axis leave a 0.16 gap
    // between them, and all four are filled together.
    for (double x : {-0.75, 0.08})
        for (double y : {-0.75, 0.08})
            Paint::roundedRect(cr, x, y, 0.67, 0.67, 0.16);
    cairo_fill(cr);
}

// The speaker body shared by both sound pictograms; it keeps to the left half so that the waves or
// the cross fit on the right.
void speaker(cairo_t* cr) {
    Paint::polygon(cr,
                   {{-0.85, -0.28}, {-0.5, -0.28}, {-0.05, -0.7}, {-0.05, 0.7}, {-0.5, 0.28}, {-0.85, 0.28}});
    cairo_fill(cr);
}

void soundOn(cairo_t* cr) {
    speaker(cr);
    cairo_set_line_width(cr, 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Two waves of radius 0.4 and 0.72, each spanning 45 degrees either side of the horizontal.
    for (double r : {0.4, 0.72}) {
        // new_sub_path keeps cairo_arc from joining each wave to a leftover current point with a
        // straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.02, 0, r, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
    }
}

void soundOff(cairo_t* cr) {
    speaker(cr);
    cairo_set_line_width(cr, 0.15);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.25, -0.3);
    cairo_line_to(cr, 0.85, 0.3);
    cairo_move_to(cr, 0.85, -0.3);
    cairo_line_to(cr, 0.25, 0.3);
    cairo_stroke(cr);
}

// A head and a half-disc body scaled by s. With y down, the arc from pi to 2 pi runs over the top,
// and close_path gives the body its flat base at y + 0.55 s.
void person(cairo_t* cr, double x, double y, double s) {
    Paint::circle(cr, x, y - 0.42 * s, 0.3 * s);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y + 0.55 * s, 0.55 * s, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void authors(cairo_t* cr) {
    // The whole figure pair is drawn into a group, so that the CLEAR strokes erase only the figure
    // behind and not what lies beneath the pictogram.
    cairo_push_group(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    person(cr, 0.32, -0.12, 0.9);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The front figure cuts a gap into the one behind.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, 0.16);
    Paint::circle(cr, -0.28, -0.22, 0.32);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, -0.28, 0.5, 0.62, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    person(cr, -0.28, 0.2, 1.05);
    // The finished group becomes the source and is painted over whatever the caller was drawing
    // into.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void podium(cairo_t* cr) {
    // Three steps of heights 0.7, 1.1 and 0.45, all with their base at y 0.75, with the tallest in
    // the middle under the star.
    cairo_rectangle(cr, -0.85, 0.05, 0.55, 0.7);
    cairo_rectangle(cr, -0.27, -0.35, 0.55, 1.1);
    cairo_rectangle(cr, 0.31, 0.3, 0.55, 0.45);
    cairo_fill(cr);
    Paint::star(cr, 0, -0.68, 0.26, 0.11);
    cairo_fill(cr);
}

void share(cairo_t* cr) {
    // The lines are stroked first so that the filled circles cover their ends.
    cairo_set_line_width(cr, 0.13);
    cairo_move_to(cr, 0.5, -0.55);
    cairo_line_to(cr, -0.5, 0);
    cairo_line_to(cr, 0.5, 0.55);
    cairo_stroke(cr);
    Paint::circle(cr, 0.5, -0.55, 0.24);
    Paint::circle(cr, -0.5, 0, 0.24);
    Paint::circle(cr, 0.5, 0.55, 0.24);
    cairo_fill(cr);
}

void message(cairo_t* cr) {
    // The bubble and its tail are filled as one shape.
    Paint::roundedRect(cr, -0.85, -0.65, 1.7, 1.1, 0.3);
    Paint::polygon(cr, {{-0.45, 0.3}, {-0.1, 0.3}, {-0.55, 0.8}});
    cairo_fill(cr);
    cairo_save(cr);
    // Inside pictogram()'s group, CLEAR punches transparent holes in the mask rather than in the
    // button; save and restore bring the operator back to OVER.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (double x : {-0.42, 0.0, 0.42})
        Paint::circle(cr, x, -0.1, 0.12);
    cairo_fill(cr);
    cairo_restore(cr);
}

void medal(cairo_t* cr) {
    // Two ribbons crossing above the disc, then a star punched out of the disc in the same way as
    // the message dots.
    Paint::polygon(cr, {{-0.5, -0.9}, {-0.15, -0.9}, {0.1, -0.2}, {-0.2, -0.2}});
    Paint::polygon(cr, {{0.5, -0.9}, {0.15, -0.9}, {-0.1, -0.2}, {0.2, -0.2}});
    cairo_fill(cr);
    Paint::circle(cr, 0, 0.3, 0.55);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    Paint::star(cr, 0, 0.32, 0.33, 0.14);
    cairo_fill(cr);
    cairo_restore(cr);
}

void rateStar(cairo_t* cr) {
    Paint::star(cr, 0, 0.06, 0.95, 0.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.1);
    // The rounded 0.1 stroke over the fill softens the star's points and makes it 0.05 larger on
    // every side.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

} // namespace

void ButtonArt::closePictogram(cairo_t* cr) {
    cairo_set_line_width(cr, 0.26);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, -0.55, -0.55);
    cairo_line_to(cr, 0.55, 0.55);
    cairo_move_to(cr, 0.55, -0.55);
    cairo_line_to(cr, -0.55, 0.55);
    cairo_stroke(cr);
}

void ButtonArt::checkPictogram(cairo_t* cr) {
    cairo_set_line_width(cr, 0.26);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, -0.62, 0.02);
    cairo_line_to(cr, -0.18, 0.46);
    cairo_line_to(cr, 0.65, -0.45);
    cairo_stroke(cr);
}

// cairo_push_group saves the graphics state and cairo_pop_group restores it, so the translate and
// scale used to draw the shape do not last beyond the group.
void ButtonArt::pictogram(cairo_t* cr, const Pictogram& draw, double x, double y, double size) {
    cairo_push_group(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size, size);
    cairo_set_source_rgb(cr, 1, 1, 1);
    draw(cr);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_save(cr);
    // A mask is placed through the current transform, so this translate shifts the shadow down by
    // 7% of the size; the white copy is drawn after the restore, in place.
    cairo_translate(cr, 0, size * 0.07);
    cairo_set_source_rgba(cr, 0.1, 0.06, 0.04, 0.35);
    cairo_mask(cr, shape);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask(cr, shape);
    // cairo_pop_group hands back a pattern reference that belongs to the caller.
    cairo_pattern_destroy(shape);
}

void ButtonArt::block(cairo_t* cr, double width, double height, uint32_t color, const Pictogram& draw) {
    // q = h / 4 sets the height of the hexagon's slanted edges. The 0.75 inset keeps the 1.5-wide
    // outline inside the picture. Example: 55 x 64 gives corners (27.5, 0.75) and (54.25, 16).
    double w = width, h = height, q = h / 4, inset = 0.75;
    double cx = w / 2, cy = h / 2;
    std::vector<Pt> hex{{cx, inset},     {w - inset, q}, {w - inset, h - q},
                        {cx, h - inset}, {inset, h - q}, {inset, q}};
    // The three faces of the cube, lit from above.
    Paint::polygon(cr, {hex[0], hex[1], {cx, cy}, hex[5]});
    // The top face takes shade 0.16, the left face the plain colour and the right face shade
    // -0.14.
    Paint::color(cr, Paint::shade(color, 0.16));
    cairo_fill(cr);
    Paint::polygon(cr, {hex[5], {cx, cy}, hex[3], hex[4]});
    Paint::color(cr, color);
    cairo_fill(cr);
    Paint::polygon(cr, {{cx, cy}, hex[1], hex[2], hex[3]});
    Paint::color(cr, Paint::shade(color, -0.14));
    cairo_fill(cr);
    Paint::polygon(cr, hex);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.5);
    Paint::color(cr, Paint::shade(color, -0.45), 0.7);
    cairo_stroke(cr);
    // The pictogram's half-size is 30% of the shorter side: 16.5 points on a 55 x 64 button.
    pictogram(cr, draw, cx, cy, std::min(w, h) * 0.3);
}

std::vector<Artwork> ButtonArt::buttons() {
    struct Entry {
        const char* name;
        uint32_t color;
        Pictogram pictogram;
        double scale;
    };
    const std::vector<Entry> entries{
        {"btn_back", 0x5f7086, arrowBack, 0.8},    {"btn_quelm", 0xe8893a, moreGames, 1},
        {"btn_sound_on", 0x2e9e94, soundOn, 1},    {"btn_sound_off", 0x6f7f86, soundOff, 1},
        {"btn_authors", 0x8a63c9, authors, 1},     {"btn_authors_small", 0x8a63c9, authors, 0.8},
        {"btn_leaderboards", 0xd9a02c, podium, 1}, {"btn_achievements", 0xc8553d, medal, 1},
        {"btn_rate", 0xe0557a, rateStar, 1},       {"btn_fb", 0x4170c8, share, 1},
        {"btn_twitter", 0x36a2dc, message, 1},
    };
    std::vector<Artwork> list;
    for (const Entry& e : entries) {
        // The height is rounded to whole points but the width is not: factor 0.8 gives 44 x 51
        // (51.2 rounded), and factor 1 gives 55 x 64.
        double w = kWidth * e.scale, h = std::round(kHeight * e.scale);
        uint32_t color = e.color;
        Pictogram p = e.pictogram;
        // The lambda copies the size, colour and pictogram, so it does not depend on entries,
        // which is gone once buttons() returns.
        list.push_back({e.name, w, h, [w, h, color, p](cairo_t* cr) { block(cr, w, h, color, p); }});
    }
    return list;
}

} // namespace assetgen
