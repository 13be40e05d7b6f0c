/*
 * Draws through a live GPU context and reads the back buffer to check pixels: scissor rectangles,
 * premultiplied blending, the direction rows run for textures and render targets, mip level
 * choice, compressed uploads, copies into bitmaps, overlays and fragment and vertex shader
 * operations. Each test sets state on context(), builds programs and quads with the fixture's
 * helpers, draws, then compares a few readBack() pixels with pixelNear, whose optional last
 * argument widens the tolerance. Tests that set a scissor or an overlay reset it before they end.
 */
#include "GpuFixture.h"

#include "platform/CompressedTextureData.h"
#include "platform/Rectangle.h"
#include "platform/RectangleTexture.h"
#include "platform/Texture.h"

namespace {

using platform::BitmapData;
using platform::make;
using platform::Rectangle;

// Reads pixel (x, y) from a row-major bitmap whose row 0 is the top.
uint32_t at(const BitmapData& bitmap, int x, int y) {
    return bitmap.data()[y * bitmap.width() + x];
}

TEST_F(GpuTest, ScissoredQuadColoursOnlyItsRectangleAndClearIgnoresTheScissor) {
    auto& c = context();
    auto p = program(kColorVertex, kColorFragment);
    auto q = quad(0, 0, kSize, kSize, {1, 0, 0, 1});
    // The scissor counts from the top left, like the picture read back.
    c.setScissorRectangle(Rectangle(4, 2, 8, 6));
    draw(q, p.get());
    auto picture = readBack();
    EXPECT_TRUE(pixelNear(at(*picture, 4, 2), 0xffff0000));
    EXPECT_TRUE(pixelNear(at(*picture, 11, 7), 0xffff0000));
    EXPECT_TRUE(pixelNear(at(*picture, 3, 2), 0xff000000));
    EXPECT_TRUE(pixelNear(at(*picture, 12, 7), 0xff000000));
    EXPECT_TRUE(pixelNear(at(*picture, 4, 1), 0xff000000));
    EXPECT_TRUE(pixelNear(at(*picture, 4, 8), 0xff000000));

    // The clear must fill the whole target blue even though the scissor set above is still active.
    c.clear(0, 0, 1, 1);
    picture = readBack();
    EXPECT_TRUE(pixelNear(at(*picture, 0, 0), 0xff0000ff));
    EXPECT_TRUE(pixelNear(at(*picture, kSize - 1, kSize - 1), 0xff0000ff));
}

TEST_F(GpuTest, AScissorReachingPastTheIntRangeStillCoversTheTarget) {
    auto& c = context();
    auto p = program(kColorVertex, kColorFragment);
    // 2147483648 is one past the largest 32-bit int and 1e20 is far beyond it; the second
    // rectangle also starts far to the left and above. In both cases the quad must still colour
    // every pixel white, from the first to the last.
    for (const Rectangle& scissor :
         {Rectangle(0, 0, 2147483648.0, 1e20), Rectangle(-1e20, -3e9, 2e20, 6e9)}) {
        c.clear(0, 0, 0, 1);
        c.setScissorRectangle(scissor);
        draw(quad(0, 0, kSize, kSize), p.get());
        auto picture = readBack();
        EXPECT_TRUE(pixelNear(picture->data()[0], 0xffffffff)) << scissor.x;
        EXPECT_TRUE(pixelNear(picture->data()[kSize * kSize - 1], 0xffffffff)) << scissor.x;
    }
    // std::nullopt turns scissoring off again.
    c.setScissorRectangle(std::nullopt);
}

TEST_F(GpuTest, PremultipliedHalfWhiteOverBlackGives128) {
    auto& c = context();
    auto p = program(kColorVertex, kColorFragment);
    auto q = quad(0, 0, kSize, kSize, {0.5, 0.5, 0.5, 0.5});
    // Source factor one and destination factor 1 - source alpha give 0.5*1 + 0*(1 - 0.5) = 0.5 per
    // colour channel over black, about 0x80. Alpha becomes 0.5 + 1*0.5 = 1 over the opaque clear.
    c.setBlendFactors("one", "oneMinusSourceAlpha");
    draw(q, p.get());
    auto picture = readBack();
    EXPECT_TRUE(pixelNear(at(*picture, 10, 10), 0xff808080, 1));
}

TEST_F(GpuTest, ClipYPlusOneIsTheTopRowAndUploadedRowsStayTopFirst) {
    auto& c = context();
    // A bitmap whose top row is red and the rest green, uploaded and drawn over the top half.
    auto bitmap = make<BitmapData>(4, 4, true, 0xff00ff00);
    // Row 0 is red and rows 1 to 3 stay green.
    bitmap->fillRect(Rectangle(0, 0, 4, 1), 0xffff0000);
    auto texture = c.createRectangleTexture(4, 4, "bgra", false);
    texture->uploadFromBitmapData(*bitmap);
    auto p = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnone>\n");
    // The quad covers only the top half of the target, so the texture's red top row must land on
    // picture row 0, and everything below the quad stays black.
    auto q = quad(0, 0, kSize, kSize / 2);
    c.setTextureAt(0, texture.get());
    draw(q, p.get());
    auto picture = readBack();
    EXPECT_TRUE(pixelNear(at(*picture, 5, 0), 0xffff0000));
    EXPECT_TRUE(pixelNear(at(*picture, 5, 7), 0xff00ff00));
    EXPECT_TRUE(pixelNear(at(*picture, 5, kSize / 2 + 1), 0xff000000));
}

TEST_F(GpuTest, RenderToTextureThenSamplingKeepsTheImageUpright) {
    auto& c = context();
    auto target = c.createTexture(16, 16, "bgra", true);
    auto colour = program(kColorVertex, kColorFragment);
    // Top quarter of the texture red, the rest cleared blue.
    c.setRenderToTexture(target.get());
    c.clear(0, 0, 1, 1);
    // The red quad covers rows 0 to 3 of 16. When the texture is sampled over the whole back
    // buffer, that red must reappear at the top rather than flipped to the bottom.
    draw(quad(0, 0, 16, 4, {1, 0, 0, 1}), colour.get(), 16, 16);
    c.setRenderToBackBuffer();

    auto sample = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnone>\n");
    c.setTextureAt(0, target.get());
    draw(quad(0, 0, kSize, kSize), sample.get());
    auto picture = readBack();
    EXPECT_TRUE(pixelNear(at(*picture, 10, 1), 0xffff0000));
    EXPECT_TRUE(pixelNear(at(*picture, 10, 6), 0xffff0000));
    EXPECT_TRUE(pixelNear(at(*picture, 10, 9), 0xff0000ff));
    EXPECT_TRUE(pixelNear(at(*picture, 10, kSize - 1), 0xff0000ff));
}

TEST_F(GpuTest, MipLevelFromAnOversizedBitmapTakesItsTopLeftCorner) {
    auto& c = context();
    auto texture = c.createTexture(8, 8, "bgra", false);
    texture->uploadFromBitmapData(*make<BitmapData>(8, 8, true, 0xff0000ff), 0);
    // Level 1 is 4 x 4: the 8 x 8 bitmap gives its green top left corner, not its red rest.
    auto level1 = make<BitmapData>(8, 8, true, 0xffff0000);
    level1->fillRect(Rectangle(0, 0, 4, 4), 0xff00ff00);
    texture->uploadFromBitmapData(*level1, 1);
    // Levels 2 and 3 are 8 >> level in size, 2x2 and 1x1, both white.
    for (int level = 2; level <= 3; ++level) {
        texture->uploadFromBitmapData(*make<BitmapData>(8 >> level, 8 >> level, true, 0xffffffff), level);
    }
    auto p = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnearest>\n");
    c.setTextureAt(0, texture.get());
    // Drawn at 4 x 4 pixels, the sampler picks level 1.
    draw(quad(0, 0, 4, 4), p.get());
    auto picture = readBack();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(pixelNear(at(*picture, x, y), 0xff00ff00)) << x << "," << y;
    }
}

// One texture drawn shrunk by programs with and without mip levels, in turns (an atlas's
// background is drawn without, its sprites with): each draw reads the levels its own sampler
// asks for.
TEST_F(GpuTest, SamplersWithAndWithoutMipLevelsTakeTurnsOnOneTexture) {
    auto& c = context();
    auto texture = c.createTexture(8, 8, "bgra", false);
    texture->uploadFromBitmapData(*make<BitmapData>(8, 8, true, 0xff0000ff), 0);
    texture->uploadFromBitmapData(*make<BitmapData>(4, 4, true, 0xff00ff00), 1);
    texture->uploadFromBitmapData(*make<BitmapData>(2, 2, true, 0xffff0000), 2);
    texture->uploadFromBitmapData(*make<BitmapData>(1, 1, true, 0xffffffff), 3);
    // mipnearest picks the level that best matches the drawn scale, while mipnone always samples
    // level 0.
    auto withLevels = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnearest>\n");
    auto withoutLevels = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnone>\n");
    c.setTextureAt(0, texture.get());
    // Drawn at 4 x 4 pixels: level 1 (green) with mip levels, level 0 (blue) without.
    for (const auto& [p, expected] : {std::pair{withLevels.get(), 0xff00ff00u},
                                      {withoutLevels.get(), 0xff0000ffu},
                                      {withLevels.get(), 0xff00ff00u},
                                      {withoutLevels.get(), 0xff0000ffu}}) {
        // Alternating the two programs checks that each draw uses its own sampler rather than the
        // one left over from the previous draw.
        draw(quad(0, 0, 4, 4), p);
        EXPECT_TRUE(pixelNear(at(*readBack(), 1, 1), expected));
    }
}

TEST_F(GpuTest, CompressedDataUploadsEveryLevelTopRowFirst) {
    using Format = platform::CompressedTextureData::Format;
    auto& c = context();
    // An 8 x 8 texture whose top row is red, the rest blue; the smaller levels are all green.
    std::vector<platform::Ref<BitmapData>> levels{make<BitmapData>(8, 8, true, 0xff0000ff)};
    levels[0]->fillRect(Rectangle(0, 0, 8, 1), 0xffff0000);
    // Adds green 4x4, 2x2 and 1x1 levels, completing the chain below 8x8.
    for (int size = 4; size >= 1; size /= 2)
        levels.push_back(make<BitmapData>(size, size, true, 0xff00ff00));

    for (const Format format : {Format::Bgra, Format::Dxt1}) {
        SCOPED_TRACE(platform::CompressedTextureData::formatName(format));
        const platform::ByteArray data = platform::CompressedTextureData::encode(levels, format);
        // The format name, bgra or compressed, also serves as the texture's format string.
        auto texture = c.createTexture(8, 8, platform::CompressedTextureData::formatName(format), false);
        texture->uploadCompressedTextureFromByteArray(data, 0);
        auto p = program(kTextureVertex, "tex oc, v0, fs0 <2d, nearest, clamp, mipnearest>\n");
        c.setTextureAt(0, texture.get());
        c.clear(0, 0, 0, 1);
        // The first quad is drawn at full size and reads level 0. The second is 4x4 at x 8 to 11
        // and reads level 1. A tolerance of 8 allows for DXT1's colour rounding.
        draw(quad(0, 0, 8, 8), p.get());
        draw(quad(8, 0, 12, 4), p.get());
        auto picture = readBack();
        EXPECT_TRUE(pixelNear(at(*picture, 3, 0), 0xffff0000, 8));
        EXPECT_TRUE(pixelNear(at(*picture, 3, 5), 0xff0000ff, 8));
        EXPECT_TRUE(pixelNear(at(*picture, 9, 2), 0xff00ff00, 8));
    }
}

TEST_F(GpuTest, AsyncCompressedUploadAnnouncesTextureReadyAfterTheCall) {
    auto& c = context();
    std::vector<platform::Ref<BitmapData>> levels{make<BitmapData>(2, 2, true, 0xffffffff),
                                                  make<BitmapData>(1, 1, true, 0xffffffff)};
    const auto data =
        platform::CompressedTextureData::encode(levels, platform::CompressedTextureData::Format::Bgra);
    auto texture = c.createTexture(2, 2, "bgra", false);
    int ready = 0;
    texture->addEventListener("textureReady", platform::EventListener::keyed(&ready, [&ready] { ++ready; }));
    // The final true makes the upload asynchronous: textureReady must wait until the main loop
    // runs pending work and must not fire during the call.
    texture->uploadCompressedTextureFromByteArray(data, 0, true);
    EXPECT_EQ(ready, 0);
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(ready, 1);
}

TEST_F(GpuTest, DrawToBitmapDataCopiesAsFarAsBothReach) {
    auto& c = context();
    c.clear(1, 0, 0, 0.5);
    auto small = make<BitmapData>(3, 2, true, 0);
    // Index 5 is the last pixel, (2,1), of the 3x2 bitmap. A transparent bitmap keeps alpha 0x80,
    // and red comes back as 0xFF rather than premultiplied.
    c.drawToBitmapData(*small);
    EXPECT_TRUE(pixelNear(small->data()[5], 0x80ff0000, 1));
    auto large = make<BitmapData>(kSize + 4, kSize + 4, false, 0xff00ff00);
    c.drawToBitmapData(*large);
    // An opaque bitmap gets alpha 0xFF whatever the buffer held.
    EXPECT_EQ(large->data()[0] >> 24, 0xffu);
    // Index kSize + 1 lies in row 0 past the buffer's right edge, so it keeps its green fill: the
    // copy stops where the smaller of the two ends.
    EXPECT_EQ(large->data()[kSize + 1], 0xff00ff00u);
}

TEST_F(GpuTest, OverlayIsCompositedOverTheBackBufferWhenPresenting) {
    auto& c = context();
    c.clear(0, 0, 1, 1);
    auto overlay = make<BitmapData>(4, 4, true, 0);
    overlay->fillRect(Rectangle(0, 0, 4, 4), 0x80ffffff);
    c.setOverlay(overlay, 8, 2);
    c.present();
    auto picture = readBack();
    // The overlay covers x 8 to 11 and y 2 to 5. White at half alpha over blue gives red and green
    // of about 0x80 with blue kept at 0xFF; (7,3) and (9,6) lie just outside the overlay.
    EXPECT_TRUE(pixelNear(at(*picture, 9, 3), 0xff8080ff, 2));
    EXPECT_TRUE(pixelNear(at(*picture, 7, 3), 0xff0000ff));
    EXPECT_TRUE(pixelNear(at(*picture, 9, 6), 0xff0000ff));
    // Removes the overlay again.
    c.setOverlay(nullptr);
}

// Each row: a fragment program over the constants fc0 = (0.25, 0.5, 0.75, 1),
// fc1 = (2, -1, 0.5, 0) and fc2 = 0, and the colour it must write.
struct FragmentCase {
    const char* name;
    const char* source;
    uint32_t expected;
    // The program version passed to program(). The cases using ife/els, extra colour outputs or
    // derivatives set it to 2.
    uint32_t version = 1;
    // The vertex program to pair with. ddx ddy needs the texture vertex program so that v0 carries
    // coordinates.
    const char* vertex = GpuTest::kColorVertex;
};

class FragmentOpsTest : public GpuTest, public testing::WithParamInterface<FragmentCase> {};

TEST_P(FragmentOpsTest, TranslatesTheOperationFaithfully) {
    auto& c = context();
    const FragmentCase& row = GetParam();
    auto p = program(row.vertex, row.source, row.version);
    // Twelve values fill fc0, fc1 and fc2 with four components each, starting at register 0.
    const double constants[] = {0.25, 0.5, 0.75, 1, 2, -1, 0.5, 0, 0, 0, 0, 0};
    c.setProgramConstantsFromVector("fragment", 0, constants);
    draw(quad(0, 0, kSize, kSize), p.get());
    EXPECT_TRUE(pixelNear(readBack()->data()[0], row.expected, 2)) << row.source;
}

// Expected colours are the ARGB bytes of the clamped outputs. For mul add, fc0 * 0.5 + (0.25,
// 0.25, 0.25, 1) = (0.375, 0.5, 0.625, 1.5), giving 0x60, 0x80, 0x9F and 0xFF. For dp3, 0.0625 +
// 0.25 + 0.5625 = 0.875, halved to 0.4375, giving 0x70 in all four channels. In kil, fc1.y is -1,
// so the pixel is discarded and keeps the cleared black.
INSTANTIATE_TEST_SUITE_P(
    Ops, FragmentOpsTest,
    testing::Values(
        FragmentCase{"mov", "mov oc, fc0", 0xff4080bf},
        FragmentCase{"swizzle", "mov oc, fc0.zyxw", 0xffbf8040},
        FragmentCase{"mask", "mov ft0, fc0\nmov ft0.xz, fc1.wwww\nmov oc, ft0", 0xff008000},
        FragmentCase{"mul add", "mul ft0, fc0, fc1.zzzz\nadd oc, ft0, fc0.xxxw", 0xff60809f},
        FragmentCase{"sat neg", "neg ft0, fc1\nsat oc, ft0", 0x0000ff00},
        FragmentCase{"sge slt", "sge ft0, fc0, fc1.zzzz\nslt ft0.x, fc0.x, fc1.z\nmov oc, ft0", 0xffffffff},
        FragmentCase{"dp3", "dp3 ft0, fc0, fc0\nmul oc, ft0, fc1.zzzz", 0x70707070},
        FragmentCase{"frc", "mul ft0, fc0, fc1.xxxx\nfrc oc, ft0", 0x00800080},
        FragmentCase{"min max", "min ft0, fc0, fc1.zzzz\nmax oc, ft0, fc0.xxxx", 0x80408080},
        FragmentCase{"rcp div", "rcp ft0, fc1.xxxx\ndiv ft1, fc0, fc1.xxxx\nmov ft1.w, ft0.w\nmov oc, ft1",
                     0x80204060},
        FragmentCase{"ife els", "ife fc0.x, fc0.x\nmov oc, fc0.wwww\nels\nmov oc, fc1.wwww\neif", 0xffffffff,
                     2},
        FragmentCase{"kil", "mov oc, fc0.wwww\nkil fc1.y", 0xff000000},
        // The other colour outputs are outputs of their own: only the first reaches the target.
        FragmentCase{"second output", "mov oc, fc0\nmov oc1, fc1\nmov oc3, fc2", 0xff4080bf, 2},
        FragmentCase{"pow sqt", "pow ft0, fc0, fc1.xxxx\nsqt oc, ft0", 0xff4080bf},
        FragmentCase{"log exp", "log ft0, fc0\nexp oc, ft0", 0xff4080bf},
        FragmentCase{"rsq", "rsq oc, fc1.xxxx", 0xb4b4b4b4},
        FragmentCase{"sin cos", "sin ft0.xy, fc1.wwww\ncos ft0.zw, fc1.wwww\nmov oc, ft0", 0xff0000ff},
        FragmentCase{"nrm", "nrm ft0.xyz, fc1.xwww\nmov ft0.w, fc0.w\nmov oc, ft0", 0xffff0000},
        FragmentCase{"crs",
                     "mov ft1, fc1.wwww\nmov ft1.x, fc0.w\nmov ft2, fc1.wwww\nmov ft2.y, fc0.w\n"
                     "crs ft0.xyz, ft1, ft2\nmov ft0.w, fc0.w\nmov oc, ft0",
                     0xff0000ff},
        FragmentCase{"m33", "m33 ft0.xyz, fc0, fc0\nmov ft0.w, fc0.w\nmov oc, ft0", 0xffdf6000},
        // Texture coordinates grow by 1/32 per pixel rightwards and downwards.
        FragmentCase{"ddx ddy",
                     "ddx ft0, v0\nddy ft1, v0\nmov ft0.y, ft1.y\nmul ft0, ft0, fc1.xxxx\n"
                     "mul ft0, ft0, fc1.xxxx\nmul ft0, ft0, fc1.xxxx\nmul ft0, ft0, fc1.xxxx\n"
                     "mov ft0.zw, fc0.ww\nmov oc, ft0",
                     0xff8080ff, 2, GpuTest::kTextureVertex}),
    [](const testing::TestParamInfo<FragmentCase>& row) {
        // gtest parameter names may hold only letters, digits and underscores, so spaces become
        // underscores, as in mul_add.
        std::string name = row.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

} // namespace

namespace {

TEST_F(GpuTest, VertexConstantsAreAddressedRelatively) {
    auto& c = context();
    // Left vertices (u = 0) read vc4, right ones (u = 1) vc5.
    auto p = program("m44 op, va0, vc0\nmov v0, vc[va1.x+4]\n", "mov oc, v0\n");
    const double colours[] = {1, 0, 0, 1, 0, 1, 0, 1};
    // Writes red into vc4 and green into vc5, starting at register 4.
    c.setProgramConstantsFromVector("vertex", 4, colours);
    draw(quad(0, 0, kSize, kSize), p.get());
    auto picture = readBack();
    // Edge pixels sit half a pixel in from the vertices, so interpolation mixes in a little of the
    // other colour, giving 0xfb and 0x04 rather than 0xff and 0.
    EXPECT_TRUE(pixelNear(picture->data()[0], 0xfffb0400, 2));
    EXPECT_TRUE(pixelNear(picture->data()[kSize - 1], 0xff04fb00, 2));
}

} // namespace
