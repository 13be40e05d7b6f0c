/*
 * Checks that AtlasPacker::pack puts every rectangle inside the atlas it reports, with no two
 * overlapping and both atlas sides powers of two, and that input it cannot place fails with a
 * runtime_error whose text names the cause. The first test runs table cases against a limit of 512
 * and checks the atlas size where a case pins it; the second test uses a limit of 64.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using assetgen::AtlasPacker;

// Rectangle i sits at places[i] with size sizes[i] and must lie within 0..width by 0..height. Two
// rectangles are apart when one lies wholly left of, right of, above or below the other; shared
// edges count as apart, since the checks use <=.
void expectDisjointInside(const std::vector<AtlasPacker::Size>& sizes, const AtlasPacker::Layout& layout) {
    // ASSERT stops only this helper, so a count mismatch skips the indexing below instead of
    // reading past places.
    ASSERT_EQ(layout.places.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto& a = layout.places[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + sizes[i].width, layout.width) << "piece " << i;
        EXPECT_LE(a.y + sizes[i].height, layout.height) << "piece " << i;
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& b = layout.places[j];
            bool apart = a.x + sizes[i].width <= b.x || b.x + sizes[j].width <= a.x ||
                         a.y + sizes[i].height <= b.y || b.y + sizes[j].height <= a.y;
            EXPECT_TRUE(apart) << "pieces " << i << " and " << j << " overlap";
        }
    }
}

TEST(AtlasPacker, PlacesEveryPieceApartInsideAPowerOfTwoAtlas) {
    struct Case {
        const char* name;
        std::vector<AtlasPacker::Size> sizes;
        int width;
        int height;
    };
    std::vector<AtlasPacker::Size> mixed;
    for (int i = 0; i < 60; ++i)
        mixed.push_back({7 + (i * 13) % 50, 5 + (i * 29) % 70});
    // The strip case expects each side rounded up on its own to a power of two: 100 to 128 and 10
    // to 16.
    const Case cases[] = {
        {"one piece exactly filling the smallest atlas", {{16, 16}}, 16, 16},
        {"four squares, in the wider of the two smallest atlases",
         {{32, 32}, {32, 32}, {32, 32}, {32, 32}},
         128,
         32},
        {"a strip wider than tall", {{100, 10}}, 128, 16},
        {"sixty mixed pieces", mixed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = AtlasPacker::pack(c.sizes, 512);
        expectDisjointInside(c.sizes, layout);
        // A width of 0 marks a case whose atlas size is not pinned, so only containment and
        // power-of-two sides are checked for it.
        if (c.width != 0) {
            EXPECT_EQ(layout.width, c.width);
            EXPECT_EQ(layout.height, c.height);
        }
        // x & (x - 1) clears the lowest set bit, so it is zero for 128 (128 & 127 = 0) but not for
        // 96 (96 & 95 = 64).
        EXPECT_EQ(layout.width & (layout.width - 1), 0);
        EXPECT_EQ(layout.height & (layout.height - 1), 0);
    }
}

TEST(AtlasPacker, RefusesWhatCannotFitWithAClearError) {
    // Against a limit of 64, a 65-wide piece is too wide on its own, two 40 x 40 pieces fit
    // neither side by side nor stacked since 80 exceeds 64, and a zero width is refused outright.
    const std::vector<std::pair<std::vector<AtlasPacker::Size>, std::string>> cases{
        {{{65, 10}}, "do not fit an atlas of 64 x 64"},
        {{{40, 40}, {40, 40}}, "do not fit an atlas of 64 x 64"},
        {{{0, 10}}, "cannot pack an empty rectangle of 0 x 10"},
    };
    for (const auto& [sizes, message] : cases) {
        try {
            (void)AtlasPacker::pack(sizes, 64);
            // Reached only if pack returned; an exception of any other type escapes and fails the
            // test.
            ADD_FAILURE() << "expected a failure: " << message;
        } catch (const std::runtime_error& e) {
            // A substring match, so the message may carry more text around the expected phrase.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
