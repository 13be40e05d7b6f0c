#pragma once

#include "platform/PixelBox.h"

#include <cstdint>
#include <vector>

namespace platform {

class BitmapData;

// Fills polygons with anti-aliased edges. Every contour added before a fill forms one area,
// covered by the non-zero winding rule, so overlapping contours of the same direction merge
// and a contour running the other way cuts a hole. Coverage is exact across each of 16
// sub-scanlines per pixel row: edges are smooth in both directions and a polygon on whole
// pixels covers them exactly.
class ScanlineRasterizer {
public:
    static constexpr int kSubScanlines = 16;

    void reset();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // Closes the open contour back to its start; a new moveTo or a fill does so too.
    void close();
    bool empty() const noexcept { return mEdges.empty(); }

    // Source-over blends `premultiplied` weighted by coverage into the target, inside `clip`
    // (which is cut to the bitmap). Contours stay for further fills until reset.
    void fill(BitmapData& target, uint32_t premultiplied, PixelBox clip);

    // Coverage of each pixel of the box in 0..1, row by row; for tests and measurements.
    std::vector<float> coverage(PixelBox box);

private:
    struct Edge {
        double x0, y0, x1, y1;
        int direction;
    };

    template <class RowSink> void scan(PixelBox box, RowSink&& sink);
    void addEdge(double x0, double y0, double x1, double y1);

    std::vector<Edge> mEdges;
    double mStartX = 0, mStartY = 0;
    double mLastX = 0, mLastY = 0;
    bool mOpen = false;
    // Scratch rows reused between fills.
    std::vector<float> mArea;
    std::vector<float> mCover;
    std::vector<std::pair<double, int>> mCrossings;
};

} // namespace platform
