#pragma once

#include "platform/ByteArray.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// The GPU's program format, and the reader the GPU applies to every uploaded program.
//
// All values are little-endian. A program is a 7-byte header followed by 24 bytes per instruction.
//   Header:      0xa0, u32 version, 0xa1, u8 program type (0 vertex, 1 fragment).
//   Instruction: u32 opcode, destination (4 bytes), source A (8 bytes), source B or sampler (8 bytes).
//                An opcode without destination leaves those 4 bytes zero and puts its first operand
//                in source A; fields an instruction does not use are zero.
//   Destination: u16 index, u8 write mask (bit 0 x ... bit 3 w), u8 register type.
//   Source:      u16 index, u8 offset, u8 swizzle (2 bits per result component, the first in bits 0-1;
//                x=0 ... w=3), u8 register type, u8 index-register type, u16 index-register component
//                OR 0x8000. Without 0x8000 the source is direct and offset and index-register fields
//                are zero. With it the source reads register [index register.component + offset], and
//                the index field holds the index register's number.
//   Sampler:     u16 sampler index, s8 level-of-detail bias times 8, u8 zero, u32 word with the sampler
//                register type 5 in bits 0-3 and 4-bit fields at the shifts below.
//
// decode() takes a program apart and refuses what the GPU cannot run: it throws platform::Error
// with a message that names the fault and, for an instruction, its index and mnemonic.
class ShaderBytecode {
public:
    ShaderBytecode() = delete;

    enum class ProgramType : uint8_t { Vertex = 0, Fragment = 1 };

    enum class RegisterType : uint8_t {
        Attribute = 0,
        Constant = 1,
        Temporary = 2,
        Output = 3,
        Varying = 4,
        Sampler = 5,
        DepthOutput = 6,
    };

    // Codes 0x22 to 0x26 are unused.
    enum class Opcode : uint32_t {
        Mov = 0x00,
        Add = 0x01,
        Sub = 0x02,
        Mul = 0x03,
        Div = 0x04,
        Rcp = 0x05,
        Min = 0x06,
        Max = 0x07,
        Frc = 0x08,
        Sqt = 0x09,
        Rsq = 0x0a,
        Pow = 0x0b,
        Log = 0x0c,
        Exp = 0x0d,
        Nrm = 0x0e,
        Sin = 0x0f,
        Cos = 0x10,
        Crs = 0x11,
        Dp3 = 0x12,
        Dp4 = 0x13,
        Abs = 0x14,
        Neg = 0x15,
        Sat = 0x16,
        M33 = 0x17,
        M44 = 0x18,
        M34 = 0x19,
        Ddx = 0x1a,
        Ddy = 0x1b,
        Ife = 0x1c,
        Ine = 0x1d,
        Ifg = 0x1e,
        Ifl = 0x1f,
        Els = 0x20,
        Eif = 0x21,
        Kil = 0x27,
        Tex = 0x28,
        Sge = 0x29,
        Slt = 0x2a,
        Sgn = 0x2b,
        Seq = 0x2c,
        Sne = 0x2d,
    };

    enum class SamplerFormat : uint8_t { Rgba = 0, Dxt1 = 1, Dxt5 = 2, Video = 3 };
    enum class SamplerDimension : uint8_t { Flat = 0, Cube = 1, Volume = 2 };
    enum class SamplerWrap : uint8_t { Clamp = 0, Repeat = 1, ClampURepeatV = 2, RepeatUClampV = 3 };
    enum class SamplerMipmap : uint8_t { None = 0, Nearest = 1, Linear = 2 };
    enum class SamplerFilter : uint8_t {
        Nearest = 0,
        Linear = 1,
        Anisotropic2x = 2,
        Anisotropic4x = 3,
        Anisotropic8x = 4,
        Anisotropic16x = 5,
    };

    static constexpr uint8_t MAGIC = 0xa0;
    static constexpr uint8_t TYPE_MARKER = 0xa1;
    static constexpr uint32_t HEADER_SIZE = 7;
    static constexpr uint32_t INSTRUCTION_SIZE = 24;
    static constexpr uint32_t MAX_INSTRUCTIONS = 2048;
    static constexpr uint16_t RELATIVE_FLAG = 0x8000;

    // Shifts of the 4-bit fields of the sampler word.
    static constexpr uint32_t SAMPLER_FORMAT_SHIFT = 8;
    static constexpr uint32_t SAMPLER_DIMENSION_SHIFT = 12;
    static constexpr uint32_t SAMPLER_SPECIAL_SHIFT = 16;
    static constexpr uint32_t SAMPLER_WRAP_SHIFT = 20;
    static constexpr uint32_t SAMPLER_MIPMAP_SHIFT = 24;
    static constexpr uint32_t SAMPLER_FILTER_SHIFT = 28;

    // Bits of the sampler's special field.
    static constexpr uint8_t SAMPLER_CENTROID = 0x1;
    static constexpr uint8_t SAMPLER_SINGLE = 0x2;
    static constexpr uint8_t SAMPLER_IGNORE = 0x4;

    struct Destination {
        RegisterType type = RegisterType::Temporary;
        uint16_t index = 0;
        // Bit 0 x, bit 1 y, bit 2 z, bit 3 w; never 0.
        uint8_t mask = 0xf;
        bool operator==(const Destination&) const = default;
    };

    // The register that a relative source adds to its offset: [type index].component + offset.
    struct Relative {
        RegisterType type = RegisterType::Attribute;
        uint16_t index = 0;
        uint8_t component = 0;
        uint8_t offset = 0;
        bool operator==(const Relative&) const = default;
    };

    struct Source {
        RegisterType type = RegisterType::Temporary;
        // For a relative source: unused (0); the register read is [relative] + relative->offset.
        uint16_t index = 0;
        // The component read for each result component, 0 x ... 3 w.
        std::array<uint8_t, 4> swizzle{0, 1, 2, 3};
        std::optional<Relative> relative;
        bool operator==(const Source&) const = default;
    };

    struct Sampler {
        uint16_t index = 0;
        SamplerFormat format = SamplerFormat::Rgba;
        SamplerDimension dimension = SamplerDimension::Flat;
        // OR of SAMPLER_CENTROID, SAMPLER_SINGLE and SAMPLER_IGNORE.
        uint8_t flags = 0;
        SamplerWrap wrap = SamplerWrap::Clamp;
        SamplerMipmap mipmap = SamplerMipmap::None;
        SamplerFilter filter = SamplerFilter::Nearest;
        // Level-of-detail bias, a multiple of 1/8 in [-16, 15.875].
        double bias = 0.0;
        bool operator==(const Sampler&) const = default;
    };

    struct Instruction {
        Opcode opcode = Opcode::Mov;
        // The three-letter mnemonic, e.g. "m44".
        std::string_view name;
        // Absent for kil, the conditionals ife, ine, ifg, ifl and for els and eif.
        std::optional<Destination> destination;
        // The operands read, in order: sources[0] is field A, sources[1] field B. Matrix opcodes read
        // their matrix from consecutive registers starting at sources[1] (m44 four, m33 and m34 three).
        std::array<std::optional<Source>, 2> sources;
        // Only for tex, whose field B is the sampler.
        std::optional<Sampler> sampler;
        bool operator==(const Instruction&) const = default;
    };

    struct Program {
        uint32_t version = 1;
        ProgramType type = ProgramType::Vertex;
        std::vector<Instruction> instructions;
        bool operator==(const Program&) const = default;
    };

    // Decodes and validates a whole program, which must be of the expected type. Accepts versions
    // 1 and 2 with their register limits; a vertex program must write the position output.
    static Program decode(const ByteArray& bytes, ProgramType expected);

    // The highest register index of a type in a program of this type and version; -1 when the
    // program type has no such register.
    static int registerLimit(RegisterType type, ProgramType program, uint32_t version);
};

} // namespace platform
