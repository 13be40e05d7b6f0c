/*
 * Records drawing calls as a list of fill and stroke items, then rasterises them through a
 * ScanlineRasterizer onto a BitmapData. lineTo extends an open fill contour and an open line.
 * moveTo, drawRect, drawCircle and the style calls flush those first, so a contour ends wherever
 * the pen jumps. Lines made while a fill is open wait in mPendingLines, and flushFill appends them
 * after the fill item so they land on top of it. bounds and draw work on a flushed copy, which
 * leaves the recorded state untouched.
 */
#include "platform/Graphics.h"

#include "platform/BitmapData.h"
#include "platform/ScanlineRasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// How far a flattened circle may stray from the true one, in target pixels.
constexpr double kArcTolerance = 0.1;

// Clamps to 0..1. NaN fails the `> 0` test, so it becomes 0, as does any negative value.
double unitInterval(double value) {
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

// Shoelace sum. For the square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1 and 0, giving area 1.
// Fewer than three points give 0.
double signedArea(const std::vector<Point>& points) {
    double sum = 0;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2;
}

// A circle as a polygon fine enough for its size on the target, in the direction of positive area.
std::vector<Point> flattenCircle(Point centre, double radius, double scale) {
    // The segment count is set so that each chord's sagitta r(1 - cos(half)) equals the tolerance.
    // At 10 target pixels, acos(0.99) ≈ 0.1415, pi / 0.1415 ≈ 22.2, so 23 segments. Circles of 0.1
    // pixels or less keep 8 segments, and the count is held to 8..1024.
    double onTarget = radius * scale;
    int segments = 8;
    if (onTarget > kArcTolerance) {
        double half = std::acos(1 - kArcTolerance / onTarget);
        segments = static_cast<int>(std::clamp(std::ceil(std::numbers::pi / half), 8.0, 1024.0));
    }
    // Vertices a little outside the circle give the polygon the circle's own area, so that
    // coverage is not short all the way round.
    double step = 2 * std::numbers::pi / segments;
    // A polygon's area is (n/2) r² sin(step) and the circle's is (n/2) r² step, so this factor
    // equates them. For 8 segments it is sqrt(0.785 / 0.707) ≈ 1.054.
    radius *= std::sqrt(step / std::sin(step));
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        // Angles increase from 0, which gives the points a positive signedArea.
        double angle = 2 * std::numbers::pi * i / segments;
        points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return points;
}

// A path of fewer than two points adds nothing. Points pass through the matrix here, so callers
// hand over local coordinates.
void addContour(ScanlineRasterizer& rasterizer, const std::vector<Point>& points, const Matrix& matrix) {
    if (points.size() < 2) return;
    Point first = matrix.transformPoint(points.front());
    rasterizer.moveTo(first.x, first.y);
    for (size_t i = 1; i < points.size(); ++i) {
        Point p = matrix.transformPoint(points[i]);
        rasterizer.lineTo(p.x, p.y);
    }
    rasterizer.close();
}

// Adds a piece of a union: every piece runs the same way, so that overlaps merge.
void addPiece(ScanlineRasterizer& rasterizer, std::vector<Point> points, const Matrix& matrix) {
    // Under non-zero winding, a piece running the other way would cancel coverage where it
    // overlaps another piece instead of adding to it.
    if (signedArea(points) < 0) std::reverse(points.begin(), points.end());
    addContour(rasterizer, points, matrix);
}

// An empty path yields a default Rectangle.
Rectangle pathBounds(const std::vector<Point>& points) {
    if (points.empty()) return {};
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Unlike Rectangle::unionWith, keeps the extent of lines without area.
Rectangle merge(const Rectangle& a, bool aUsed, const Rectangle& b) {
    if (!aUsed) return b;
    double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    double right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    return {left, top, right - left, bottom - top};
}

} // namespace

// flushFill first closes any previous fill, so its item and pending lines come before anything
// drawn with the new fill. The top byte of the colour is dropped.
void Graphics::beginFill(uint32_t color, double alpha) {
    flushFill();
    mFilling = true;
    mFillColor = color & 0xFFFFFF;
    mFillAlpha = unitInterval(alpha);
}

void Graphics::endFill() {
    flushFill();
    mFilling = false;
}

// The current line is flushed under the old style. A NaN thickness turns stroking off, while a
// thickness of 0 keeps stroking on as a hairline.
void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
    flushLine();
    mStroking = !std::isnan(thickness);
    mLineThickness = std::clamp(std::isnan(thickness) ? 0.0 : thickness, 0.0, 255.0);
    mLineColor = color & 0xFFFFFF;
    mLineAlpha = unitInterval(alpha);
}

// A contour is kept only with at least 3 points, a line with at least 2. The rest are dropped
// here.
void Graphics::moveTo(double x, double y) {
    flushFillContour();
    flushLine();
    mPen = {x, y};
}

// The first point after a move seeds the contour or line with the pen position, so the pen's start
// point is part of it.
void Graphics::lineTo(double x, double y) {
    if (mFilling) {
        if (mFillContour.empty()) mFillContour.push_back(mPen);
        mFillContour.push_back({x, y});
    }
    if (mStroking) {
        if (mLine.empty()) mLine.push_back(mPen);
        mLine.push_back({x, y});
    }
    mPen = {x, y};
}

// Non-finite arguments draw nothing, but open contours are still ended.
void Graphics::drawRect(double x, double y, double width, double height) {
    flushFillContour();
    flushLine();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return;
    Path path;
    path.points = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    // A single negative size mirrors the rectangle and flips its winding, so reversing restores
    // it. Two negative sizes amount to a half turn, which keeps the winding unchanged.
    if (width * height < 0) std::reverse(path.points.begin(), path.points.end());
    path.closed = true;
    addShape(path);
    mPen = {x, y};
}

// `!(radius > 0)` also rejects NaN. The pen ends at the circle's rightmost point.
void Graphics::drawCircle(double x, double y, double radius) {
    flushFillContour();
    flushLine();
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(y)) return;
    Path path;
    path.circle = true;
    path.closed = true;
    path.centre = {x, y};
    path.radius = radius;
    addShape(path);
    mPen = {x + radius, y};
}

void Graphics::clear() {
    mItems.clear();
    mFillPaths.clear();
    mPendingLines.clear();
    mFillContour.clear();
    mLine.clear();
    mFilling = false;
    mStroking = false;
    mPen = {};
}

// The fill part joins the open fill. The stroke becomes its own item, held back while a fill is
// open so it is drawn over that fill.
void Graphics::addShape(const Path& path) {
    if (mFilling) mFillPaths.push_back(path);
    if (mStroking) {
        Item item = lineItem();
        item.paths.push_back(path);
        (mFilling ? mPendingLines : mItems).push_back(std::move(item));
    }
}

Graphics::Item Graphics::lineItem() const {
    Item item;
    item.stroke = true;
    item.color = mLineColor;
    item.alpha = mLineAlpha;
    item.thickness = mLineThickness;
    return item;
}

// The vector is cleared even after it has been moved from, which leaves it empty for the next
// contour.
void Graphics::flushFillContour() {
    if (mFilling && mFillContour.size() >= 3) {
        Path path;
        path.points = std::move(mFillContour);
        path.closed = true;
        mFillPaths.push_back(std::move(path));
    }
    mFillContour.clear();
}

void Graphics::flushLine() {
    if (mStroking && mLine.size() >= 2) {
        Item item = lineItem();
        Path path;
        // A line that returns to its start counts as closed.
        path.closed = mLine.front() == mLine.back();
        path.points = std::move(mLine);
        item.paths.push_back(std::move(path));
        (mFilling ? mPendingLines : mItems).push_back(std::move(item));
    }
    mLine.clear();
}

// Order matters here: the fill item is appended first and the held lines after it, so the lines
// draw on top. mFilling is left as it was.
void Graphics::flushFill() {
    flushFillContour();
    flushLine();
    if (mFilling && !mFillPaths.empty()) {
        Item fill;
        fill.color = mFillColor;
        fill.alpha = mFillAlpha;
        fill.paths = std::move(mFillPaths);
        mItems.push_back(std::move(fill));
    }
    mFillPaths.clear();
    for (Item& line : mPendingLines)
        mItems.push_back(std::move(line));
    mPendingLines.clear();
}

// Circles use centre ± radius, and strokes grow by half their thickness, so hairlines add nothing.
// When nothing was drawn, the default Rectangle is returned.
Rectangle Graphics::bounds() const {
    // What is still open counts as if it had been ended.
    Graphics ended = *this;
    ended.flushFill();
    Rectangle result;
    bool used = false;
    for (const Item& item : ended.mItems) {
        double margin = item.stroke ? item.thickness / 2 : 0;
        for (const Path& path : item.paths) {
            Rectangle box = path.circle ? Rectangle(path.centre.x - path.radius, path.centre.y - path.radius,
                                                    2 * path.radius, 2 * path.radius)
                                        : pathBounds(path.points);
            box.inflate(margin, margin);
            result = merge(result, used, box);
            used = true;
        }
    }
    return result;
}

void Graphics::draw(BitmapData& target, const Matrix& matrix, double alpha, PixelBox clip) const {
    const Graphics* source = this;
    Graphics ended;
    // The state is copied only when something is still open. Otherwise the recorded items are
    // drawn directly.
    if (mFilling || !mLine.empty() || !mFillContour.empty()) {
        ended = *this;
        ended.flushFill();
        source = &ended;
    }
    ScanlineRasterizer rasterizer;
    for (const Item& item : source->mItems)
        drawItem(item, rasterizer, target, matrix, alpha, clip);
}

void Graphics::drawItem(const Item& item, ScanlineRasterizer& rasterizer, BitmapData& target,
                        const Matrix& matrix, double alpha, PixelBox clip) {
    // The item's alpha is multiplied by the draw alpha and rounded to 0..255. For example, 0.5 ×
    // 0.5 → 63.75 → 64. An opacity of 0 skips the item.
    auto opacity = static_cast<uint32_t>(std::lround(unitInterval(item.alpha * alpha) * 255));
    if (opacity == 0) return;
    uint32_t color = BitmapData::premultiply(opacity << 24 | item.color);
    // This is the longer of the matrix's two column lengths, so circles are flattened finely
    // enough for the strongest stretch. For a=2, d=3 it is 3.
    double scale = std::max(std::hypot(matrix.a, matrix.b), std::hypot(matrix.c, matrix.d));
    rasterizer.reset();

    if (!item.stroke) {
        for (const Path& path : item.paths)
            addContour(rasterizer, path.circle ? flattenCircle(path.centre, path.radius, scale) : path.points,
                       matrix);
        rasterizer.fill(target, color, clip);
        return;
    }

    double thickness = item.thickness;
    if (thickness == 0) {
        // A hairline stays one pixel wide whatever the scale.
        double det = std::abs(matrix.a * matrix.d - matrix.b * matrix.c);
        if (!(det > 0)) return;
        // These local units span about one pixel. A uniform scale of 2 gives det 4 and a thickness
        // of 0.5. A zero or NaN determinant draws nothing.
        thickness = 1 / std::sqrt(det);
    }
    double half = thickness / 2;
    for (const Path& path : item.paths) {
        if (path.circle) {
            addPiece(rasterizer, flattenCircle(path.centre, path.radius + half, scale), matrix);
            if (path.radius > half) {
                // The inner circle runs against the outer one, so its winding cancels the inside
                // of the outer circle and leaves a ring. When the radius is no more than half the
                // thickness, the whole disc is filled.
                std::vector<Point> inner = flattenCircle(path.centre, path.radius - half, scale);
                std::reverse(inner.begin(), inner.end());
                addContour(rasterizer, inner, matrix);
            }
            continue;
        }
        std::vector<Point> points;
        for (const Point& p : path.points)
            if (points.empty() || !(points.back() == p)) points.push_back(p);
        if (path.closed && points.size() > 1 && points.front() == points.back()) points.pop_back();
        size_t count = points.size();
        // Only closed paths with more than 2 points get the closing segment, so a closed two-point
        // path does not draw its one segment twice.
        size_t segments = path.closed && count > 2 ? count : count - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % count];
            double length = std::hypot(q.x - p.x, q.y - p.y);
            // This is the segment's unit normal scaled to half the thickness. For (0,0)→(10,0)
            // with half 2 it is (0,2), and the quad spans y = 2 to -2.
            double nx = -(q.y - p.y) / length * half;
            double ny = (q.x - p.x) / length * half;
            addPiece(rasterizer,
                     {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}},
                     matrix);
        }
        // Round joins and ends.
        for (const Point& p : points)
            addPiece(rasterizer, flattenCircle(p, half, scale), matrix);
    }
    // All pieces are filled in one pass, so overlapping pieces blend only once.
    rasterizer.fill(target, color, clip);
}

} // namespace platform
