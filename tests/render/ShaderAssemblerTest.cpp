/*
 * Tests ShaderAssembler, which turns shader text into bytes: its shared lookup tables of opcodes,
 * registers and sampler words, the exact encoding of instructions, swizzles, masks, relative
 * operands and sampler options, the text and trace of each error, per-version register limits, and
 * the debug and verbose traces. Every assembly goes through the Assembly helper, which captures
 * the log quietly and records the bytes, the error text and the traced lines. The register table
 * is static and rebuilt by initregmap for a given version and ignorelimits, so tests that read it
 * call initregmap first. The last tests assemble the programs built from RenderSupport's texture
 * flags and decode them back with ShaderBytecode.
 */
#include "render/ShaderAssembler.h"

#include "platform/Log.h"
#include "platform/ShaderBytecode.h"
#include "render/RenderSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ShaderAssembler;
using platform::ByteArray;
using platform::ShaderBytecode;
using Bytes = std::vector<uint8_t>;

// Copies the ByteArray's bytes into a vector so results compare with EXPECT_EQ.
Bytes bytesOf(const ByteArray& bytes) {
    return {bytes.data(), bytes.data() + bytes.length()};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each successful output starts with one of these 7-byte headers; the vertex and fragment forms
// differ only in the last byte.
const Bytes kVertexHeader{0xa0, 0x01, 0x00, 0x00, 0x00, 0xa1, 0x00};
const Bytes kFragmentHeader{0xa0, 0x01, 0x00, 0x00, 0x00, 0xa1, 0x01};

// Assembles with traces captured and kept off the test output.
struct Assembly {
    // The capture lives only for the constructor, so it holds exactly the lines this one assembly
    // traced.
    explicit Assembly(std::string_view mode, std::string_view source, uint32_t version = 1,
                      bool ignorelimits = false, bool debugging = false, bool verbose = false) {
        platform::LogCapture capture;
        capture.setQuiet(true);
        ShaderAssembler assembler(debugging);
        assembler.setVerbose(verbose);
        bytes = bytesOf(assembler.assemble(mode, source, version, ignorelimits));
        // The returned bytes must match agalcode(), the output the assembler keeps from its last
        // call.
        EXPECT_EQ(bytes, bytesOf(assembler.agalcode()));
        error = assembler.error();
        traces = capture.lines();
    }
    Bytes bytes;
    std::string error;
    std::vector<std::string> traces;
};

// Byte 3 (the swizzle) of the first source field of the first instruction.
uint8_t firstSwizzle(const Bytes& bytes) {
    // The 7 header bytes, the 4-byte opcode word and the 4-byte destination field put the first
    // source field at offset 15.
    return bytes.at(7 + 4 + 4 + 3);
}

TEST(ShaderAssemblerTables, HoldEveryOpcodeRegisterAndSamplerWord) {
    ShaderAssembler assembler;
    EXPECT_TRUE(ShaderAssembler::initialized());
    // Once an assembler exists the opcode and sampler tables are filled; "ted" is absent, and that
    // absence is what the unknown-opcode test relies on.
    EXPECT_EQ(ShaderAssembler::OPMAP().size(), 41u);
    EXPECT_EQ(ShaderAssembler::OPMAP().count("ted"), 0u);
    EXPECT_EQ(ShaderAssembler::SAMPLEMAP().size(), 25u);
    // The register table is filled only by initregmap, so it is called before it is read.
    ShaderAssembler::initregmap(1, false);
    EXPECT_EQ(ShaderAssembler::REGMAP().size(), 16u);

    // The table's emitCode 40 is 0x28, the first byte of every tex instruction encoded below.
    EXPECT_EQ(ShaderAssembler::OPMAP().at("tex").toString(),
              "[OpCode name=\"tex\", numRegister=3, emitCode=40, flags=40]");
    EXPECT_EQ(ShaderAssembler::OPMAP().at("els").flags(), 0x781u);
    EXPECT_EQ(ShaderAssembler::OPMAP().at("kil").emitCode(), 0x27u);
    EXPECT_EQ(ShaderAssembler::REGMAP().at("vc")->toString(),
              "[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, flags=66]");
    EXPECT_EQ(ShaderAssembler::SAMPLEMAP().at("linear").toString(),
              "[Sampler name=\"linear\", flag=\"28\", mask=1]");
}

TEST(ShaderAssemblerTables, AliasesShareTheirRegisterRecord) {
    ShaderAssembler::initregmap(1, false);
    const ShaderAssembler::RegMap& regs = ShaderAssembler::REGMAP();
    const std::pair<const char*, const char*> aliases[] = {{"op", "vo"}, {"i", "vi"},  {"v", "vi"},
                                                           {"fi", "vi"}, {"oc", "fo"}, {"od", "fd"}};
    for (const auto& [alias, name] : aliases) {
        SCOPED_TRACE(alias);
        // An alias maps to the same record pointer as its canonical name, and so reports that
        // name.
        EXPECT_EQ(regs.at(alias), regs.at(name));
        EXPECT_EQ(regs.at(alias)->name(), name);
    }
}

TEST(ShaderAssemblerTables, RangesFollowVersionAndIgnorelimits) {
    struct Case {
        const char* name;
        uint32_t v1, v2;
    };
    const Case cases[] = {{"va", 7, 7},   {"vc", 127, 249}, {"vt", 7, 25}, {"vo", 0, 0}, {"vi", 7, 9},
                          {"fc", 27, 63}, {"ft", 7, 25},    {"fs", 7, 7},  {"fo", 0, 3}, {"fd", 0, 0}};
    // Version 3 gives the same ranges as version 2, and ignorelimits raises every register's range
    // to 1024.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // initregmap is called again for each read because each call replaces the ranges in the
        // shared table.
        ShaderAssembler::initregmap(1, false);
        EXPECT_EQ(ShaderAssembler::REGMAP().at(c.name)->range(), c.v1);
        ShaderAssembler::initregmap(2, false);
        EXPECT_EQ(ShaderAssembler::REGMAP().at(c.name)->range(), c.v2);
        ShaderAssembler::initregmap(3, false);
        EXPECT_EQ(ShaderAssembler::REGMAP().at(c.name)->range(), c.v2);
        ShaderAssembler::initregmap(1, true);
        EXPECT_EQ(ShaderAssembler::REGMAP().at(c.name)->range(), 1024u);
    }
}

TEST(ShaderAssemblerTables, SynonymousSamplerWordsSetTheSameField) {
    ShaderAssembler assembler;
    const ShaderAssembler::SampleMap& words = ShaderAssembler::SAMPLEMAP();
    // repeat/wrap and mipnone/nomip are synonyms: each pair has the same flag and mask.
    EXPECT_EQ(words.at("repeat").flag(), 20u);
    EXPECT_EQ(words.at("repeat").mask(), 1u);
    EXPECT_EQ(words.at("wrap").flag(), 20u);
    EXPECT_EQ(words.at("wrap").mask(), 1u);
    EXPECT_EQ(words.at("mipnone").flag(), 24u);
    EXPECT_EQ(words.at("nomip").flag(), 24u);
    EXPECT_EQ(words.at("mipnone").mask(), 0u);
    EXPECT_EQ(words.at("nomip").mask(), 0u);
}

TEST(ShaderAssembler, EncodesTheQuadVertexProgramByteForByte) {
    const Assembly a("vertex", "m44 op, va0, vc0\nmov v0, va1");
    EXPECT_EQ(a.error, "");
    // Two instructions of 24 bytes each follow the header.
    EXPECT_EQ(a.bytes,
              concat({kVertexHeader,
                      {0x18, 0, 0, 0, 0, 0, 0x0f, 0x03, 0, 0, 0, 0xe4, 0, 0, 0, 0, 0, 0, 0, 0xe4, 1, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0x0f, 0x04, 1, 0, 0, 0xe4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST(ShaderAssembler, EncodesTextureSamplingWithItsOptions) {
    const Assembly clamp("fragment", "tex oc, v0, fs0 <2d, clamp, linear, mipnone>");
    // The sampler field is the last 8 bytes of the tex instruction.
    EXPECT_EQ(clamp.bytes, concat({kFragmentHeader, {0x28, 0, 0, 0, 0, 0, 0x0f, 0x03, 0,    0, 0, 0xe4,
                                                     0x04, 0, 0, 0, 0, 0, 0,    0,    0x05, 0, 0, 0x10}}));

    const Assembly repeat("fragment", "tex oc, v0, fs3 <2d, repeat, miplinear, -0.5>");
    // Taking bytes 7+16 to the end leaves the 8-byte sampler field; its first byte is the sampler
    // number 3, and its third is the bias -0.5 times 8, which is -4, or 0xfc.
    EXPECT_EQ(Bytes(repeat.bytes.begin() + 7 + 16, repeat.bytes.end()),
              (Bytes{0x03, 0, 0xfc, 0, 0x05, 0, 0x10, 0x02}));
}

TEST(ShaderAssembler, EncodesSwizzlesAndWriteMasks) {
    // The expected swizzles fit two bits per component, lowest first, with the last letter
    // repeated: .xy is x,y,y,y, which is 0,1,1,1, or 0x54; .wzyx is 3,2,1,0, or 0x1b; no swizzle
    // gives 0xe4.
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0.x").bytes), 0x00);
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0.xy").bytes), 0x54);
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0.wzyx").bytes), 0x1b);
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0").bytes), 0xe4);
    // Only lower-case letters select components; the rest of the list is ignored.
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0.XY").bytes), 0xe4);
    // Only the z is read, so z,z,z,z, which is 2,2,2,2, gives 0xaa.
    EXPECT_EQ(firstSwizzle(Assembly("fragment", "mov oc, v0.zY").bytes), 0xaa);

    // Byte 2 of the destination field is the write mask, one bit per component: .xz gives 0b0101
    // and .w gives 0b1000.
    EXPECT_EQ(Assembly("fragment", "mov oc.xz, v0").bytes.at(7 + 4 + 2), 0x5);
    EXPECT_EQ(Assembly("fragment", "mov oc.w, v0").bytes.at(7 + 4 + 2), 0x8);
    EXPECT_EQ(Assembly("fragment", "mov oc, v0").bytes.at(7 + 4 + 2), 0xf);
}

TEST(ShaderAssembler, EncodesOperandsOfOpcodesWithoutDestination) {
    // kil has no destination, so its destination field is zero and ft1.x fills the first source
    // field.
    const Assembly kil("fragment", "kil ft1.x");
    EXPECT_EQ(kil.bytes, concat({kFragmentHeader, {0x27, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x00,
                                                   0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

    // ife, els and eif need version 2; els and eif take no operands and encode as the opcode word
    // followed by 20 zero bytes.
    const Assembly conditional("vertex", "mov op, va0\nife vt0.x, vc3\nels\neif", 2);
    EXPECT_EQ(conditional.error, "");
    // Offset 31 is the header plus the 24 bytes of the leading mov.
    EXPECT_EQ(Bytes(conditional.bytes.begin() + 31, conditional.bytes.end()),
              concat({{0x1c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 3, 0, 0, 0xe4, 0x01, 0, 0, 0},
                      {0x20, 0, 0, 0},
                      Bytes(20, 0),
                      {0x21, 0, 0, 0},
                      Bytes(20, 0)}));
}

TEST(ShaderAssembler, EncodesRelativeConstantsWithTheIndexRegisterNumber) {
    // The first source field holds, in order, the index register number 3, the offset 12, the .zw
    // swizzle 0xfe, vc's emitCode 1, vt's emitCode 2 and the .y select 1; the emitCodes are those
    // of the register traces below.
    const Assembly a("vertex", "mov vt0, vc[vt3.y+12].zw");
    EXPECT_EQ(a.error, "");
    // Bytes 7+8 to 7+16 are the first source field of the only instruction.
    EXPECT_EQ(Bytes(a.bytes.begin() + 7 + 8, a.bytes.begin() + 7 + 16),
              (Bytes{3, 0, 12, 0xfe, 1, 2, 0x01, 0x80}));

    // Without digits after its letters the index register is number 0, even when an offset follows.
    const Assembly noDigits("vertex", "mov vt0, vc[va.x+12]");
    // va has emitCode 0 and .x selects 0, and no swizzle on vc gives the default 0xe4.
    EXPECT_EQ(Bytes(noDigits.bytes.begin() + 7 + 8, noDigits.bytes.begin() + 7 + 16),
              (Bytes{0, 0, 12, 0xe4, 1, 0, 0x00, 0x80}));
}

TEST(ShaderAssembler, ReadsSamplerOptionsFromTheMostRecentList) {
    const Assembly a(
        "fragment", "tex ft0, v0, fs0 <cube, linear, nearest, centroid, single, 2.5, junk>\n"
                    "tex ft1, v0, fs1\n"
                    "mov ft2, v0 <3d, mipnearest, anisotropic16x, repeat_u_clamp_v, dxt5, ignoresampler, 1>\n"
                    "tex ft3, v0, fs2\n"
                    "mov oc, ft0");
    ASSERT_EQ(a.error, "");
    auto samplerField = [&](int instruction) {
        // Each instruction takes 24 bytes after the 7-byte header, and its sampler field begins 16
        // bytes in.
        const auto at = a.bytes.begin() + 7 + 24 * instruction + 16;
        return Bytes(at, at + 8);
    };
    // Specials accumulate, other fields take the last word; a word not in the table is a bias (NaN gives 0).
    EXPECT_EQ(samplerField(0), (Bytes{0, 0, 0x00, 0, 0x05, 0x10, 0x03, 0x00}));
    EXPECT_EQ(samplerField(1), (Bytes{1, 0, 0x00, 0, 0x05, 0x10, 0x03, 0x00}));
    // Instruction 3 takes its options from the list on the mov line, since that is the most recent
    // one.
    EXPECT_EQ(samplerField(3), (Bytes{2, 0, 0x08, 0, 0x05, 0x22, 0x34, 0x51}));

    const Assembly bias("fragment", "tex oc, v0, fs0 <0x10, 1e1>");
    // The last bias word wins: 1e1 is 10, and the expected byte 80 equals 10 × 8.
    EXPECT_EQ(bias.bytes.at(7 + 16 + 2), 80);
    const Assembly wide("fragment", "tex oc, v0, fs0 <-1000.9>");
    // -1000.9 × 8 truncates to -8007, and the low byte of -8007 is 0xb9, which the field keeps.
    EXPECT_EQ(wide.bytes.at(7 + 16 + 2), 0xb9);
}

TEST(ShaderAssembler, ReadsOperandsWhereverThePatternFindsThem) {
    // The operand scan skips separators and picks register-like words out of anything.
    const Assembly spaced("vertex", "  mov\top,va0\t// the position\n\n\rmov v0.xyzw ,  va1  ");
    EXPECT_EQ(spaced.error, "");
    EXPECT_EQ(spaced.bytes, Assembly("vertex", "mov op, va0\nmov v0, va1").bytes);

    const Assembly extra("fragment", "mov oc, v0 foo");
    // The stray word raises the operand count, and the error quotes the source line with lines
    // counted from 0.
    EXPECT_EQ(extra.error,
              "error: wrong number of operands. found 4 but expected 2.\n  at line 0 mov oc, v0 foo");
}

TEST(ShaderAssembler, SkipsUnknownOpcodesWithAWarning) {
    const Assembly a("vertex", "MOV op, va0\nted ft0, v0, fs0\n// comment only\nx\nab\n??? what\n    \néé");
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.bytes, kVertexHeader);
    EXPECT_EQ(a.traces, (std::vector<std::string>{"warning: bad line 0: MOV op, va0",
                                                  "warning: bad line 1: ted ft0, v0, fs0",
                                                  "warning: bad line 5: ??? what"}));
}

TEST(ShaderAssembler, ReportsEveryErrorWithItsLine) {
    struct Case {
        const char* mode;
        const char* source;
        uint32_t version;
        std::string error;
    };
    const Case cases[] = {
        {"pixel", "mov oc, v0\nmov oc, v1", 1,
         "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"pixel\".\n  at line 0 mov oc, v0"},
        {"vertex", "mov op, va0\n\n  els  ", 1, "error: opcode requires version 2.\n  at line 1   els  "},
        {"vertex", "eif", 1, "error: opcode requires version 2.\n  at line 0 eif"},
        {"vertex", "ddx vt0, va0", 1, "error: opcode requires version 2.\n  at line 0 ddx vt0, va0"},
        {"vertex", "ddx vt0, va0", 2,
         "error: opcode is only allowed in fragment programs.\n  at line 0 ddx vt0, va0"},
        {"vertex", "kil va0.x", 1,
         "error: opcode is only allowed in fragment programs.\n  at line 0 kil va0.x"},
        {"vertex", "tex vt0, va0, fs0 <2d>", 1,
         "error: opcode is only allowed in fragment programs.\n  at line 0 tex vt0, va0, fs0 <2d>"},
        {"vertex", "m44 op, va0", 1,
         "error: wrong number of operands. found 2 but expected 3.\n  at line 0 m44 op, va0"},
        {"fragment", "mov", 1, "error: wrong number of operands. found 0 but expected 2.\n  at line 0 mov"},
        {"vertex", "mov op, va0\neif vt0", 2,
         "error: wrong number of operands. found 1 but expected 0.\n  at line 1 eif vt0"},
        {"vertex", "mov vt0, vs0", 1,
         "error: could not find register name for operand 1 (vs0).\n  at line 0 mov vt0, vs0"},
        {"vertex", "mov vt0, VA0", 1,
         "error: could not find register name for operand 1 (VA0).\n  at line 0 mov vt0, VA0"},
        {"vertex", "mov vt0, VC[va0.x]", 1,
         "error: could not find register name for operand 1 (VC0).\n  at line 0 mov vt0, VC[va0.x]"},
        {"fragment", "mov oc, va0", 1,
         "error: register operand 1 (va0) only allowed in vertex programs.\n  at line 0 mov oc, va0"},
        {"fragment", "mov oc, vc[va0.x]", 1,
         "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov oc, vc[va0.x]"},
        {"vertex", "mov op, fc0", 1,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 0 mov op, fc0"},
        {"vertex", "mov vt0, vc128", 1,
         "error: register operand 1 (128) index exceeds limit of 128.\n  at line 0 mov vt0, vc128"},
        {"vertex", "mov vt0.xy, va99999999999999999999", 1,
         "error: register operand 1 (99999999999999999999) index exceeds limit of 8.\n"
         "  at line 0 mov vt0.xy, va99999999999999999999"},
        {"fragment", "mov oc1, v0", 1,
         "error: register operand 0 (c1) index exceeds limit of 1.\n  at line 0 mov oc1, v0"},
        {"vertex", "mov vc[va0.x], va0", 1,
         "error: relative can not be destination\n  at line 0 mov vc[va0.x], va0"},
        {"vertex", "mov vt0, vc[vs0.x]", 1, "error: bad index register\n  at line 0 mov vt0, vc[vs0.x]"},
        {"vertex", "mov vt0, vc[va0]", 1, "error: bad index register select\n  at line 0 mov vt0, vc[va0]"},
        {"vertex", "mov vt0, vc[va0.X]", 1,
         "error: bad index register select\n  at line 0 mov vt0, vc[va0.X]"},
        {"vertex", "mov vt0, vc[va0.x+256]", 1,
         "error: index offset 256 out of bounds. [0..255]\n  at line 0 mov vt0, vc[va0.x+256]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // For every case the output is empty and the error text is traced exactly once.
        const Assembly a(c.mode, c.source, c.version);
        EXPECT_EQ(a.error, c.error);
        EXPECT_TRUE(a.bytes.empty());
        // The limit in a message is the range plus one: vc's range of 127 is reported as a limit
        // of 128.
        EXPECT_EQ(a.traces, std::vector<std::string>{c.error});
    }
}

TEST(ShaderAssembler, StopsAtTheFirstError) {
    const Assembly a("vertex", "mov op, va0\nmov vt0, vc200\nMOV what");
    EXPECT_EQ(a.error,
              "error: register operand 1 (200) index exceeds limit of 128.\n  at line 1 mov vt0, vc200");
    EXPECT_EQ(a.traces.size(), 1u);
}

TEST(ShaderAssembler, EnforcesRegisterLimitsPerVersionUnlessIgnored) {
    struct Case {
        const char* mode;
        const char* format; // operand with %u for the index, as the source of "mov"
        bool destination;
        uint32_t v1, v2;
    };
    const Case cases[] = {
        {"vertex", "va%u", false, 7, 7},    {"vertex", "vc%u", false, 127, 249},
        {"vertex", "vt%u", false, 7, 25},   {"vertex", "vo%u", true, 0, 0},
        {"vertex", "v%u", true, 7, 9},      {"fragment", "fc%u", false, 27, 63},
        {"fragment", "ft%u", false, 7, 25}, {"fragment", "fo%u", true, 0, 3},
        {"fragment", "fd%u", true, 0, 0},   {"fragment", "fs%u", false, 7, 7},
    };
    for (const Case& c : cases) {
        for (const uint32_t version : {1u, 2u}) {
            for (const bool ignore : {false, true}) {
                // The highest index allowed equals the register's range, and one more must fail;
                // with vc at version 2, 249 passes and 250 fails with "limit of 250".
                const uint32_t limit = ignore ? 1024 : version == 1 ? c.v1 : c.v2;
                for (const uint32_t index : {limit, limit + 1}) {
                    char operand[32];
                    std::snprintf(operand, sizeof operand, c.format, index);
                    const bool vertex = std::string_view(c.mode) == "vertex";
                    // Output registers go in the destination slot, since a read from them isn't
                    // tested; the others are read as the source of mov.
                    const std::string source =
                        c.destination ? std::string("mov ") + operand + (vertex ? ", va0" : ", v0")
                                      : std::string("mov ") + (vertex ? "vt0, " : "ft0, ") + operand;
                    SCOPED_TRACE(source + " version " + std::to_string(version) +
                                 (ignore ? " ignorelimits" : ""));
                    const Assembly a(c.mode, source, version, ignore);
                    if (index == limit) {
                        EXPECT_EQ(a.error, "");
                    } else {
                        EXPECT_NE(a.error.find("index exceeds limit of " + std::to_string(limit + 1) + ".\n"),
                                  std::string::npos)
                            << a.error;
                    }
                }
            }
        }
    }
}

TEST(ShaderAssembler, AcceptsExactly2048Instructions) {
    std::string source = "mov op, va0\n";
    // One mov plus 2047 adds makes exactly 2048 instructions, so the output is 7 + 24 × 2048 =
    // 49159 bytes.
    for (int i = 1; i < 2048; ++i)
        source += "add vt1, vt1, vc2\n";
    const Assembly full("vertex", source);
    EXPECT_EQ(full.error, "");
    EXPECT_EQ(full.bytes.size(), 7u + 24u * 2048u);

    const Assembly over("vertex", source + "mul vt1, vt1, vc2\n");
    EXPECT_EQ(over.error, "error: too many opcodes. maximum is 2048.\n  at line 2048 mul vt1, vt1, vc2");
    EXPECT_TRUE(over.bytes.empty());
}

TEST(ShaderAssembler, ErrorsDoNotLeakIntoTheNextCall) {
    platform::LogCapture capture;
    capture.setQuiet(true);
    ShaderAssembler assembler;
    // A reused assembler clears the error from its previous call once a call succeeds.
    EXPECT_TRUE(assembler.assemble("vertex", "mov vt0, vc300").length() == 0);
    EXPECT_NE(assembler.error(), "");
    // The last call's limits apply to the next one only when they are asked for again.
    EXPECT_EQ(assembler.assemble("vertex", "mov op, vc300", 1, true).length(), 31u);
    EXPECT_EQ(assembler.error(), "");
    // ignorelimits holds for one call only, so the default limit applies again.
    EXPECT_EQ(assembler.assemble("vertex", "mov op, vc300").length(), 0u);
}

TEST(ShaderAssembler, DebugTracesLookupsAndAHexDump) {
    // Debug mode traces each table lookup, then the warnings, then a hex dump of the bytes that
    // were output.
    const Assembly a("fragment", "tex oc, v0, fs0 <2d, clamp, linear, mipnone>\nfoo", 1, false, true);
    EXPECT_EQ(
        a.traces,
        (std::vector<std::string>{
            "[OpCode name=\"tex\", numRegister=3, emitCode=40, flags=40]",
            "[Register name=\"fo\", longName=\"fragment output\", emitCode=3, range=0, flags=33]",
            "[Register name=\"vi\", longName=\"varying\", emitCode=4, range=7, flags=99]",
            "[Register name=\"fs\", longName=\"texture sampler\", emitCode=5, range=7, flags=34]",
            "null",
            "warning: bad line 1: foo",
            "generated bytecode:\n a0010000 00a10128 00000000 000f0300\n 0000e404 00000000 00000005 000010",
        }));

    const Assembly failed("vertex", "mov", 1, false, true);
    // A failed assembly still traces the dump heading, with no bytes after it.
    EXPECT_EQ(failed.traces.back(), "generated bytecode:");
}

TEST(ShaderAssembler, VerboseTracesEveryEncodingStep) {
    const Assembly a("vertex", "mov vt0, vc[va1.y+3].x\nmov op, va0", 1, false, false, true);
    const std::vector<std::string> expected{
        "emit opcode=[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]",
        "  emit argcode=[Register name=\"vt\", longName=\"vertex temporary\", emitCode=2, range=7, "
        "flags=67][0][15]",
        "IS REL",
        "RELATIVE: type=0==va sel=1==.y idx=1 offset=3",
        "  emit argcode=[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, "
        "flags=66][1][0]",
        "emit opcode=[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]",
        "  emit argcode=[Register name=\"vo\", longName=\"vertex output\", emitCode=3, range=0, "
        "flags=65][0][15]",
        "  emit argcode=[Register name=\"va\", longName=\"vertex attribute\", emitCode=0, range=7, "
        "flags=66][0][228]",
    };
    // The last trace is a timing line whose number varies, so only its prefix is checked.
    ASSERT_EQ(a.traces.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(a.traces.begin(), a.traces.end() - 1), expected);
    EXPECT_EQ(a.traces.back().rfind("ShaderAssembler.assemble time: ", 0), 0u);

    const Assembly sampler("fragment", "tex oc, v0, fs0 <linear, repeat, -0.25, centroid>", 1, false, false,
                           true);
    // The sampler's lines are the eight before the timing line; each option is traced, and a word
    // not in the table is traced again as the bias.
    const std::vector<std::string> samplerLines(sampler.traces.end() - 8, sampler.traces.end() - 1);
    EXPECT_EQ(samplerLines, (std::vector<std::string>{"  emit sampler", "    opt: linear", "    opt: repeat",
                                                      "    opt: -0.25", "    bias: -0.25",
                                                      "    opt: centroid", "    bits: 269549568"}));
}

std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    // Replaces the first match only; if what is absent, find returns npos and std::string::replace
    // throws std::out_of_range.
    return text.replace(text.find(what), what.size(), with);
}

TEST(ShaderAssemblerPrograms, QuadBatchProgramsAssembleAndDecode) {
    using S = ShaderBytecode;
    const std::string plainVertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
    const std::string plainFragment = "mov oc, v0       \n";
    const std::string tintedVertex = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
    const std::string tintedFragment = "tex ft1,  v1, fs0 <?\?\?> \nmul  oc, ft1,  v0       \n";
    const std::string imageVertex = "m44 op, va0, vc1 \nmov v1, va2      \n";
    const std::string imageFragment = "tex  oc,  v1, fs0 <?\?\?> \n";
    // The sizes fix the exact text, trailing spaces included, so the assembler is tested on these
    // strings as written.
    ASSERT_EQ(plainVertex.size(), 36u);
    ASSERT_EQ(plainFragment.size(), 18u);
    ASSERT_EQ(tintedVertex.size(), 54u);
    ASSERT_EQ(tintedFragment.size(), 50u);
    ASSERT_EQ(imageVertex.size(), 36u);
    ASSERT_EQ(imageFragment.size(), 25u);

    for (const std::string& vertex : {plainVertex, tintedVertex, imageVertex}) {
        const Assembly a("vertex", vertex);
        ASSERT_EQ(a.error, "");
        const S::Program program = S::decode(ByteArray(a.bytes), S::ProgramType::Vertex);
        EXPECT_EQ(program.instructions[0].opcode, S::Opcode::M44);
        // Source 1 of the m44 is vc1, so its decoded index is 1.
        EXPECT_EQ(program.instructions[0].sources[1]->index, 1);
        EXPECT_EQ(program.instructions.size(), vertex == tintedVertex ? 3u : 2u);
    }
    const Assembly plain("fragment", plainFragment);
    // A one-source mov ends with an 8-byte zero field in the second source slot.
    EXPECT_EQ(
        plain.bytes,
        concat({kFragmentHeader, {0, 0, 0, 0, 0, 0, 0x0f, 0x03, 0, 0, 0, 0xe4, 0x04, 0, 0, 0}, Bytes(8, 0)}));

    int variants = 0;
    for (const std::string format : {"bgra", "compressed", "compressedAlpha"}) {
        for (const bool mipMapping : {false, true}) {
            for (const bool repeat : {false, true}) {
                for (const std::string smoothing : {"none", "bilinear", "trilinear"}) {
                    const std::string flags =
                        engine::RenderSupport::getTextureLookupFlags(format, mipMapping, repeat, smoothing);
                    S::Sampler expected;
                    // The expected sampler applies the same format, wrap, filter and mipmap rules
                    // as the TextureLookupFlags test in RenderSupportTest.
                    expected.format = format == "compressed"        ? S::SamplerFormat::Dxt1
                                      : format == "compressedAlpha" ? S::SamplerFormat::Dxt5
                                                                    : S::SamplerFormat::Rgba;
                    expected.wrap = repeat ? S::SamplerWrap::Repeat : S::SamplerWrap::Clamp;
                    expected.filter =
                        smoothing == "none" ? S::SamplerFilter::Nearest : S::SamplerFilter::Linear;
                    expected.mipmap = !mipMapping                ? S::SamplerMipmap::None
                                      : smoothing == "trilinear" ? S::SamplerMipmap::Linear
                                                                 : S::SamplerMipmap::Nearest;
                    for (const std::string& source : {tintedFragment, imageFragment}) {
                        SCOPED_TRACE(flags);
                        const Assembly a("fragment", replaceFirst(source, "<?\?\?>", flags));
                        ASSERT_EQ(a.error, "");
                        const S::Program program = S::decode(ByteArray(a.bytes), S::ProgramType::Fragment);
                        const S::Instruction& tex = program.instructions.at(0);
                        EXPECT_EQ(tex.opcode, S::Opcode::Tex);
                        EXPECT_EQ(tex.sources[0], (S::Source{S::RegisterType::Varying, 1, {0, 1, 2, 3}, {}}));
                        EXPECT_EQ(tex.sampler, expected);
                        EXPECT_EQ(program.instructions.back().destination->type, S::RegisterType::Output);
                        ++variants;
                    }
                }
            }
        }
    }
    // 3 formats × 2 mipmap settings × 2 wrap settings × 3 smoothings × 2 fragment sources gives 72
    // assemblies.
    EXPECT_EQ(variants, 72);
}

TEST(ShaderAssemblerPrograms, FragmentFilterStandardProgramsAssemble) {
    const Assembly vertex("vertex", "m44 op, va0, vc0 \nmov v0, va1      \n");
    // Trailing spaces on each line do not change the bytes.
    EXPECT_EQ(vertex.bytes, Assembly("vertex", "m44 op, va0, vc0\nmov v0, va1").bytes);
    const Assembly fragment("fragment", "tex oc, v0, fs0 <2d, clamp, linear, mipnone>");
    EXPECT_EQ(fragment.error, "");
    EXPECT_NO_THROW(ShaderBytecode::decode(ByteArray(vertex.bytes), ShaderBytecode::ProgramType::Vertex));
    EXPECT_NO_THROW(ShaderBytecode::decode(ByteArray(fragment.bytes), ShaderBytecode::ProgramType::Fragment));
}

} // namespace
