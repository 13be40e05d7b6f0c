#pragma once

#include "platform/Matrix.h"
#include "platform/PixelBox.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace platform {

class BitmapData;
class ScanlineRasterizer;

// The vector drawing of a shape: a list of filled areas and stroked lines, drawn in the order
// they were made. A fill collects every contour drawn between beginFill and endFill into one
// area (contours of the same direction merge, non-zero winding); the lines drawn meanwhile are
// laid over that fill once it ends. Lines are centred on their path with round ends and joins,
// and their thickness scales with the shape. A fill or line still open when the shape is drawn
// shows as if it had been ended.
class Graphics {
public:
    static constexpr double kNoLine = std::numeric_limits<double>::quiet_NaN();

    // Colours are 0xRRGGBB; alpha is 0..1 (NaN counts as 0).
    void beginFill(uint32_t color, double alpha = 1.0);
    void endFill();
    // Thickness in local units, held to 0..255; 0 is a hairline one pixel wide at any scale,
    // and NaN (the default) turns lines off.
    void lineStyle(double thickness = kNoLine, uint32_t color = 0, double alpha = 1.0);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void drawRect(double x, double y, double width, double height);
    // A radius that is not positive draws nothing.
    void drawCircle(double x, double y, double radius);

    // Forgets everything drawn, the fill and the line style.
    void clear();

    // The local bounds of all that was drawn, lines included; empty when nothing was.
    Rectangle bounds() const;
    // Blends everything over the target through the matrix, its alpha scaled by `alpha`.
    void draw(BitmapData& target, const Matrix& matrix, double alpha, PixelBox clip) const;

private:
    struct Path {
        std::vector<Point> points;
        bool closed = false;
        // A circle keeps its centre and radius so that it can be flattened at the drawn size.
        bool circle = false;
        Point centre;
        double radius = 0;
    };
    struct Item {
        bool stroke = false;
        uint32_t color = 0;
        double alpha = 1;
        double thickness = 0;
        std::vector<Path> paths;
    };

    void flushFillContour();
    void flushLine();
    void flushFill();
    void addShape(const Path& path);
    Item lineItem() const;
    static void drawItem(const Item& item, ScanlineRasterizer& rasterizer, BitmapData& target,
                         const Matrix& matrix, double alpha, PixelBox clip);

    std::vector<Item> mItems;

    bool mFilling = false;
    uint32_t mFillColor = 0;
    double mFillAlpha = 1;
    std::vector<Path> mFillPaths;
    // Lines drawn while the fill is open, laid over it when it ends.
    std::vector<Item> mPendingLines;

    bool mStroking = false;
    uint32_t mLineColor = 0;
    double mLineAlpha = 1;
    double mLineThickness = 0;

    Point mPen;
    std::vector<Point> mFillContour;
    std::vector<Point> mLine;
};

} // namespace platform
