/*
 * Paints the test atlas pixel by pixel: each region's pattern is a function of its own local
 * coordinates, copied into the 128 × 64 bitmap at that region's offset, and the XML text lists the
 * same offsets and sizes. makeTile paints the same checker function into a texture of its own.
 */
#include "tests/support/TestAtlas.h"

#include <cstdint>

namespace testing_support {

using platform::BitmapData;
using platform::Ref;

namespace {

std::uint32_t plainPixel(int x, int y) {
    // Columns and rows 15 and 16 make a two-pixel dark cross through the centre; every other pixel
    // takes its quarter's colour by which side of 16 it lies on.
    if (x == 15 || x == 16 || y == 15 || y == 16) return 0xFF202020;
    if (y < 16) return x < 16 ? 0xFFE04040 : 0xFF40C040;
    return x < 16 ? 0xFF4060E0 : 0xFFF0F0F0;
}

// The upright 16 × 32 image of "rotated".
std::uint32_t rotatedPixel(int x, int y) {
    if (y < 16) {
        // An arrow tip pointing up, so a wrong turn shows.
        const int half = y / 2;
        return (x >= 8 - half && x < 8 + half && y < 12) ? 0xFF000000 : 0xFFF0E030;
    }
    return 0xFF30D0E0;
}

std::uint32_t trimmedPixel(int x, int y) {
    return (x == 0 || y == 0 || x == 15 || y == 15) ? 0xFF301030 : 0xFFD030D0;
}

std::uint32_t tilePixel(int x, int y) {
    // Squares of 4 pixels alternate: (0, 0) and (4, 4) are dark, (4, 0) is light.
    return ((x / 4 + y / 4) % 2 == 0) ? 0xFF305030 : 0xFFA0D060;
}

} // namespace

TestAtlas TestAtlas::make() {
    TestAtlas atlas;
    atlas.bitmap = platform::make<BitmapData>(128, 64, true, 0u);
    BitmapData& b = *atlas.bitmap;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            b.setPixel32(x, y, plainPixel(x, y));
    // Stored turned: region pixel (rx, ry) holds image pixel (ry, 31 − rx).
    for (int ry = 0; ry < 16; ++ry)
        for (int rx = 0; rx < 32; ++rx)
            b.setPixel32(40 + rx, ry, rotatedPixel(ry, 31 - rx));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b.setPixel32(40 + x, 24 + y, trimmedPixel(x, y));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b.setPixel32(80 + x, y, tilePixel(x, y));

    atlas.xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<TextureAtlas imagePath="test-atlas.png">
  <SubTexture name="plain" x="0" y="0" width="32" height="32"/>
  <SubTexture name="rotated" x="40" y="0" width="32" height="16" rotated="true"/>
  <SubTexture name="trimmed" x="40" y="24" width="16" height="16" frameX="-4" frameY="-4" frameWidth="24" frameHeight="24"/>
  <SubTexture name="tile" x="80" y="0" width="16" height="16"/>
</TextureAtlas>
)";
    return atlas;
}

Ref<BitmapData> TestAtlas::makeTile() {
    auto tile = platform::make<BitmapData>(16, 16, true, 0u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tile->setPixel32(x, y, tilePixel(x, y));
    return tile;
}

} // namespace testing_support
