/*
 * Builds a per-row run map of fully opaque texels from 32-bit pixels, then answers rectangle
 * queries from that map. fromPixels scans each row, skips transparent stretches and records each
 * opaque stretch as a [begin, end) pair in mRuns. mRowStart marks where each row's pairs begin and
 * ends with one extra sentinel entry. A texture whose rows are each a single full-width run
 * becomes uniform and stores no runs. opaque() binary-searches each queried row for the run
 * holding the left edge, then checks that this run reaches the right edge.
 */
#include "render/TextureOpacity.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// A pixel counts as opaque exactly when its top (alpha) byte is 0xff, which means its value is at
// least this.
constexpr std::uint32_t kOpaque = 0xff000000u;

bool isOpaque(std::uint32_t pixel) {
    return pixel >= kOpaque;
}

} // namespace

TextureOpacity TextureOpacity::fromPixels(const std::uint32_t* pixels, int width, int height, int stride) {
    TextureOpacity result;
    // Runs are kept in 16 bits; no texture comes near that width.
    if (!pixels || width <= 0 || height <= 0 || width > std::numeric_limits<std::uint16_t>::max())
        return result;
    result.mWidth = width;
    result.mHeight = height;
    result.mRowStart.reserve(static_cast<std::size_t>(height) + 1);
    bool allOpaque = true;
    for (int y = 0; y < height; ++y) {
        result.mRowStart.push_back(static_cast<std::uint32_t>(result.mRuns.size()));
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        int x = 0;
        while (x < width) {
            // Transparent stretches too, four at a time while none of the four can be opaque.
            while (x + 4 <= width && !isOpaque(row[x] | row[x + 1] | row[x + 2] | row[x + 3]))
                x += 4;
            // An OR of four pixels can reach alpha 0xff without any one of them being opaque (0x80
            // | 0x7f). The fast skip therefore stops early, and this per-pixel loop finds the
            // exact start of the run.
            while (x < width && !isOpaque(row[x]))
                ++x;
            // The row ends in transparency, so it has no more runs.
            if (x == width) break;
            const int begin = x;
            // Opaque stretches are long: four at a time while all four are opaque.
            while (x + 4 <= width && isOpaque(row[x] & row[x + 1] & row[x + 2] & row[x + 3]))
                x += 4;
            // An AND of four alphas is 0xff only when all four are 0xff, so the fast loop is
            // exact; this loop only finishes the last one to three pixels.
            while (x < width && isOpaque(row[x]))
                ++x;
            result.mRuns.push_back(static_cast<std::uint16_t>(begin));
            result.mRuns.push_back(static_cast<std::uint16_t>(x));
        }
        // The size difference counts stored values, not pairs: 2 means the row holds exactly one
        // run, and the test then checks that this run is [0, width).
        const std::size_t runs = result.mRuns.size() - result.mRowStart.back();
        allOpaque = allOpaque && runs == 2 && result.mRuns[result.mRowStart.back()] == 0 &&
                    result.mRuns.back() == width;
    }
    // Sentinel entry, so the last row also has an end offset at mRowStart[height].
    result.mRowStart.push_back(static_cast<std::uint32_t>(result.mRuns.size()));
    // Every row is fully opaque, so the runs are dropped; with mAllOpaque set, opaque() never
    // indexes mRowStart or mRuns.
    if (allOpaque) return uniform(width, height, true);
    result.mRuns.shrink_to_fit();
    return result;
}

TextureOpacity TextureOpacity::uniform(int width, int height, bool opaque) {
    TextureOpacity result;
    result.mWidth = std::max(width, 0);
    result.mHeight = std::max(height, 0);
    result.mAllOpaque = opaque;
    // A transparent uniform map still needs height + 1 zero offsets, so that every row reads as
    // holding no runs. An opaque one needs none because the mAllOpaque flag answers every query.
    if (!opaque) result.mRowStart.assign(static_cast<std::size_t>(result.mHeight) + 1, 0);
    return result;
}

bool TextureOpacity::opaque(int x0, int y0, int x1, int y1) const {
    // An empty rectangle counts as opaque even when it lies outside the texture, because this test
    // comes before the bounds test.
    if (x0 >= x1 || y0 >= y1) return true;
    if (x0 < 0 || y0 < 0 || x1 > mWidth || y1 > mHeight) return false;
    if (mAllOpaque) return true;
    for (int y = y0; y < y1; ++y) {
        const std::uint16_t* first = mRuns.data() + mRowStart[static_cast<std::size_t>(y)];
        const std::uint16_t* last = mRuns.data() + mRowStart[static_cast<std::size_t>(y) + 1];
        // The run holding x0 is the last one that begins at or before it.
        const std::uint16_t* run = first;
        // Counts run pairs. The loop is an upper-bound search on run starts. Example: row
        // [2,5),[8,12) with x0 = 9 ends just past [8,12), and with x0 = 6 ends just past [2,5).
        std::size_t count = static_cast<std::size_t>(last - first) / 2;
        while (count > 0) {
            const std::size_t half = count / 2;
            if (run[2 * half] <= x0) {
                run += 2 * (half + 1);
                count -= half + 1;
            } else {
                count = half;
            }
        }
        // No run starts at or before x0, so texel x0 of this row is not opaque.
        if (run == first) return false;
        run -= 2;
        // Runs are maximal and separated by non-opaque texels, so the rectangle is opaque in this
        // row only if this one run covers it. Example: [8,12) with x1 = 11 passes; [2,5) with x1 =
        // 7 fails.
        if (run[1] < x1) return false;
    }
    return true;
}

} // namespace engine
