/*
 * Fills polygons by storing contours as top-to-bottom edges and scanning them into per-pixel
 * coverage. moveTo, lineTo and close turn contour points into edges; each edge is flipped so y0 <
 * y1 and keeps a direction of +1 or -1 recording which way it originally ran. scan walks the pixel
 * rows the edges reach within the box. On each of the 16 sub-scanlines per row it finds the spans
 * where the winding sum is non-zero, and adds each span into two scratch rows: partial area per
 * pixel and cover deltas. A running sum turns those rows into one coverage value per pixel, which
 * goes to a sink. fill blends these values into a bitmap and coverage collects them. Edges stay
 * until reset.
 */
#include "platform/ScanlineRasterizer.h"

#include "platform/BitmapData.h"
#include "platform/PixelBlend.h"

#include <algorithm>
#include <cmath>

namespace platform {

void ScanlineRasterizer::reset() {
    mEdges.clear();
    mOpen = false;
}

void ScanlineRasterizer::moveTo(double x, double y) {
    close();
    mStartX = mLastX = x;
    mStartY = mLastY = y;
    mOpen = true;
}

void ScanlineRasterizer::lineTo(double x, double y) {
    // A lineTo with no open contour starts one at the last point: the origin at first, or the
    // previous contour's start after a close.
    if (!mOpen) moveTo(mLastX, mLastY);
    addEdge(mLastX, mLastY, x, y);
    mLastX = x;
    mLastY = y;
}

void ScanlineRasterizer::close() {
    // The closing edge is added only when the contour has not already returned to its start.
    // Setting the last point to the start lets a later lineTo continue from there.
    if (mOpen && (mLastX != mStartX || mLastY != mStartY)) addEdge(mLastX, mLastY, mStartX, mStartY);
    mLastX = mStartX;
    mLastY = mStartY;
    mOpen = false;
}

void ScanlineRasterizer::addEdge(double x0, double y0, double x1, double y1) {
    // Horizontal edges cross no scanline; non-finite ones would poison every span they touch.
    if (y0 == y1) return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // Edges are stored top to bottom, with +1 for one that ran towards larger y and -1 for one
    // that ran back up; summing these gives the winding number.
    if (y0 < y1)
        mEdges.push_back({x0, y0, x1, y1, 1});
    else
        mEdges.push_back({x1, y1, x0, y0, -1});
}

template <class RowSink> void ScanlineRasterizer::scan(PixelBox box, RowSink&& sink) {
    close();
    // With no edges or an empty box, the sink is never called.
    if (mEdges.empty() || box.right <= box.left || box.bottom <= box.top) return;

    double minY = mEdges.front().y0;
    double maxY = mEdges.front().y1;
    for (const Edge& e : mEdges) {
        minY = std::min(minY, e.y0);
        maxY = std::max(maxY, e.y1);
    }
    // Edges are finite but may lie far beyond any int on either side.
    int firstRow = std::max(box.top, static_cast<int>(std::clamp(std::floor(minY), -2e9, 2e9)));
    int lastRow = std::min(box.bottom, static_cast<int>(std::clamp(std::ceil(maxY), -2e9, 2e9)));
    if (firstRow >= lastRow) return;

    // Sorting by top y lets `next` admit edges in order as the rows advance, without rescanning
    // the whole list.
    std::sort(mEdges.begin(), mEdges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    int width = box.width();
    // These rows have width + 1 entries because a span ending exactly at the box's right edge
    // writes into index width.
    mArea.assign(static_cast<size_t>(width) + 1, 0.0f);
    mCover.assign(static_cast<size_t>(width) + 1, 0.0f);
    std::vector<const Edge*> active;
    size_t next = 0;
    const double weight = 1.0 / kSubScanlines;

    for (int row = firstRow; row < lastRow; ++row) {
        // Edges that may cross this row: enter by start, leave once they end above it.
        while (next < mEdges.size() && mEdges[next].y0 < row + 1)
            active.push_back(&mEdges[next++]);
        // An edge leaves the active list once it ends at or above the top of this row; it entered
        // when it started above the row's bottom.
        std::erase_if(active, [row](const Edge* e) { return e->y1 <= row; });
        if (active.empty()) continue;

        int spanLeft = width;
        int spanRight = 0;
        for (int s = 0; s < kSubScanlines; ++s) {
            // Samples are taken at the centre of each sub-scanline; for row 5 the first is at 5 +
            // 1/32.
            double sy = row + (s + 0.5) * weight;
            mCrossings.clear();
            for (const Edge* e : active) {
                // The half-open range [y0, y1) counts a vertex shared by two consecutive edges
                // only once.
                if (sy < e->y0 || sy >= e->y1) continue;
                double x = e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
                mCrossings.emplace_back(x - box.left, e->direction);
            }
            // The crossings are sorted by x so that the winding can be summed from left to right.
            std::sort(mCrossings.begin(), mCrossings.end());
            int winding = 0;
            double start = 0;
            for (const auto& [x, direction] : mCrossings) {
                int before = winding;
                winding += direction;
                // Non-zero rule: a span opens when the winding leaves zero and closes when it
                // returns to zero. Nested contours in the same direction therefore form one span,
                // and an opposite contour that brings the winding back to zero makes a hole.
                if (before == 0 && winding != 0) {
                    start = x;
                } else if (before != 0 && winding == 0) {
                    // Parts of a span outside the box are cut off. A span starting left of the box
                    // counts as starting at pixel 0.
                    double a = std::clamp(start, 0.0, static_cast<double>(width));
                    double b = std::clamp(x, 0.0, static_cast<double>(width));
                    if (b <= a) continue;
                    int ia = static_cast<int>(a);
                    int ib = static_cast<int>(b);
                    // Example: a = 2.25 and b = 5.5 with weight 1/16 add 0.75/16 to area[2], +1/16
                    // to cover[3], -1/16 to cover[5] and 0.5/16 to area[5]. The running sum then
                    // gives pixels 3 and 4 a full 1/16 and pixel 5 half of it.
                    if (ia == ib) {
                        mArea[ia] += static_cast<float>((b - a) * weight);
                    } else {
                        mArea[ia] += static_cast<float>((ia + 1 - a) * weight);
                        mCover[ia + 1] += static_cast<float>(weight);
                        mCover[ib] -= static_cast<float>(weight);
                        mArea[ib] += static_cast<float>((b - ib) * weight);
                    }
                    spanLeft = std::min(spanLeft, ia);
                    // spanRight is capped at width because ib equals width when the span reaches
                    // the box's right edge.
                    spanRight = std::max(spanRight, std::min(ib + 1, width));
                }
            }
        }
        // No sub-scanline of this row produced a span, so nothing goes to the sink.
        if (spanLeft >= spanRight) continue;

        float cover = 0;
        // The running sum of cover deltas, plus this pixel's partial area, gives its coverage.
        // Both scratch entries are zeroed once read, so the rows start clean for the next row
        // without being reassigned.
        for (int i = spanLeft; i < spanRight; ++i) {
            cover += mCover[i];
            float value = std::clamp(cover + mArea[i], 0.0f, 1.0f);
            sink(row, box.left + i, value);
            mArea[i] = 0;
            mCover[i] = 0;
        }
        // Index spanRight may hold a cover delta or an area added at the box's right edge that the
        // loop never read; it is cleared here.
        mArea[spanRight] = 0;
        mCover[spanRight] = 0;
    }
}

void ScanlineRasterizer::fill(BitmapData& target, uint32_t premultiplied, PixelBox clip) {
    int width = target.width();
    // The clip is cut to the bitmap, so every (x, y) the sink receives indexes a real pixel.
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, width);
    clip.bottom = std::min(clip.bottom, target.height());
    uint32_t* pixels = target.data();
    bool opaque = !target.transparent();
    scan(clip, [&](int y, int x, float value) {
        // Coverage is rounded to 0..255. A pixel that rounds to zero is left untouched.
        auto coverage = static_cast<uint32_t>(std::lround(value * 255.0f));
        if (coverage == 0) return;
        uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
        dst = pixel::over(pixel::scale(premultiplied, coverage), dst);
        // An opaque bitmap keeps full alpha whatever the blend produced.
        if (opaque) dst |= 0xFF000000u;
    });
}

std::vector<float> ScanlineRasterizer::coverage(PixelBox box) {
    // A box with negative size gives an empty vector. Pixels the shape never reaches stay 0.
    int width = std::max(box.width(), 0);
    std::vector<float> values(static_cast<size_t>(width) * std::max(box.height(), 0), 0.0f);
    scan(box, [&](int y, int x, float value) {
        values[static_cast<size_t>(y - box.top) * width + (x - box.left)] = value;
    });
    return values;
}

} // namespace platform
