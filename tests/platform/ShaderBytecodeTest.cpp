/*
 * Tests ShaderBytecode::decode on programs assembled byte by byte here. Each has a 7-byte header
 * followed by 24-byte instructions: a 4-byte opcode, a 4-byte destination field and two 8-byte
 * source fields, the second of which may hold a sampler. The early tests check decoded opcodes,
 * registers, swizzles, masks, relative addressing and sampler options. The later ones check each
 * refusal by its exact platform::Error message, as well as register limits per version, pairing of
 * ife, els and eif, and the 2048-instruction limit. vertex() starts every vertex program with a
 * position write, so instruction numbers in vertex messages start at 1.
 */
#include "platform/ShaderBytecode.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::ByteArray;
using platform::ShaderBytecode;
using Type = ShaderBytecode::ProgramType;
using Reg = ShaderBytecode::RegisterType;
using Op = ShaderBytecode::Opcode;

using Field4 = std::array<uint8_t, 4>;
using Field8 = std::array<uint8_t, 8>;

constexpr Field4 kNoDest{};
constexpr Field8 kNone{};

// Destination field: the register index low byte first, then the write mask, then the register
// type. The tests use type 0 attribute, 1 constant, 2 temporary, 3 output, 4 varying, 5 sampler
// and 6 depth output.
Field4 dest(uint16_t index, uint8_t mask, uint8_t type) {
    return {uint8_t(index), uint8_t(index >> 8), mask, type};
}

// Direct source: index, a zero offset, a swizzle with two bits per component (x in the lowest
// two), the type, and three zero bytes. 0xe4 reads components 0, 1, 2, 3 in order and 0x54 reads
// 0, 1, 1, 1.
Field8 src(uint16_t index, uint8_t swizzle, uint8_t type) {
    return {uint8_t(index), uint8_t(index >> 8), 0, swizzle, type, 0, 0, 0};
}

// Relative source: the first two bytes hold the index register's number, then come the offset, the
// swizzle, type 1 (constant), the index register's type and component, and 0x80, whose top bit
// marks relative addressing.
Field8 rel(uint16_t indexRegister, uint8_t offset, uint8_t swizzle, uint8_t indexType, uint8_t component) {
    return {
        uint8_t(indexRegister), uint8_t(indexRegister >> 8), offset, swizzle, 1, indexType, component, 0x80};
}

// Sampler field: the index, a bias as a signed byte in eighths (0xfc is -0.5 and 0x7f is 15.875),
// a zero byte, and a 32-bit options word low byte first.
Field8 sampler(uint16_t index, uint8_t bias, uint32_t word) {
    return {uint8_t(index),      uint8_t(index >> 8), bias, 0, uint8_t(word), uint8_t(word >> 8),
            uint8_t(word >> 16), uint8_t(word >> 24)};
}

// Builds a program byte by byte, independently of the assembler.
struct Program {
    std::vector<uint8_t> bytes;

    // Header: 0xa0, the version as four bytes low first, 0xa1, then the program type (0 vertex, 1
    // fragment).
    Program(uint32_t version, uint8_t type)
        : bytes{0xa0,
                uint8_t(version),
                uint8_t(version >> 8),
                uint8_t(version >> 16),
                uint8_t(version >> 24),
                0xa1,
                type} {}

    // Writes the opcode as four bytes low first, then the three fields, and returns *this so
    // instructions can be chained.
    Program& op(uint32_t code, Field4 d, Field8 a, Field8 b) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(code >> 8 * i));
        bytes.insert(bytes.end(), d.begin(), d.end());
        bytes.insert(bytes.end(), a.begin(), a.end());
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }

    ByteArray build() const { return ByteArray(bytes); }
};

// Every vertex program must write the position; this line does so.
Program vertex(uint32_t version = 1) {
    // op returns a reference, so std::move makes the return a move of the bytes rather than a
    // copy.
    return std::move(Program(version, 0).op(0x00, dest(0, 0xf, 3), src(0, 0xe4, 0), kNone));
}

Program fragment(uint32_t version = 1) {
    return Program(version, 1);
}

TEST(ShaderBytecode, DecodesTheQuadVertexProgram) {
    // m44 op, va0, vc0 / mov v0, va1
    const ByteArray bytes = Program(1, 0)
                                .op(0x18, dest(0, 0xf, 3), src(0, 0xe4, 0), src(0, 0xe4, 1))
                                .op(0x00, dest(0, 0xf, 4), src(1, 0xe4, 0), kNone)
                                .build();
    const ShaderBytecode::Program program = ShaderBytecode::decode(bytes, Type::Vertex);
    EXPECT_EQ(program.version, 1u);
    EXPECT_EQ(program.type, Type::Vertex);
    ASSERT_EQ(program.instructions.size(), 2u);

    const ShaderBytecode::Instruction& m44 = program.instructions[0];
    EXPECT_EQ(m44.opcode, Op::M44);
    EXPECT_EQ(m44.name, "m44");
    EXPECT_EQ(m44.destination, (ShaderBytecode::Destination{Reg::Output, 0, 0xf}));
    EXPECT_EQ(m44.sources[0], (ShaderBytecode::Source{Reg::Attribute, 0, {0, 1, 2, 3}, std::nullopt}));
    EXPECT_EQ(m44.sources[1], (ShaderBytecode::Source{Reg::Constant, 0, {0, 1, 2, 3}, std::nullopt}));
    EXPECT_FALSE(m44.sampler);

    const ShaderBytecode::Instruction& mov = program.instructions[1];
    EXPECT_EQ(mov.name, "mov");
    EXPECT_EQ(mov.destination, (ShaderBytecode::Destination{Reg::Varying, 0, 0xf}));
    EXPECT_EQ(mov.sources[0]->index, 1);
    // mov has one source, so the all-zero second field decodes to no source.
    EXPECT_FALSE(mov.sources[1]);
}

TEST(ShaderBytecode, DecodesSamplerOptionsBiasSwizzleAndMask) {
    // The options word read by nibbles from bit 0: register type, then bits 8-11 format, 12-15
    // dimension, 16-19 special flags, 20-23 wrap, 24-27 mipmap, 28-31 filter. So 0x52351305 gives
    // format 3, dimension 1, special 5, wrap 3, mipmap 2 and filter 5.
    const ByteArray bytes = fragment()
                                .op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0x00, 0x10000005))
                                .op(0x28, dest(1, 0x5, 2), src(2, 0x54, 4), sampler(3, 0xfc, 0x02100005))
                                .op(0x28, dest(1, 0x1, 2), src(2, 0x00, 4), sampler(7, 0x7f, 0x52351305))
                                .build();
    const auto instructions = ShaderBytecode::decode(bytes, Type::Fragment).instructions;

    using S = ShaderBytecode;
    EXPECT_EQ(instructions[0].sampler,
              (S::Sampler{0, S::SamplerFormat::Rgba, S::SamplerDimension::Flat, 0, S::SamplerWrap::Clamp,
                          S::SamplerMipmap::None, S::SamplerFilter::Linear, 0.0}));
    EXPECT_EQ(instructions[1].sampler,
              (S::Sampler{3, S::SamplerFormat::Rgba, S::SamplerDimension::Flat, 0, S::SamplerWrap::Repeat,
                          S::SamplerMipmap::Linear, S::SamplerFilter::Nearest, -0.5}));
    EXPECT_EQ(instructions[2].sampler,
              (S::Sampler{7, S::SamplerFormat::Video, S::SamplerDimension::Cube,
                          S::SAMPLER_CENTROID | S::SAMPLER_IGNORE, S::SamplerWrap::RepeatUClampV,
                          S::SamplerMipmap::Linear, S::SamplerFilter::Anisotropic16x, 15.875}));

    EXPECT_EQ(instructions[1].destination->mask, 0x5);
    EXPECT_EQ(instructions[1].sources[0]->swizzle, (std::array<uint8_t, 4>{0, 1, 1, 1}));
    EXPECT_EQ(instructions[2].sources[0]->swizzle, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST(ShaderBytecode, DecodesRelativeSourcesAndOperandsWithoutDestination) {
    // mov vt0, vc[vt3.w+200].zyx, then the conditional ife vt0.x, va1 in version 2
    const ByteArray bytes = vertex(2)
                                .op(0x00, dest(0, 0xf, 2), rel(3, 200, 0x1b, 2, 3), kNone)
                                .op(0x1c, kNoDest, src(0, 0x00, 2), src(1, 0xe4, 0))
                                .op(0x21, kNoDest, kNone, kNone)
                                .build();
    const auto instructions = ShaderBytecode::decode(bytes, Type::Vertex).instructions;
    // There are four instructions because vertex(2) already holds the position write. ife has no
    // destination and eif has no operands, so their fields are all zero.
    ASSERT_EQ(instructions.size(), 4u);

    const ShaderBytecode::Source& relative = *instructions[1].sources[0];
    EXPECT_EQ(relative.type, Reg::Constant);
    EXPECT_EQ(relative.swizzle, (std::array<uint8_t, 4>{3, 2, 1, 0}));
    EXPECT_EQ(relative.relative, (ShaderBytecode::Relative{Reg::Temporary, 3, 3, 200}));

    EXPECT_FALSE(instructions[2].destination);
    EXPECT_EQ(instructions[2].sources[0]->type, Reg::Temporary);
    EXPECT_EQ(instructions[2].sources[1]->type, Reg::Attribute);
    EXPECT_EQ(instructions[3].opcode, Op::Eif);
    EXPECT_FALSE(instructions[3].sources[0]);
}

TEST(ShaderBytecode, AcceptsEveryRegisterUpToItsLimitPerVersion) {
    struct Case {
        Type program;
        uint8_t type;
        uint16_t v1, v2;
    };
    // v1 and v2 are the highest index accepted in versions 1 and 2. Each is decoded once and one
    // above it must fail; for example, vertex constants pass at 127 and fail at 128 in version 1,
    // and pass at 249 and fail at 250 in version 2.
    const Case cases[] = {
        {Type::Vertex, 0, 7, 7},   {Type::Vertex, 1, 127, 249}, {Type::Vertex, 2, 7, 25},
        {Type::Vertex, 4, 7, 9},   {Type::Fragment, 1, 27, 63}, {Type::Fragment, 2, 7, 25},
        {Type::Fragment, 4, 7, 9}, {Type::Fragment, 5, 7, 7},
    };
    for (const Case& c : cases) {
        for (uint32_t version : {1u, 2u}) {
            const uint16_t limit = version == 1 ? c.v1 : c.v2;
            const uint8_t pt = uint8_t(c.program);
            auto withIndex = [&](uint16_t index) {
                Program p = c.program == Type::Vertex ? vertex(version) : fragment(version);
                // Type 5 is tested through a tex instruction's sampler field, because a sampler
                // register cannot be read as a plain source.
                if (c.type == 5)
                    p.op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(index, 0, 5));
                else
                    p.op(0x00, dest(0, 0xf, 2), src(index, 0xe4, c.type), kNone);
                return p.build();
            };
            SCOPED_TRACE("program " + std::to_string(pt) + " type " + std::to_string(c.type) + " version " +
                         std::to_string(version));
            EXPECT_NO_THROW(ShaderBytecode::decode(withIndex(limit), c.program));
            EXPECT_THROW(ShaderBytecode::decode(withIndex(limit + 1), c.program), platform::Error);
        }
    }
}

TEST(ShaderBytecode, RefusesInvalidProgramsNamingTheFault) {
    struct Case {
        const char* name;
        ByteArray bytes;
        Type expected;
        std::string message;
    };
    // The program is taken by value, so each case changes one byte of its own copy.
    auto mutated = [](Program p, size_t at, uint8_t value) {
        p.bytes.at(at) = value;
        return p.build();
    };
    // Every message is this prefix followed by the fault. Instruction faults name the
    // instruction's number and opcode, then the field (destination, source 1 or 2, index register
    // or sampler).
    const std::string prefix = "Invalid shader bytecode: ";
    // Each case breaks one thing in an otherwise valid program. Bytes 0 and 5 are the two header
    // markers, byte 1 is the low byte of the version, and byte 6 is the type. m44 reads four
    // consecutive constants, 125 to 128, so the last is one past 127. Fields beyond an opcode's
    // operands must be all zero, and a direct source must keep its offset and index-register bytes
    // at zero.
    const Case cases[] = {
        {"empty", ByteArray{}, Type::Vertex, "the program has 0 bytes, fewer than the 7 of its header"},
        {"magic", mutated(vertex(), 0, 0xa2), Type::Vertex, "the header does not start a shader program"},
        {"marker", mutated(vertex(), 5, 0x00), Type::Vertex, "the header does not start a shader program"},
        {"version", mutated(vertex(), 1, 3), Type::Vertex, "version 3 is not supported (1 or 2 expected)"},
        {"program type", mutated(vertex(), 6, 2), Type::Vertex, "the program type 2 is unknown"},
        {"other type", fragment().build(), Type::Vertex,
         "a vertex program was expected but the header says fragment"},
        {"partial instruction",
         [] {
             // Dropping the last byte leaves 23 bytes after the header, one short of a whole
             // instruction.
             Program p = vertex();
             p.bytes.pop_back();
             return p.build();
         }(),
         Type::Vertex, "the 23 bytes after the header are not a whole number of 24-byte instructions"},
        {"no position", Program(1, 0).build(), Type::Vertex,
         "the vertex program never writes the position output"},
        {"unknown opcode", vertex().op(0x22, kNoDest, kNone, kNone).build(), Type::Vertex,
         "instruction 1: unknown opcode 0x22"},
        {"version 2 opcode", fragment().op(0x1a, dest(0, 0xf, 2), src(0, 0xe4, 2), kNone).build(),
         Type::Fragment, "instruction 0 (ddx): the opcode needs version 2"},
        {"tex in vertex", vertex().op(0x28, dest(0, 0xf, 2), src(0, 0xe4, 0), sampler(0, 0, 5)).build(),
         Type::Vertex, "instruction 1 (tex): texture sampling is only allowed in fragment programs"},
        {"kil in vertex", vertex().op(0x27, kNoDest, src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (kil): the opcode is only allowed in fragment programs"},
        {"write constant", vertex().op(0x00, dest(0, 0xf, 1), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: a constant register cannot be written in vertex programs"},
        {"write attribute", vertex().op(0x00, dest(0, 0xf, 0), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: an attribute register cannot be written in vertex programs"},
        {"write varying in fragment", fragment().op(0x00, dest(0, 0xf, 4), src(0, 0xe4, 4), kNone).build(),
         Type::Fragment,
         "instruction 0 (mov): destination: a varying register cannot be written in fragment programs"},
        {"read output", vertex().op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 3), kNone).build(), Type::Vertex,
         "instruction 1 (mov): source 1: an output register cannot be read"},
        {"read sampler", fragment().op(0x00, dest(0, 0xf, 3), src(0, 0xe4, 5), kNone).build(), Type::Fragment,
         "instruction 0 (mov): source 1: a sampler register cannot be read"},
        {"attribute in fragment", fragment().op(0x00, dest(0, 0xf, 3), src(0, 0xe4, 0), kNone).build(),
         Type::Fragment, "instruction 0 (mov): source 1: fragment programs have no attribute registers"},
        {"depth in vertex", vertex().op(0x00, dest(0, 0xf, 6), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: vertex programs have no depth output registers"},
        {"unknown register type", vertex().op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 9), kNone).build(),
         Type::Vertex, "instruction 1 (mov): source 1: unknown register type 9"},
        {"output index", vertex().op(0x00, dest(1, 0xf, 3), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: output register 1 is out of range (0 to 0 in version 1)"},
        {"matrix past the end",
         vertex().op(0x18, dest(0, 0xf, 3), src(0, 0xe4, 0), src(125, 0xe4, 1)).build(), Type::Vertex,
         "instruction 1 (m44): source 2: constant register 128 is out of range (0 to 127 in version 1)"},
        {"empty mask", vertex().op(0x00, dest(0, 0x0, 2), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: write mask 0 is not between 1 and 15"},
        {"wide mask", vertex().op(0x00, dest(0, 0x1f, 2), src(0, 0xe4, 0), kNone).build(), Type::Vertex,
         "instruction 1 (mov): destination: write mask 31 is not between 1 and 15"},
        {"kil with destination", fragment().op(0x27, dest(0, 0xf, 2), src(0, 0xe4, 2), kNone).build(),
         Type::Fragment, "instruction 0 (kil): destination: the opcode has none, but the field is not zero"},
        {"unused source", vertex().op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 0), src(0, 0xe4, 0)).build(),
         Type::Vertex, "instruction 1 (mov): source 2: the opcode has none, but the field is not zero"},
        {"direct with offset", vertex().op(0x00, dest(0, 0xf, 2), {0, 0, 7, 0xe4, 1, 0, 0, 0}, kNone).build(),
         Type::Vertex,
         "instruction 1 (mov): source 1: direct, but its offset and index-register fields are not zero"},
        {"relative in fragment", fragment().op(0x00, dest(0, 0xf, 3), rel(0, 0, 0xe4, 2, 0), kNone).build(),
         Type::Fragment,
         "instruction 0 (mov): source 1: relative addressing is only allowed in vertex programs"},
        {"relative temporary",
         vertex().op(0x00, dest(0, 0xf, 2), {0, 0, 0, 0xe4, 2, 0, 0, 0x80}, kNone).build(), Type::Vertex,
         "instruction 1 (mov): source 1: only constant registers can be read relatively"},
        {"relative varying",
         vertex().op(0x00, dest(0, 0xf, 2), {0, 0, 0, 0xe4, 4, 0, 0, 0x80}, kNone).build(), Type::Vertex,
         "instruction 1 (mov): source 1: only constant registers can be read relatively"},
        {"varying as index", vertex().op(0x00, dest(0, 0xf, 2), rel(0, 0, 0xe4, 4, 0), kNone).build(),
         Type::Vertex, "instruction 1 (mov): source 1 index register: a varying register cannot index"},
        {"output as index", vertex().op(0x00, dest(0, 0xf, 2), rel(0, 0, 0xe4, 3, 0), kNone).build(),
         Type::Vertex, "instruction 1 (mov): source 1 index register: an output register cannot index"},
        {"index register range", vertex().op(0x00, dest(0, 0xf, 2), rel(8, 0, 0xe4, 0, 0), kNone).build(),
         Type::Vertex,
         "instruction 1 (mov): source 1 index register: attribute register 8 is out of range (0 to 7 in "
         "version 1)"},
        {"index component", vertex().op(0x00, dest(0, 0xf, 2), rel(0, 0, 0xe4, 0, 4), kNone).build(),
         Type::Vertex, "instruction 1 (mov): source 1 index register: component 4 is not between 0 and 3"},
        {"sampler type",
         fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0, 0x10000004)).build(),
         Type::Fragment, "instruction 0 (tex): sampler: the field does not hold a sampler register"},
        {"sampler filter",
         fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0, 0x60000005)).build(),
         Type::Fragment, "instruction 0 (tex): sampler: unknown filter 6"},
        {"sampler dimension",
         fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0, 0x3005)).build(), Type::Fragment,
         "instruction 0 (tex): sampler: unknown dimension 3"},
        {"sampler mipmap",
         fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0, 0x03000005)).build(),
         Type::Fragment, "instruction 0 (tex): sampler: unknown mipmap mode 3"},
        {"sampler special",
         fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(0, 0, 0x80005)).build(),
         Type::Fragment, "instruction 0 (tex): sampler: unknown special flags 8"},
        {"sampler index", fragment().op(0x28, dest(0, 0xf, 3), src(0, 0xe4, 4), sampler(8, 0, 5)).build(),
         Type::Fragment,
         "instruction 0 (tex): sampler: sampler register 8 is out of range (0 to 7 in version 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ShaderBytecode::decode(c.bytes, c.expected);
            // decode must throw; reaching this line means a bad program was accepted.
            ADD_FAILURE() << "decoded";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.message(), prefix + c.message);
        }
    }
}

TEST(ShaderBytecode, ConditionalsMustPair) {
    // Version 2 vertex programs whose body is the conditionals named, one letter each: i ife,
    // e els, f eif, m a mov between them.
    auto program = [](std::string_view shape) {
        Program p = vertex(2);
        for (char c : shape) {
            if (c == 'i') p.op(0x1c, kNoDest, src(0, 0, 0), src(0, 0x55, 0));
            if (c == 'e') p.op(0x20, kNoDest, kNone, kNone);
            if (c == 'f') p.op(0x21, kNoDest, kNone, kNone);
            if (c == 'm') p.op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 0), kNone);
        }
        return p.build();
    };
    // Nested ife blocks, consecutive blocks and an empty body all pass; an empty body still holds
    // the position write.
    for (std::string_view paired : {"imf", "imemf", "iimfemf", "ifif", ""})
        EXPECT_NO_THROW(ShaderBytecode::decode(program(paired), Type::Vertex)) << paired;

    struct Case {
        std::string_view shape;
        std::string message;
    };
    // The first letter of a shape is instruction 1. An unclosed ife is reported at that ife; in
    // "iimf" the inner one is closed, so the outer one at instruction 1 is named. A stray eif or
    // els is reported where it appears, and a second els names the ife it belongs to.
    const Case unpaired[] = {
        {"im", "instruction 1 (ife): the conditional is never closed by eif"},
        {"iimf", "instruction 1 (ife): the conditional is never closed by eif"},
        {"f", "instruction 1 (eif): there is no open conditional to close"},
        {"imff", "instruction 4 (eif): there is no open conditional to close"},
        {"me", "instruction 2 (els): there is no open conditional to continue"},
        {"ieef", "instruction 3 (els): the conditional opened at instruction 1 (ife) already has an els"},
    };
    for (const Case& c : unpaired) {
        try {
            ShaderBytecode::decode(program(c.shape), Type::Vertex);
            ADD_FAILURE() << c.shape << " decoded";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.message(), "Invalid shader bytecode: " + c.message) << c.shape;
        }
    }
}

TEST(ShaderBytecode, RefusesMoreThan2048Instructions) {
    Program p = vertex();
    // vertex() already holds one instruction, so 2047 more reach the limit of 2048 exactly.
    for (int i = 1; i < 2048; ++i)
        p.op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 0), kNone);
    EXPECT_EQ(ShaderBytecode::decode(p.build(), Type::Vertex).instructions.size(), 2048u);
    // One more makes 2049, which must be refused.
    p.op(0x00, dest(0, 0xf, 2), src(0, 0xe4, 0), kNone);
    try {
        ShaderBytecode::decode(p.build(), Type::Vertex);
        ADD_FAILURE() << "decoded";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(),
                  "Invalid shader bytecode: the program has 2049 instructions, more than the limit of 2048");
    }
}

} // namespace
