// Seeded random input for the renderer's parsers: shader source through the assembler, shader
// bytecode through the check, the translator and the driver, atlas and font descriptions,
// compressed texture headers, and text layout with any size in any box. Each replays its
// corpus (corpus/<name>/) and a fixed number of mutations of it; see tests/support/Fuzzer.h.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ByteArray.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/GlslTranslator.h"
#include "platform/Log.h"
#include "platform/Program3D.h"
#include "platform/ShaderBytecode.h"
#include "render/AtfData.h"
#include "render/BitmapFont.h"
#include "render/CharLocation.h"
#include "render/MiniBitmapFont.h"
#include "render/ShaderAssembler.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "tests/render/TextureFixture.h"
#include "tests/support/FakeTexture.h"
#include "tests/support/Fuzzer.h"

namespace {

using platform::ByteArray;
using platform::ShaderBytecode;
using testing_support::FakeTexture;
using testing_support::Fuzzer;

// Built from the source file's own path, so the corpus is found from any working directory.
const std::filesystem::path kCorpus = std::filesystem::path(__FILE__).parent_path() / "corpus";

// Handed to Fuzzer::run to judge a thrown exception: any platform::Error, including subclasses,
// counts as an expected refusal.
bool platformError(const std::exception& error) {
    return dynamic_cast<const platform::Error*>(&error) != nullptr;
}
// For the layout fuzzers, no exception counts as an expected refusal.
bool nothingDocumented(const std::exception&) {
    return false;
}

// An assembler input: mode, version and limits in the first three bytes, then the source.
struct AssemblerInput {
    // Byte 0 even, or missing, selects a vertex program. Byte 1 odd selects version 2, otherwise
    // version 1. Byte 2 being a multiple of 7 ignores limits. For example {1, 3, 14, …} gives a
    // fragment program, version 2, limits ignored. The min keeps the source start inside inputs
    // shorter than three bytes.
    explicit AssemblerInput(std::span<const std::uint8_t> bytes)
        : vertex(bytes.size() < 1 || bytes[0] % 2 == 0), version(bytes.size() < 2 ? 1 : 1 + bytes[1] % 2),
          ignoreLimits(bytes.size() >= 3 && bytes[2] % 7 == 0),
          source(bytes.begin() + std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(bytes.size())),
                 bytes.end()) {}

    ByteArray assemble(engine::ShaderAssembler& assembler) const {
        return assembler.assemble(vertex ? "vertex" : "fragment", source, version, ignoreLimits);
    }

    bool vertex;
    std::uint32_t version;
    bool ignoreLimits;
    std::string source;
};

// The program a fuzzed one is paired with for translation and upload.
const ByteArray& partner(bool vertex) {
    // Built once on first use. The vertex partner passes va1 through v0 and the fragment partner
    // writes v0 out, so either can pair with a fuzzed program that uses v0.
    static const ByteArray vertexProgram =
        engine::ShaderAssembler().assemble("vertex", "m44 op, va0, vc0\nmov v0, va1\n");
    static const ByteArray fragmentProgram = engine::ShaderAssembler().assemble("fragment", "mov oc, v0\n");
    return vertex ? vertexProgram : fragmentProgram;
}

class ShaderFuzz : public TextureFixture {
protected:
    platform::LogCapture log;
};

// Each input is assembled. Programs that assemble are decoded and translated alongside the partner
// of the other type.
TEST_F(ShaderFuzz, AssemblerCheckAndTranslator) {
    log.setQuiet(true);
    Fuzzer fuzzer("shader assembler", 1301);
    fuzzer.addCorpus(kCorpus / "assembler");
    fuzzer.addTokens({"m44 ",
                      "tex ",
                      "ife ",
                      "els\n",
                      "eif\n",
                      "mov ",
                      "op",
                      "oc",
                      "oc3",
                      "od",
                      "va",
                      "vc",
                      "vt",
                      "v",
                      "fc",
                      "ft",
                      "fs",
                      "fs8",
                      "vc[va0.x+255]",
                      "vc[vt1.w+256]",
                      "[",
                      "]",
                      ".xyzw",
                      ".w",
                      "<2d, repeat, dxt1, linear, miplinear, -8>",
                      "<cube>",
                      "<",
                      ">",
                      ",",
                      "\n",
                      "//"});
    engine::ShaderAssembler assembler;
    fuzzer.run(
        3000,
        [&](std::span<const std::uint8_t> bytes) {
            const AssemblerInput input(bytes);
            const ByteArray program = input.assemble(assembler);
            // An empty result means the assembler refused the input, in which case it must have
            // set an error message.
            if (program.length() == 0) {
                EXPECT_NE(assembler.error(), "") << input.source;
                return;
            }
            // The assembler checks neither pairing nor register roles: the bytecode check may refuse.
            const auto type =
                input.vertex ? ShaderBytecode::ProgramType::Vertex : ShaderBytecode::ProgramType::Fragment;
            const ShaderBytecode::Program decoded = ShaderBytecode::decode(program, type);
            const ShaderBytecode::Program other = ShaderBytecode::decode(
                partner(!input.vertex),
                input.vertex ? ShaderBytecode::ProgramType::Fragment : ShaderBytecode::ProgramType::Vertex);
            // The fuzzed program goes in its own slot: first for vertex, second for fragment.
            platform::GlslTranslator::translate(input.vertex ? decoded : other,
                                                input.vertex ? other : decoded);
        },
        platformError);
}

// Builds a program of mostly well-formed instructions from a recipe, so that most inputs get
// past the check and reach the translator and the driver: byte 0 picks the type and version,
// then 16 bytes per instruction pick the opcode, its registers, masks, swizzles, relative reads
// and sampler options, within the limits of the program (a vertex program writes the position
// first; conditionals pair). Now and then a register of any type or index goes in as it is.
ByteArray programFrom(std::span<const std::uint8_t> recipe) {
    using Type = ShaderBytecode::RegisterType;
    // Each shape gives an opcode, whether it writes a destination, how many of its two source
    // slots it fills, and whether it needs version 2 or a fragment program.
    struct Shape {
        std::uint32_t code;
        bool destination;
        int sources;
        bool version2;
        bool fragmentOnly;
    };
    static const Shape kShapes[] = {
        {0x00, true, 1, false, false}, {0x01, true, 2, false, false}, {0x02, true, 2, false, false},
        {0x03, true, 2, false, false}, {0x04, true, 2, false, false}, {0x05, true, 1, false, false},
        {0x06, true, 2, false, false}, {0x07, true, 2, false, false}, {0x08, true, 1, false, false},
        {0x09, true, 1, false, false}, {0x0a, true, 1, false, false}, {0x0b, true, 2, false, false},
        {0x0c, true, 1, false, false}, {0x0d, true, 1, false, false}, {0x0e, true, 1, false, false},
        {0x0f, true, 1, false, false}, {0x10, true, 1, false, false}, {0x11, true, 2, false, false},
        {0x12, true, 2, false, false}, {0x13, true, 2, false, false}, {0x14, true, 1, false, false},
        {0x15, true, 1, false, false}, {0x16, true, 1, false, false}, {0x17, true, 2, false, false},
        {0x18, true, 2, false, false}, {0x19, true, 2, false, false}, {0x1a, true, 1, true, true},
        {0x1b, true, 1, true, true},   {0x1c, false, 2, true, false}, {0x1d, false, 2, true, false},
        {0x1e, false, 2, true, false}, {0x1f, false, 2, true, false}, {0x20, false, 0, true, false},
        {0x21, false, 0, true, false}, {0x27, false, 1, false, true}, {0x28, true, 1, false, true},
        {0x29, true, 2, false, false}, {0x2a, true, 2, false, false}, {0x2b, true, 1, false, false},
        {0x2c, true, 2, false, false}, {0x2d, true, 2, false, false},
    };
    // Reads past the end give zero, so a short recipe still builds a complete program.
    auto at = [&](std::size_t i) { return i < recipe.size() ? recipe[i] : std::uint8_t{0}; };
    const bool fragment = at(0) & 1;
    // Bit 0 picks the type and bit 1 the version: a first byte of 3 gives a version 2 fragment
    // program.
    const std::uint32_t version = 1 + (at(0) >> 1 & 1);
    const auto program =
        fragment ? ShaderBytecode::ProgramType::Fragment : ShaderBytecode::ProgramType::Vertex;
    // The header is seven bytes: 0xa0, the version in four bytes, 0xa1, then the type byte at
    // index 6.
    ByteArray out;
    out.writeByte(0xa0);
    out.writeUnsignedInt(version);
    out.writeByte(0xa1);
    out.writeByte(fragment ? 1 : 0);
    // Writes `width` bytes of `value`, lowest byte first: field(2, 0x8003) writes 0x03 then 0x80.
    auto field = [&](int width, std::uint64_t value) {
        for (int i = 0; i < width; ++i)
            out.writeByte(static_cast<std::int32_t>(value >> (8 * i) & 0xff));
    };
    // A register of one of the usual types, at an index it has; once in 16 times any at all.
    auto reg = [&](std::uint8_t typePick, std::uint8_t indexPick, std::initializer_list<Type> usual) {
        if (typePick % 16 == 15)
            return std::pair{static_cast<int>(typePick / 16 % 7), static_cast<int>(indexPick)};
        const Type type = *(usual.begin() + typePick % usual.size());
        const int limit = ShaderBytecode::registerLimit(type, program, version);
        return std::pair{static_cast<int>(type), limit < 0 ? 0 : indexPick % (limit + 1)};
    };
    // Writes the code, then 20 body bytes. A shorter brace list leaves the rest zero.
    auto instruction = [&](std::uint32_t code, std::array<std::uint8_t, 20> body) {
        field(4, code);
        for (std::uint8_t byte : body)
            out.writeByte(byte);
    };
    if (!fragment) instruction(0x00, {0, 0, 0xf, 3, 0, 0, 0, 0xe4, 0, 0, 0, 0});
    std::vector<bool> openHasElse;
    // Each instruction consumes 16 recipe bytes from byte 1 onward. The length cap stops at 2000
    // instructions of 24 bytes after the 7-byte header.
    for (std::size_t i = 1; i < recipe.size() && out.length() < 7 + 24 * 2000; i += 16) {
        const Shape& shape = kShapes[at(i) % std::size(kShapes)];
        // Shapes the program cannot use are skipped, and their 16 bytes are consumed anyway.
        if ((shape.version2 && version < 2) || (shape.fragmentOnly && !fragment)) continue;
        // Codes 0x1c to 0x1f open a block. 0x20 is kept only when the innermost block has no 0x20
        // yet, and 0x21 only when a block is open to close.
        if (shape.code == 0x20 && (openHasElse.empty() || openHasElse.back())) continue;
        if (shape.code == 0x21 && openHasElse.empty()) continue;
        if (shape.code >= 0x1c && shape.code <= 0x1f) openHasElse.push_back(false);
        if (shape.code == 0x20) openHasElse.back() = true;
        if (shape.code == 0x21) openHasElse.pop_back();
        field(4, shape.code);
        if (shape.destination) {
            const auto [type, index] =
                fragment ? reg(at(i + 1), at(i + 2), {Type::Temporary, Type::Output, Type::Temporary})
                         : reg(at(i + 1), at(i + 2), {Type::Temporary, Type::Varying, Type::Output});
            field(2, static_cast<std::uint64_t>(index));
            // The write mask is 1 to 15, never zero.
            field(1, 1 + at(i + 3) % 15);
            field(1, static_cast<std::uint64_t>(type));
        } else {
            field(4, 0);
        }
        for (int s = 0; s < 2; ++s) {
            // Source s reads recipe bytes i+4+6s to i+9+6s, so the two sources and the four opcode
            // and destination bytes add up to 16.
            const std::size_t b = i + 4 + 6 * static_cast<std::size_t>(s);
            if (s == 1 && shape.code == 0x28) {
                // The sampler: index, bias, then the word of options, flat most of the time.
                const std::uint32_t dimension = at(b + 1) % 8 == 7 ? 1 : 0;
                // Each recipe byte is reduced to a small range and shifted into its own bit field
                // above the fixed low value 5.
                const std::uint32_t word = 5 | (at(b) % 4) << 8 | dimension << 12 | (at(b + 2) % 8) << 16 |
                                           (at(b + 3) % 4) << 20 | (at(b + 4) % 3) << 24 |
                                           (at(b + 5) % 6) << 28;
                field(2, at(b + 1) % 8);
                field(1, at(b + 5));
                field(1, 0);
                field(4, word);
            } else if (s < shape.sources) {
                // Relative reads occur only in vertex programs, when byte b+4 is a multiple of 6.
                // The last two bytes carry the high bit and a value from 0 to 3.
                if (!fragment && at(b + 4) % 6 == 0) {
                    // A constant read relatively through an attribute, constant or temporary.
                    const auto [indexType, indexRegister] =
                        reg(at(b), at(b + 1), {Type::Attribute, Type::Temporary, Type::Constant});
                    field(2, static_cast<std::uint64_t>(indexRegister));
                    field(1, at(b + 2));
                    field(1, at(b + 3));
                    field(1, 1);
                    field(1, static_cast<std::uint64_t>(indexType));
                    field(2, 0x8000 | at(b + 5) % 4);
                } else {
                    // Matrix reads take rows from the index on; the check refuses those past the end.
                    const auto [type, index] =
                        fragment ? reg(at(b), at(b + 1), {Type::Constant, Type::Temporary, Type::Varying})
                                 : reg(at(b), at(b + 1), {Type::Attribute, Type::Constant, Type::Temporary});
                    field(2, static_cast<std::uint64_t>(index));
                    field(1, 0);
                    field(1, at(b + 3));
                    field(1, static_cast<std::uint64_t>(type));
                    field(3, 0);
                }
            } else {
                // An unused source slot is written as eight zero bytes, so every instruction is 24
                // bytes long.
                field(8, 0);
            }
        }
    }
    // Every block still open at the end is closed, innermost first.
    for (std::size_t open = openHasElse.size(); open > 0; --open)
        instruction(0x21, {});
    return out;
}

// Whatever the check lets through must translate to shaders the driver accepts: a program
// refused only by the driver is a hole in the check or the translator.
TEST_F(ShaderFuzz, BytecodeCheckTranslatorAndDriver) {
    log.setQuiet(true);
    platform::Ref<platform::Program3D> program3D = context().createProgram();
    auto checkAndUpload = [&](const ByteArray& program) {
        const std::span<const std::uint8_t> bytes = program.bytes();
        // Byte 6 is the type byte of the header that programFrom writes. Inputs too short to have
        // it are treated as vertex programs.
        const bool vertex = bytes.size() < 7 || bytes[6] != 1;
        const auto type =
            vertex ? ShaderBytecode::ProgramType::Vertex : ShaderBytecode::ProgramType::Fragment;
        const ShaderBytecode::Program decoded = ShaderBytecode::decode(program, type);
        const ShaderBytecode::Program other =
            ShaderBytecode::decode(partner(!vertex), vertex ? ShaderBytecode::ProgramType::Fragment
                                                            : ShaderBytecode::ProgramType::Vertex);
        // The translator refuses what this GPU layer cannot run (cube samplers, for one).
        platform::GlslTranslator::translate(vertex ? decoded : other, vertex ? other : decoded);
        // The driver's error is caught and reported as a failure; left to propagate, platformError
        // would accept it.
        try {
            program3D->upload(vertex ? program : partner(true), vertex ? partner(false) : program);
        } catch (const platform::Error& error) {
            ADD_FAILURE() << "checked and translated, yet refused: " << error.message();
        }
    };

    // Raw bytes, from the assembled corpus.
    Fuzzer sources("shader sources", 1302);
    sources.addCorpus(kCorpus / "assembler");
    Fuzzer raw("shader bytecode", 1302);
    engine::ShaderAssembler assembler;
    // Seeds come from assembling the source corpus, and only sources that assemble contribute one.
    for (const Fuzzer::Input& source : sources.seeds()) {
        const ByteArray program = AssemblerInput(source).assemble(assembler);
        if (program.length() > 0) raw.addSeed(Fuzzer::Input(program.bytes().begin(), program.bytes().end()));
    }
    // There must be at least 8 seeds, so the mutation run starts from a real spread of programs.
    ASSERT_GE(raw.seeds().size(), 8u);
    raw.run(
        1500, [&](std::span<const std::uint8_t> bytes) { checkAndUpload(ByteArray(bytes)); }, platformError);

    // Programs built from recipes, most of which pass the check.
    Fuzzer recipes("shader bytecode recipes", 1308);
    recipes.addCorpus(kCorpus / "bytecode");
    recipes.run(
        1000, [&](std::span<const std::uint8_t> bytes) { checkAndUpload(programFrom(bytes)); },
        platformError);
}

TEST(Fuzz, AtlasDescriptions) {
    Fuzzer fuzzer("atlas descriptions", 1303);
    fuzzer.addCorpus(kCorpus / "atlas");
    fuzzer.addTokens({"<SubTexture ", "/>", "name=\"", "x=\"", "width=\"", "frameX=\"", "frameWidth=\"",
                      "rotated=\"true\"", "\"", "&amp;", "<!--", "-->", "<![CDATA["});
    fuzzer.run(
        3000,
        [](std::span<const std::uint8_t> bytes) {
            const std::string xml(bytes.begin(), bytes.end());
            // A fake 256 × 128 texture with scale 2 stands behind every region the description
            // names.
            auto atlas =
                platform::make<engine::TextureAtlas>(platform::make<FakeTexture>(256, 128, 2.0), xml);
            // Reading each region's width and frame runs the size computations on whatever values
            // the XML gave.
            for (const auto& texture : atlas->getTextures()) {
                (void)texture->width();
                (void)texture->frame();
            }
        },
        platformError);
}

// Lays out a text of every glyph the font has, in a few boxes, sizes and alignments.
void layOutEverything(engine::BitmapFont& font) {
    std::string text;
    // Each id is encoded as UTF-8 by hand. Zero, negatives, values above 0x10ffff and surrogates
    // are skipped because they have no UTF-8 form. For example, 0xe9 becomes 0xc3 0xa9.
    for (std::int32_t id : font.getCharIDs()) {
        if (id <= 0 || id > 0x10ffff || (id >= 0xd800 && id < 0xe000)) continue;
        if (id < 0x80) {
            text += static_cast<char>(id);
        } else if (id < 0x800) {
            text += static_cast<char>(0xc0 | id >> 6);
            text += static_cast<char>(0x80 | (id & 0x3f));
        } else {
            text += id < 0x10000 ? static_cast<char>(0xe0 | id >> 12) : static_cast<char>(0xf0 | id >> 18);
            if (id >= 0x10000) text += static_cast<char>(0x80 | ((id >> 12) & 0x3f));
            text += static_cast<char>(0x80 | ((id >> 6) & 0x3f));
            text += static_cast<char>(0x80 | (id & 0x3f));
        }
    }
    // The sizes cover a negative, an ordinary and a huge font size. The first layout doubles the
    // text, so it has to wrap or scale in the 40 × 30 box.
    for (double size : {-1.0, 12.0, 1e20}) {
        font.arrangeChars(40, 30, text + " " + text, size, "center", "bottom", true, true);
        engine::CharLocation::rechargePool();
        font.arrangeChars(40, 30, text, size, "right", "top", false, false);
        engine::CharLocation::rechargePool();
    }
}

TEST(Fuzz, FontDescriptions) {
    platform::LogCapture log;
    log.setQuiet(true);
    Fuzzer fuzzer("font descriptions", 1304);
    fuzzer.addCorpus(kCorpus / "font");
    fuzzer.addTokens({"<char ", "/>", "id=\"", "xadvance=\"", "xoffset=\"", "lineHeight=\"", "size=\"",
                      "<kerning first=\"97\" second=\"98\" amount=\"", "<info face=\"", "\"", "&#0;"});
    fuzzer.run(
        2000,
        [](std::span<const std::uint8_t> bytes) {
            const std::string xml(bytes.begin(), bytes.end());
            auto font = platform::make<engine::BitmapFont>(platform::make<FakeTexture>(128, 64), xml);
            layOutEverything(*font);
        },
        platformError);
}

TEST(Fuzz, BitmapTextLayout) {
    platform::LogCapture log;
    log.setQuiet(true);
    auto font = platform::make<engine::BitmapFont>(platform::make<FakeTexture>(128, 64),
                                                   engine::MiniBitmapFont::xml());
    Fuzzer fuzzer("bitmap text layout", 1305);
    fuzzer.addCorpus(kCorpus / "layout");
    fuzzer.run(
        3000,
        [&](std::span<const std::uint8_t> bytes) {
            // Bytes 0 to 2 pick width, height and font size from the fuzzer's list of extreme
            // numbers.
            const std::vector<double>& numbers = Fuzzer::extremeNumbers();
            auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : std::uint8_t{0}; };
            const double width = numbers[at(0) % numbers.size()];
            const double height = numbers[at(1) % numbers.size()];
            const double fontSize = numbers[at(2) % numbers.size()];
            const std::uint8_t flags = at(3);
            const char* hAligns[] = {"left", "center", "right", "middle"};
            const char* vAligns[] = {"top", "center", "bottom", ""};
            const std::string text(bytes.begin() +
                                       std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(bytes.size())),
                                   bytes.end());
            // Bits 0 and 1 of byte 3 are the two flags, bits 2 and 3 the horizontal alignment, and
            // bits 4 and 5 the vertical alignment. For example, 0x16 gives flags false and true,
            // "center" and "center".
            font->arrangeChars(width, height, text, fontSize, hAligns[(flags >> 2) & 3],
                               vAligns[(flags >> 4) & 3], flags & 1, flags & 2);
            engine::CharLocation::rechargePool();
        },
        nothingDocumented);
}

class NativeTextFuzz : public TextureFixture {};

// Native text auto-scaled from any size, in boxes of any size the bitmap can hold.
TEST_F(NativeTextFuzz, AutoScaledNativeText) {
    platform::LogCapture log;
    log.setQuiet(true);
    Fuzzer fuzzer("native text layout", 1306);
    fuzzer.addCorpus(kCorpus / "layout");
    fuzzer.run(
        300,
        [&](std::span<const std::uint8_t> bytes) {
            const std::vector<double>& numbers = Fuzzer::extremeNumbers();
            // The box sizes are zero, negative, tiny, infinite or NaN, set after construction.
            const double boxes[] = {0,
                                    -5,
                                    1,
                                    40,
                                    300,
                                    1e-300,
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};
            auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : std::uint8_t{0}; };
            const std::string text(bytes.begin() +
                                       std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(bytes.size())),
                                   bytes.end());
            // The font size comes from byte 2, the width from byte 0, the height from byte 1 and
            // bold from bit 0 of byte 3. The text starts at byte 4.
            auto field =
                platform::make<engine::TextField>(40, 20, text, "Verdana", numbers[at(2) % numbers.size()]);
            field->setWidth(boxes[at(0) % std::size(boxes)]);
            field->setHeight(boxes[at(1) % std::size(boxes)]);
            field->setAutoScale(true);
            field->setBold(at(3) & 1);
            field->redraw();
            // Each field is disposed, so bitmaps do not pile up across iterations.
            field->dispose();
        },
        nothingDocumented);
}

TEST(Fuzz, CompressedTextureHeaders) {
    Fuzzer fuzzer("compressed texture headers", 1307);
    fuzzer.addCorpus(kCorpus / "atf");
    fuzzer.addTokens({"ATF"});
    fuzzer.run(
        3000,
        [](std::span<const std::uint8_t> bytes) {
            // Whatever sizes the header claims, a parsed header must report dimensions no larger
            // than kMaxSize. Refusals come as platform::Error.
            const engine::AtfData data(std::make_shared<ByteArray>(bytes));
            EXPECT_LE(data.width(), engine::AtfData::kMaxSize);
            EXPECT_LE(data.height(), engine::AtfData::kMaxSize);
        },
        platformError);
}

} // namespace
