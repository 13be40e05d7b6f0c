/*
 * Packs rectangles into a power-of-two atlas with a skyline method. pack lists candidate atlas
 * sizes from the smallest area up and asks packInto to fill each one until one works. packInto
 * takes the pieces tallest first and keeps a skyline, a left-to-right list of segments marking the
 * lowest free row over each stretch of the width. For each piece it scans the skyline for the
 * lowest resting place, records it and raises the skyline over the piece's span. places[i] always
 * belongs to sizes[i], whatever order the pieces were placed in.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

// One stretch of the skyline: over [x, x + width) every row above y is taken, so a piece resting
// here starts at row y.
struct Segment {
    int x;
    int y;
    int width;
};

} // namespace

std::optional<std::vector<AtlasPacker::Place>> AtlasPacker::packInto(const std::vector<Size>& sizes,
                                                                     int width, int height) {
    // Tall pieces first: the skyline stays flat and little space is lost under ledges.
    std::vector<size_t> order(sizes.size());
    // Indices 0..n-1 are sorted by height, then width, both descending; stable_sort keeps equal
    // sizes in input order, which is what makes the output repeatable.
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].height != sizes[b].height) return sizes[a].height > sizes[b].height;
        return sizes[a].width > sizes[b].width;
    });

    std::vector<Place> places(sizes.size());
    // The skyline starts as one empty segment over the whole width, and it stays sorted by x,
    // gap-free and covering [0, width).
    std::vector<Segment> skyline{{0, 0, width}};
    for (size_t index : order) {
        const Size& size = sizes[index];
        // height + 1 is beyond every real resting row, and bestSegment == skyline.size() means no
        // spot has been found yet.
        int bestY = height + 1, bestX = 0;
        size_t bestSegment = skyline.size();
        for (size_t i = 0; i < skyline.size(); ++i) {
            int x = skyline[i].x;
            // Segments are sorted by x, so once one start is too far right, every later start is
            // as well.
            if (x + size.width > width) break;
            // The piece rests on the highest segment under its span.
            int y = 0, covered = 0;
            // Widens the span segment by segment until it covers the piece. Example: width 10 at x
            // 0 over {0,0,4} and {4,5,20} gives y 5 and covered 24, so the piece rests at row 5.
            for (size_t j = i; j < skyline.size() && covered < size.width; ++j) {
                y = std::max(y, skyline[j].y);
                covered = skyline[j].x + skyline[j].width - x;
            }
            // The strict comparison keeps the leftmost of several equally low spots.
            if (y + size.height <= height && y < bestY) {
                bestY = y;
                bestX = x;
                bestSegment = i;
            }
        }
        // One piece that fits nowhere fails this atlas size as a whole, and pack moves on to the
        // next candidate.
        if (bestSegment == skyline.size()) return std::nullopt;
        places[index] = {bestX, bestY};

        // Raise the skyline under the piece: cut the segments it covers, insert its top.
        Segment top{bestX, bestY + size.height, size.width};
        std::vector<Segment> next;
        for (const Segment& s : skyline) {
            int end = s.x + s.width;
            if (end <= top.x || s.x >= top.x + top.width) {
                next.push_back(s);
                continue;
            }
            // A segment that the new top overlaps keeps only the parts sticking out to its left
            // and right.
            if (s.x < top.x) next.push_back({s.x, s.y, top.x - s.x});
            if (end > top.x + top.width) next.push_back({top.x + top.width, s.y, end - top.x - top.width});
        }
        next.push_back(top);
        // Sorting by x and then merging neighbours of equal height restores the skyline's order
        // and keeps it short.
        std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
        skyline.clear();
        for (const Segment& s : next) {
            if (!skyline.empty() && skyline.back().y == s.y)
                skyline.back().width += s.width;
            else
                skyline.push_back(s);
        }
    }
    return places;
}

AtlasPacker::Layout AtlasPacker::pack(const std::vector<Size>& sizes, int maxSide) {
    // Empty or negative rectangles are rejected before any packing is tried.
    for (const Size& size : sizes)
        if (size.width <= 0 || size.height <= 0)
            throw std::runtime_error("cannot pack an empty rectangle of " + std::to_string(size.width) +
                                     " x " + std::to_string(size.height));

    // Candidate atlases from the smallest area up; of two with one area the wider comes first.
    std::vector<std::pair<int, int>> candidates;
    // Every pair of powers of two from 16 to maxSide; maxSide 512 gives 6 x 6 = 36 candidates, and
    // a maxSide below 16 gives none, so the call ends in the final throw.
    for (int w = 16; w <= maxSide; w *= 2)
        for (int h = 16; h <= maxSide; h *= 2)
            candidates.emplace_back(w, h);
    // Example: 32 x 16 is tried before 16 x 32, and both come before 32 x 32.
    std::stable_sort(candidates.begin(), candidates.end(), [](auto a, auto b) {
        long areaA = long(a.first) * a.second, areaB = long(b.first) * b.second;
        if (areaA != areaB) return areaA < areaB;
        return a.first > b.first;
    });
    long needed = 0;
    for (const Size& size : sizes)
        needed += long(size.width) * size.height;
    for (auto [w, h] : candidates) {
        // An atlas smaller in area than the pieces together cannot hold them, so packing is
        // skipped; long keeps the area sums from overflowing int.
        if (long(w) * h < needed) continue;
        if (auto places = packInto(sizes, w, h)) return {w, h, *places};
    }
    throw std::runtime_error("the pictures (" + std::to_string(sizes.size()) + ", " + std::to_string(needed) +
                             " square units) do not fit an atlas of " + std::to_string(maxSide) + " x " +
                             std::to_string(maxSide));
}

} // namespace assetgen
