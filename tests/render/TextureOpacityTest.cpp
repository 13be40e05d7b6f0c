#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "render/TextureOpacity.h"

namespace {

using engine::TextureOpacity;

// Six texels a row, four rows, stored eight apart (the last two of each row are not the
// texture's and are opaque, so reading them would show):
//   O O O t O O
//   O O O O O O
//   . . O O O O
//   O O O O O .
// O opaque, t alpha 254, . transparent.
std::vector<std::uint32_t> fixture() {
    constexpr std::uint32_t O = 0xff336699u, t = 0xfe336699u, _ = 0x00000000u, pad = 0xffffffffu;
    return {O, O, O, t, O, O, pad, pad, O, O, O, O, O, O, pad, pad,
            _, _, O, O, O, O, pad, pad, O, O, O, O, O, _, pad, pad};
}

TEST(TextureOpacity, AnswersForEveryRectangleFromTheRunsOfEachRow) {
    const std::vector<std::uint32_t> pixels = fixture();
    const TextureOpacity opacity = TextureOpacity::fromPixels(pixels.data(), 6, 4, 8);
    EXPECT_EQ(opacity.width(), 6);
    EXPECT_EQ(opacity.height(), 4);
    struct Case {
        int x0, y0, x1, y1;
        bool opaque;
    };
    const Case cases[] = {
        {0, 0, 6, 4, false},  // the whole texture
        {0, 0, 3, 2, true},   // the top left block
        {0, 0, 4, 1, false},  // one step short of opaque is not opaque
        {4, 0, 6, 2, true},   // the run after the translucent texel
        {2, 0, 5, 4, false},  // a column through it
        {2, 1, 5, 4, true},   // below it, right of the hole, left of the last hole
        {0, 2, 2, 3, false},  // the transparent texels
        {1, 3, 5, 4, true},   // a row that ends in a hole, short of it
        {4, 3, 6, 4, false},  // and reaching it: the padding beyond is not read
        {5, 1, 7, 2, false},  // past the right edge
        {0, -1, 1, 1, false}, // above the top
        {3, 3, 3, 4, true},   // nothing at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opacity.opaque(c.x0, c.y0, c.x1, c.y1), c.opaque)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(TextureOpacity, UniformAndUnknownTextures) {
    const std::vector<std::uint32_t> opaquePixels(12, 0xff000000u);
    const TextureOpacity fromPixels = TextureOpacity::fromPixels(opaquePixels.data(), 4, 3, 4);
    const TextureOpacity cleared = TextureOpacity::uniform(4, 3, true);
    const TextureOpacity clearedTranslucent = TextureOpacity::uniform(4, 3, false);
    const TextureOpacity unknown;
    for (const auto& [name, opacity, opaque] :
         {std::tuple<std::string, const TextureOpacity*, bool>{"opaque pixels", &fromPixels, true},
          {"cleared opaque", &cleared, true},
          {"cleared translucent", &clearedTranslucent, false},
          {"told nothing", &unknown, false}}) {
        EXPECT_EQ(opacity->opaque(0, 0, 4, 3), opaque) << name;
        EXPECT_EQ(opacity->opaque(1, 1, 2, 2), opaque) << name;
        EXPECT_FALSE(opacity->opaque(0, 0, 5, 3)) << name;
    }
}

} // namespace
