/*
 * Draws the dancer pucks and the bird's frames. A puck is a disc laid into one isometric face with
 * IsoFace::plane, given thickness by stacking copies of it along the face's outward direction from
 * IsoFace::normal. halfSize sizes a picture to hold the puck, and dancers() centres one puck per
 * colour and face in each picture. birdFrame draws one pose in coordinates whose origin is at the
 * feet, and bird() turns each flying and idle frame into an 18 by 20 picture with the feet at (9,
 * 16).
 */
#include "tools/assetgen/FigureArt.h"

#include "tools/assetgen/Paint.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

using Face = IsoFace::Face;

constexpr double kRadius = 0.62;   // of the face's half tile
constexpr double kThickness = 3.2; // points the puck stands out of its face
constexpr double kMargin = 2.5;    // for the outline and the halo

// The half extents of the puck's picture: the disc, its thickness and the margin.
Pt halfSize(Face face) {
    // The plane at kRadius maps the unit circle onto the disc. The largest screen x, xx·cos +
    // xy·sin, is hypot(xx, xy), and likewise for y. For Top these come to about 12.06 by 7.01.
    cairo_matrix_t m = IsoFace::plane(face, 0, 0, kRadius);
    double ex = std::hypot(m.xx, m.xy), ey = std::hypot(m.yx, m.yy);
    Pt n = IsoFace::normal(face);
    // Half the thickness along the normal and the margin are then added. Top's normal (0, -1)
    // gives about 14.56 by 11.11, which dancers() rounds up to a 30 by 23 picture.
    return {ex + std::abs(n.x) * kThickness / 2 + kMargin, ey + std::abs(n.y) * kThickness / 2 + kMargin};
}

void disc(cairo_t* cr, Face face, double cx, double cy, double radius) {
    // save/restore undo only the transform, since cairo_restore leaves the current path alone, so
    // callers can gather several discs before one fill.
    cairo_save(cr);
    cairo_matrix_t m = IsoFace::plane(face, cx, cy, radius);
    cairo_transform(cr, &m);
    // The unit circle in the face plane becomes, on screen, the face's ellipse at the given
    // radius.
    Paint::circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

} // namespace

void FigureArt::dancer(cairo_t* cr, Face face, uint32_t color, double cx, double cy, double scale) {
    Pt n = IsoFace::normal(face);
    // Thickness and radius are scaled together, so scale resizes the whole puck.
    double t = kThickness * scale, r = kRadius * scale;
    // The centre of the picture is half way up the puck.
    Pt base{cx - n.x * t / 2, cy - n.y * t / 2};
    // base and top lie t/2 either side of (cx, cy) along the normal. For Top at scale 1, base is
    // at cy + 1.6 and top at cy - 1.6.
    Pt top{cx + n.x * t / 2, cy + n.y * t / 2};

    // A light halo, then a dark outline: the puck stands out on sandstone and on slate.
    for (int i = 0; i <= 6; ++i)
        disc(cr, face, base.x + (top.x - base.x) * i / 6, base.y + (top.y - base.y) * i / 6, r * 1.1);
    // The seven discs traced above, spaced t/6 apart from base to top, outline the puck's body; at
    // 1.1 r their fill is the halo.
    Paint::color(cr, 0xffffff, 0.55);
    cairo_fill(cr);
    for (int i = 0; i <= 6; ++i)
        disc(cr, face, base.x + (top.x - base.x) * i / 6, base.y + (top.y - base.y) * i / 6, r * 1.03);
    // The same stack at 1.03 r goes over the halo, leaving a white rim 0.07 r wide around a dark
    // rim 0.03 r wide.
    Paint::color(cr, 0x1a1020, 0.8);
    cairo_fill(cr);
    // The side of the puck.
    for (int i = 0; i <= 6; ++i)
        disc(cr, face, base.x + (top.x - base.x) * i / 6, base.y + (top.y - base.y) * i / 6, r);
    // The side is the stack at full r, in the colour shaded -0.35.
    Paint::color(cr, Paint::shade(color, -0.35));
    cairo_fill(cr);
    // Its face, lit from above, with a white ring.
    disc(cr, face, top.x, top.y, r);
    // The face disc gets a vertical gradient spanning 10·scale either side of the top's centre.
    Paint::verticalGradient(cr, top.y - 10 * scale, top.y + 10 * scale, Paint::shade(color, 0.25),
                            Paint::shade(color, -0.08));
    cairo_fill(cr);
    // The ring at 0.7 r is stroked, and then a dot of 0.3 r is filled in the middle.
    disc(cr, face, top.x, top.y, r * 0.7);
    cairo_save(cr);
    cairo_matrix_t m = IsoFace::plane(face, 0, 0, 1);
    // unit is the shorter basis vector length, about 15.9 for every face, so the width comes out
    // near 1.3·scale. The stroke runs after disc's restore, in the untransformed space.
    double unit = std::min(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    cairo_set_line_width(cr, 1.3 * scale * unit / 15.9);
    Paint::color(cr, 0xffffff, 0.9);
    cairo_stroke(cr);
    // Restoring drops this line width so it does not carry over to later drawing.
    cairo_restore(cr);
    disc(cr, face, top.x, top.y, r * 0.3);
    Paint::color(cr, 0xffffff, 0.95);
    cairo_fill(cr);
}

std::vector<Artwork> FigureArt::dancers() {
    std::vector<Artwork> list;
    // Red comes before blue, each over top, right and left, giving names such as red_top.
    for (auto [prefix, color] : {std::pair{"red", kRed}, std::pair{"blue", kBlue}}) {
        for (Face face : {IsoFace::Top, IsoFace::Right, IsoFace::Left}) {
            Pt half = halfSize(face);
            uint32_t c = color;
            // Both sides are rounded up to whole points. The lambda repeats the same ceil and
            // halves it, so the puck's centre is the picture's exact centre, for example (15,
            // 11.5) for the 30 by 23 top picture.
            list.push_back({std::string(prefix) + "_" + IsoFace::name(face), std::ceil(half.x * 2),
                            std::ceil(half.y * 2), [face, c, half](cairo_t* cr) {
                                dancer(cr, face, c, std::ceil(half.x * 2) / 2, std::ceil(half.y * 2) / 2);
                            }});
        }
    }
    return list;
}

void FigureArt::birdFrame(cairo_t* cr, double fx, double fy, bool flying, int frame) {
    const uint32_t body = 0xd8342c, belly = 0xf28a5a, wing = 0xa8231e, beak = 0xf4b53a;
    cairo_save(cr);
    // Every coordinate below is relative to the feet: y 0 is the perch line and negative y is up.
    cairo_translate(cr, fx, fy);
    // Idle: 0 rests, 1 dips its head, 2 fluffs up, 3 looks up. Flying: the wing beats.
    double headDx = 0, headDy = 0, bodyScale = 1, tailLift = 0;
    // Poses apply only when standing; frame 0, and any frame not listed, keeps the resting values.
    if (!flying) {
        if (frame == 1) {
            headDx = 1.2;
            headDy = 2.2;
            tailLift = 1.5;
        }
        if (frame == 2) {
            bodyScale = 1.08;
        }
        if (frame == 3) {
            headDy = -0.8;
            headDx = -0.4;
            tailLift = -0.8;
        }
    }
    // The body rides 0.5 higher in flight.
    double bodyY = flying ? -6.5 : -6.0;

    // Legs (tucked in flight).
    cairo_set_line_width(cr, 0.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Paint::color(cr, 0x4a2a1a);
    if (flying) {
        cairo_move_to(cr, -1, bodyY + 3.5);
        cairo_line_to(cr, -2.5, bodyY + 5);
    } else {
        cairo_move_to(cr, -1, bodyY + 3);
        cairo_line_to(cr, -1.2, 0);
        cairo_move_to(cr, 1.2, bodyY + 3);
        cairo_line_to(cr, 1.4, 0);
        cairo_move_to(cr, -2.6, 0);
        cairo_line_to(cr, 2.6, 0);
    }
    cairo_stroke(cr);

    // Tail.
    Paint::polygon(cr, {{-3.5, bodyY - 0.5},
                        {-8.6, bodyY - 3.2 - tailLift},
                        {-8.2, bodyY - 0.2 - tailLift},
                        {-3.5, bodyY + 2}});
    // The tail is drawn first so the body covers its base. tailLift raises its tip, by 1.5 on
    // frame 1.
    Paint::color(cr, wing);
    cairo_fill(cr);
    // Body and belly.
    Paint::ellipse(cr, 0, bodyY, 5.2 * bodyScale, 4.2 * bodyScale);
    Paint::verticalGradient(cr, bodyY - 4, bodyY + 4, Paint::shade(body, 0.1), Paint::shade(body, -0.1));
    cairo_fill(cr);
    Paint::ellipse(cr, 1.3, bodyY + 1.4, 3.2 * bodyScale, 2.4 * bodyScale);
    Paint::color(cr, belly);
    cairo_fill(cr);
    // Head, beak and eye.
    double hx = 3.6 + headDx, hy = bodyY - 4.2 + headDy;
    // The head's centre sits 3.6 right of and 4.2 above the body's centre before the pose offsets;
    // frame 1 moves it 1.2 right and 2.2 down.
    Paint::circle(cr, hx, hy, 3.1);
    Paint::color(cr, body);
    cairo_fill(cr);
    Paint::polygon(cr, {{hx + 2.6, hy - 0.9}, {hx + 5.4, hy + 0.3}, {hx + 2.6, hy + 1.2}});
    Paint::color(cr, beak);
    cairo_fill(cr);
    // The eye shrinks to 0.5 only on standing frame 2.
    Paint::circle(cr, hx + 1.1, hy - 0.6, frame == 2 && !flying ? 0.5 : 0.85);
    Paint::color(cr, 0x1a0e0a);
    cairo_fill(cr);
    // Wing.
    if (flying) {
        static const double kLift[kFlyFrames] = {-8.5, -2.5, 4.0, -2.5};
        // tip is the wingtip's offset from the body per flight frame, wrapped by frame %
        // kFlyFrames, so frame 5 uses -2.5. Frame 0's -8.5 puts the tip at y -15, which is y 1 of
        // the 20-high picture whose feet are at 16.
        double tip = kLift[frame % kFlyFrames];
        // When the wing points down (tip > 0), its tip moves 1 point right.
        Paint::polygon(cr, {{-2.5, bodyY - 1}, {2.8, bodyY - 1}, {-1.5 + (tip > 0 ? 1 : 0), bodyY + tip}});
    } else {
        // Standing, the folded wing is an ellipse on the body's back.
        Paint::ellipse(cr, -1.2, bodyY - 0.2, 3.4, 2.2);
    }
    Paint::color(cr, wing);
    cairo_fill(cr);
    // Undoes the translation and the line width and cap set above.
    cairo_restore(cr);
}

std::vector<Artwork> FigureArt::bird() {
    std::vector<Artwork> list;
    // Flying frames come first, then idle frames, each numbered from 0. The 18-wide picture puts
    // the feet at x 9, its horizontal middle.
    for (int i = 0; i < kFlyFrames; ++i)
        list.push_back({"bird_red_fly_" + std::to_string(i), 18, 20,
                        [i](cairo_t* cr) { birdFrame(cr, 9, 16, true, i); }});
    for (int i = 0; i < kIdleFrames; ++i)
        list.push_back({"bird_red_idle_" + std::to_string(i), 18, 20,
                        [i](cairo_t* cr) { birdFrame(cr, 9, 16, false, i); }});
    return list;
}

} // namespace assetgen
