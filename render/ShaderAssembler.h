#pragma once

#include "platform/ByteArray.h"
#include "render/OpCode.h"
#include "render/Register.h"
#include "render/Sampler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Turns shader source text into GPU program bytecode, one vertex or fragment program per call.
//
// Source lines read "opc dest, src1, src2 <options>": a three-letter opcode, operands such as vt0,
// va1.xy, vc[va0.x+4].zw or fs0, and for tex the sampler options in angle brackets (the list is
// remembered for later lines without one). Everything from "//" on is a comment. Lines that do not
// start with a known lower-case opcode are skipped with a warning trace.
//
// Bad source never throws: the call returns an empty buffer, error() holds the message followed by
// "\n  at line {i} {line}", and the message is traced.
class ShaderAssembler {
public:
    using OpMap = std::map<std::string, OpCode, std::less<>>;
    using RegMap = std::map<std::string, const Register*, std::less<>>;
    using SampleMap = std::map<std::string, Sampler, std::less<>>;

    static constexpr uint32_t MAX_NESTING = 4;
    static constexpr uint32_t MAX_OPCODES = 2048;

    static constexpr std::string_view FRAGMENT = "fragment";
    static constexpr std::string_view VERTEX = "vertex";

    static constexpr uint32_t SAMPLER_TYPE_SHIFT = 8;
    static constexpr uint32_t SAMPLER_DIM_SHIFT = 12;
    static constexpr uint32_t SAMPLER_SPECIAL_SHIFT = 16;
    static constexpr uint32_t SAMPLER_REPEAT_SHIFT = 20;
    static constexpr uint32_t SAMPLER_MIPMAP_SHIFT = 24;
    static constexpr uint32_t SAMPLER_FILTER_SHIFT = 28;

    static constexpr uint32_t REG_WRITE = 0x1;
    static constexpr uint32_t REG_READ = 0x2;
    static constexpr uint32_t REG_FRAG = 0x20;
    static constexpr uint32_t REG_VERT = 0x40;

    static constexpr uint32_t OP_SCALAR = 0x1;
    static constexpr uint32_t OP_SPECIAL_TEX = 0x8;
    static constexpr uint32_t OP_SPECIAL_MATRIX = 0x10;
    static constexpr uint32_t OP_FRAG_ONLY = 0x20;
    static constexpr uint32_t OP_VERT_ONLY = 0x40;
    static constexpr uint32_t OP_NO_DEST = 0x80;
    static constexpr uint32_t OP_VERSION2 = 0x100;
    static constexpr uint32_t OP_INCNEST = 0x200;
    static constexpr uint32_t OP_DECNEST = 0x400;

    static constexpr std::string_view MOV = "mov";
    static constexpr std::string_view ADD = "add";
    static constexpr std::string_view SUB = "sub";
    static constexpr std::string_view MUL = "mul";
    static constexpr std::string_view DIV = "div";
    static constexpr std::string_view RCP = "rcp";
    static constexpr std::string_view MIN = "min";
    static constexpr std::string_view MAX = "max";
    static constexpr std::string_view FRC = "frc";
    static constexpr std::string_view SQT = "sqt";
    static constexpr std::string_view RSQ = "rsq";
    static constexpr std::string_view POW = "pow";
    static constexpr std::string_view LOG = "log";
    static constexpr std::string_view EXP = "exp";
    static constexpr std::string_view NRM = "nrm";
    static constexpr std::string_view SIN = "sin";
    static constexpr std::string_view COS = "cos";
    static constexpr std::string_view CRS = "crs";
    static constexpr std::string_view DP3 = "dp3";
    static constexpr std::string_view DP4 = "dp4";
    static constexpr std::string_view ABS = "abs";
    static constexpr std::string_view NEG = "neg";
    static constexpr std::string_view SAT = "sat";
    static constexpr std::string_view M33 = "m33";
    static constexpr std::string_view M44 = "m44";
    static constexpr std::string_view M34 = "m34";
    static constexpr std::string_view DDX = "ddx";
    static constexpr std::string_view DDY = "ddy";
    static constexpr std::string_view IFE = "ife";
    static constexpr std::string_view INE = "ine";
    static constexpr std::string_view IFG = "ifg";
    static constexpr std::string_view IFL = "ifl";
    static constexpr std::string_view ELS = "els";
    static constexpr std::string_view EIF = "eif";
    // Declared but never registered: a "ted" line is skipped like any unknown opcode.
    static constexpr std::string_view TED = "ted";
    static constexpr std::string_view KIL = "kil";
    static constexpr std::string_view TEX = "tex";
    static constexpr std::string_view SGE = "sge";
    static constexpr std::string_view SLT = "slt";
    static constexpr std::string_view SGN = "sgn";
    static constexpr std::string_view SEQ = "seq";
    static constexpr std::string_view SNE = "sne";

    static constexpr std::string_view VA = "va";
    static constexpr std::string_view VC = "vc";
    static constexpr std::string_view VT = "vt";
    static constexpr std::string_view VO = "vo";
    static constexpr std::string_view VI = "vi";
    static constexpr std::string_view FC = "fc";
    static constexpr std::string_view FT = "ft";
    static constexpr std::string_view FS = "fs";
    static constexpr std::string_view FO = "fo";
    static constexpr std::string_view FD = "fd";

    static constexpr std::string_view D2 = "2d";
    static constexpr std::string_view D3 = "3d";
    static constexpr std::string_view CUBE = "cube";
    static constexpr std::string_view MIPNEAREST = "mipnearest";
    static constexpr std::string_view MIPLINEAR = "miplinear";
    static constexpr std::string_view MIPNONE = "mipnone";
    static constexpr std::string_view NOMIP = "nomip";
    static constexpr std::string_view NEAREST = "nearest";
    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view ANISOTROPIC2X = "anisotropic2x";
    static constexpr std::string_view ANISOTROPIC4X = "anisotropic4x";
    static constexpr std::string_view ANISOTROPIC8X = "anisotropic8x";
    static constexpr std::string_view ANISOTROPIC16X = "anisotropic16x";
    static constexpr std::string_view CENTROID = "centroid";
    static constexpr std::string_view SINGLE = "single";
    static constexpr std::string_view IGNORESAMPLER = "ignoresampler";
    static constexpr std::string_view REPEAT = "repeat";
    static constexpr std::string_view WRAP = "wrap";
    static constexpr std::string_view CLAMP = "clamp";
    static constexpr std::string_view REPEAT_U_CLAMP_V = "repeat_u_clamp_v";
    static constexpr std::string_view CLAMP_U_REPEAT_V = "clamp_u_repeat_v";
    static constexpr std::string_view RGBA = "rgba";
    static constexpr std::string_view DXT1 = "dxt1";
    static constexpr std::string_view DXT5 = "dxt5";
    static constexpr std::string_view VIDEO = "video";

    // Runs init() when no assembler was made before.
    explicit ShaderAssembler(bool debugging = false);

    // Assembles one program; `mode` is "vertex" or "fragment". Returns the bytecode (also kept as
    // agalcode()), empty when the source was refused; error() then says why.
    platform::ByteArray assemble(std::string_view mode, std::string_view source, uint32_t version = 1,
                                 bool ignorelimits = false);

    const platform::ByteArray& agalcode() const noexcept { return mBytecode; }
    const std::string& error() const noexcept { return mError; }

    // Traces each opcode and register looked up, and a hex dump of every result.
    bool debugEnabled() const noexcept { return mDebugEnabled; }
    void setDebugEnabled(bool value) noexcept { mDebugEnabled = value; }
    // Traces every encoding step and the time each call took.
    bool verbose() const noexcept { return mVerbose; }
    void setVerbose(bool value) noexcept { mVerbose = value; }

    // The tables, shared by every assembler. OPMAP and SAMPLEMAP are filled once by init();
    // REGMAP is refilled by initregmap() at the start of every assemble() call, so it holds the
    // limits of the most recent call.
    static void init();
    static void initregmap(uint32_t version, bool ignorelimits);
    static bool initialized() noexcept;
    static const OpMap& OPMAP();
    static const RegMap& REGMAP();
    static const SampleMap& SAMPLEMAP();

private:
    // Encodes operand j of the current instruction into the bytecode and takes the bits it fills off
    // `budget`; false (with mError set) when the operand is refused.
    bool encodeOperand(std::string token, uint32_t j, const OpCode& opcode, bool fragment,
                       const std::vector<std::string>& options, uint32_t& budget);
    void encodeSampler(uint32_t index, const std::vector<std::string>& options);

    platform::ByteArray mBytecode;
    std::string mError;
    bool mDebugEnabled = false;
    bool mVerbose = false;
};

} // namespace engine
