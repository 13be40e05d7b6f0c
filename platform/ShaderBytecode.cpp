/*
 * Decodes and checks shader programs given as bytes, throwing Error with an "Invalid shader
 * bytecode" message at the first problem. decode checks the header: a magic byte, a little-endian
 * version of 1 or 2 in bytes 1 to 4, a type marker in byte 5 and the program type in byte 6. It
 * then splits the body into fixed-size instructions. Each instruction goes to a fresh
 * InstructionReader, which looks up its operand shape in kOpcodes and checks every register
 * against registerLimit for that program type and version. ConditionalNesting follows the
 * conditionals across instructions. At the end, a vertex program must have written its output
 * register.
 */
#include "platform/ShaderBytecode.h"

#include "platform/Error.h"

#include <cstdio>
#include <string>

namespace platform {

namespace {

using Opcode = ShaderBytecode::Opcode;
using ProgramType = ShaderBytecode::ProgramType;
using RegisterType = ShaderBytecode::RegisterType;

// One opcode's operand shape. `destination` is true when it writes a register, `sources` counts
// its source fields, `sampler` means its second source field holds a sampler, and `version2` and
// `fragmentOnly` restrict where it may appear.
struct OpcodeInfo {
    Opcode opcode;
    std::string_view name;
    bool destination;
    int sources;
    bool sampler;
    bool version2;
    bool fragmentOnly;
    // Consecutive registers read by the second source (matrix rows), 1 otherwise.
    int rows;
};

// Table order does not matter: findOpcode searches it linearly by numeric code. Only m33, m34 and
// m44 read more than one row. For example, m44's second source reads four consecutive registers,
// so index + 3 must also exist.
constexpr OpcodeInfo kOpcodes[] = {
    {Opcode::Mov, "mov", true, 1, false, false, false, 1},
    {Opcode::Add, "add", true, 2, false, false, false, 1},
    {Opcode::Sub, "sub", true, 2, false, false, false, 1},
    {Opcode::Mul, "mul", true, 2, false, false, false, 1},
    {Opcode::Div, "div", true, 2, false, false, false, 1},
    {Opcode::Rcp, "rcp", true, 1, false, false, false, 1},
    {Opcode::Min, "min", true, 2, false, false, false, 1},
    {Opcode::Max, "max", true, 2, false, false, false, 1},
    {Opcode::Frc, "frc", true, 1, false, false, false, 1},
    {Opcode::Sqt, "sqt", true, 1, false, false, false, 1},
    {Opcode::Rsq, "rsq", true, 1, false, false, false, 1},
    {Opcode::Pow, "pow", true, 2, false, false, false, 1},
    {Opcode::Log, "log", true, 1, false, false, false, 1},
    {Opcode::Exp, "exp", true, 1, false, false, false, 1},
    {Opcode::Nrm, "nrm", true, 1, false, false, false, 1},
    {Opcode::Sin, "sin", true, 1, false, false, false, 1},
    {Opcode::Cos, "cos", true, 1, false, false, false, 1},
    {Opcode::Crs, "crs", true, 2, false, false, false, 1},
    {Opcode::Dp3, "dp3", true, 2, false, false, false, 1},
    {Opcode::Dp4, "dp4", true, 2, false, false, false, 1},
    {Opcode::Abs, "abs", true, 1, false, false, false, 1},
    {Opcode::Neg, "neg", true, 1, false, false, false, 1},
    {Opcode::Sat, "sat", true, 1, false, false, false, 1},
    {Opcode::M33, "m33", true, 2, false, false, false, 3},
    {Opcode::M44, "m44", true, 2, false, false, false, 4},
    {Opcode::M34, "m34", true, 2, false, false, false, 3},
    {Opcode::Ddx, "ddx", true, 1, false, true, true, 1},
    {Opcode::Ddy, "ddy", true, 1, false, true, true, 1},
    {Opcode::Ife, "ife", false, 2, false, true, false, 1},
    {Opcode::Ine, "ine", false, 2, false, true, false, 1},
    {Opcode::Ifg, "ifg", false, 2, false, true, false, 1},
    {Opcode::Ifl, "ifl", false, 2, false, true, false, 1},
    {Opcode::Els, "els", false, 0, false, true, false, 1},
    {Opcode::Eif, "eif", false, 0, false, true, false, 1},
    {Opcode::Kil, "kil", false, 1, false, false, true, 1},
    {Opcode::Tex, "tex", true, 1, true, false, true, 1},
    {Opcode::Sge, "sge", true, 2, false, false, false, 1},
    {Opcode::Slt, "slt", true, 2, false, false, false, 1},
    {Opcode::Sgn, "sgn", true, 1, false, false, false, 1},
    {Opcode::Seq, "seq", true, 2, false, false, false, 1},
    {Opcode::Sne, "sne", true, 2, false, false, false, 1},
};

// Null for a code not in the table; read reports it in hex.
const OpcodeInfo* findOpcode(uint32_t code) {
    for (const OpcodeInfo& info : kOpcodes)
        if (static_cast<uint32_t>(info.opcode) == code) return &info;
    return nullptr;
}

std::string_view registerTypeName(RegisterType type) {
    switch (type) {
    case RegisterType::Attribute:
        return "attribute";
    case RegisterType::Constant:
        return "constant";
    case RegisterType::Temporary:
        return "temporary";
    case RegisterType::Output:
        return "output";
    case RegisterType::Varying:
        return "varying";
    case RegisterType::Sampler:
        return "sampler";
    case RegisterType::DepthOutput:
        return "depth output";
    }
    return "unknown";
}

// "an attribute register", "a constant register", ...
std::string aRegister(RegisterType type) {
    const std::string_view name = registerTypeName(type);
    // "an" goes before names starting with a or o: "an output register", but "a varying register".
    return std::string(name.front() == 'a' || name.front() == 'o' ? "an " : "a ") + std::string(name) +
           " register";
}

std::string_view programName(ProgramType type) {
    return type == ProgramType::Vertex ? "vertex" : "fragment";
}

uint16_t u16(const uint8_t* p) {
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Used to insist that fields an opcode does not use are zero.
bool allZero(const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i)
        if (p[i] != 0) return false;
    return true;
}

[[noreturn]] void fail(std::string_view what) {
    // Every refusal in this file passes through here, so each message carries the same prefix.
    throw Error("Invalid shader bytecode: " + std::string(what));
}

// Decodes one instruction; every refusal names the instruction.
class InstructionReader {
public:
    // `bytes` points at one instruction, whose bytes 0 to 23 are read: the opcode, then the
    // destination at 4, and source fields at 8 and 16. `number` is only used in messages.
    InstructionReader(const uint8_t* bytes, uint32_t number, ProgramType program, uint32_t version)
        : mBytes(bytes), mNumber(number), mProgram(program), mVersion(version) {}

    ShaderBytecode::Instruction read() {
        const uint32_t code = u32(mBytes);
        mInfo = findOpcode(code);
        if (!mInfo) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", code);
            fail("instruction " + std::to_string(mNumber) + ": unknown opcode " + hex);
        }
        // Version and program-type checks come before any operand, so these refusals take
        // precedence over operand errors.
        if (mInfo->version2 && mVersion < 2) refuse("the opcode needs version 2");
        // tex is the only row with both `sampler` and `fragmentOnly`, so it gets the sampling
        // message. ddx, ddy and kil get the general one.
        if (mInfo->fragmentOnly && mProgram != ProgramType::Fragment)
            refuse(mInfo->sampler ? "texture sampling is only allowed in fragment programs"
                                  : "the opcode is only allowed in fragment programs");

        ShaderBytecode::Instruction instruction;
        instruction.opcode = mInfo->opcode;
        instruction.name = mInfo->name;
        const uint8_t* destination = mBytes + 4;
        // Destination field: bytes 0-1 index, byte 2 write mask, byte 3 register type. Opcodes
        // without a destination must leave all four bytes zero.
        if (mInfo->destination)
            instruction.destination = readDestination(destination);
        else if (!allZero(destination, 4))
            refuse("destination: the opcode has none, but the field is not zero");

        // The second field holds source 2 for two-source opcodes and the sampler for tex. For
        // other opcodes each unused field must be zero. Matrix rows apply to the second source
        // only.
        for (int i = 0; i < 2; ++i) {
            const uint8_t* field = mBytes + 8 + 8 * i;
            if (i < mInfo->sources)
                instruction.sources[i] = readSource(field, i, i == 1 ? mInfo->rows : 1);
            else if (i == 1 && mInfo->sampler)
                instruction.sampler = readSampler(field);
            else if (!allZero(field, 8))
                refuse("source " + std::to_string(i + 1) +
                       ": the opcode has none, but the field is not zero");
        }
        return instruction;
    }

private:
    [[noreturn]] void refuse(std::string_view what) const {
        // Uses mInfo, so it is only called after the opcode has been found. Example message:
        // "instruction 3 (mov): destination: ...".
        fail("instruction " + std::to_string(mNumber) + " (" + std::string(mInfo->name) +
             "): " + std::string(what));
    }

    // The register type, checked to exist in this program type; `role` names the operand in messages.
    RegisterType registerType(uint8_t code, const std::string& role) const {
        const auto type = static_cast<RegisterType>(code);
        // Codes above DepthOutput's value are unknown. The cast above is only used after this
        // check passes.
        if (code > static_cast<uint8_t>(RegisterType::DepthOutput))
            refuse(role + ": unknown register type " + std::to_string(code));
        // A limit of -1 means this program type has no registers of that kind.
        if (ShaderBytecode::registerLimit(type, mProgram, mVersion) < 0)
            refuse(role + ": " + std::string(programName(mProgram)) + " programs have no " +
                   std::string(registerTypeName(type)) + " registers");
        return type;
    }

    // Registers first ... first + count - 1 must exist.
    void checkIndex(RegisterType type, uint32_t first, int count, const std::string& role) const {
        const int limit = ShaderBytecode::registerLimit(type, mProgram, mVersion);
        // last covers every register a matrix row reads. Example: m44 reading vertex constant 247
        // in version 2 gives last 250, above 249, and is refused.
        const uint32_t last = first + count - 1;
        if (last > static_cast<uint32_t>(limit))
            refuse(role + ": " + std::string(registerTypeName(type)) + " register " + std::to_string(last) +
                   " is out of range (0 to " + std::to_string(limit) + " in version " +
                   std::to_string(mVersion) + ")");
    }

    ShaderBytecode::Destination readDestination(const uint8_t* field) const {
        const std::string role = "destination";
        ShaderBytecode::Destination destination;
        destination.type = registerType(field[3], role);
        destination.index = u16(field);
        destination.mask = field[2];
        // Only temporaries, outputs and depth output are writable, plus varyings in vertex
        // programs, which pass them on.
        const bool writable = destination.type == RegisterType::Temporary ||
                              destination.type == RegisterType::Output ||
                              destination.type == RegisterType::DepthOutput ||
                              (destination.type == RegisterType::Varying && mProgram == ProgramType::Vertex);
        if (!writable)
            refuse(role + ": " + aRegister(destination.type) + " cannot be written in " +
                   std::string(programName(mProgram)) + " programs");
        checkIndex(destination.type, destination.index, 1, role);
        // The mask must be 1 to 15: non-zero and within four bits.
        if (destination.mask == 0 || destination.mask > 0xf)
            refuse(role + ": write mask " + std::to_string(destination.mask) + " is not between 1 and 15");
        return destination;
    }

    ShaderBytecode::Source readSource(const uint8_t* field, int number, int rows) const {
        const std::string role = "source " + std::to_string(number + 1);
        ShaderBytecode::Source source;
        // Source field: bytes 0-1 index, byte 2 offset, byte 3 swizzle, byte 4 register type, byte
        // 5 index-register type, bytes 6-7 the select word.
        source.type = registerType(field[4], role);
        const bool readable = source.type == RegisterType::Attribute ||
                              source.type == RegisterType::Constant ||
                              source.type == RegisterType::Temporary || source.type == RegisterType::Varying;
        if (!readable) refuse(role + ": " + aRegister(source.type) + " cannot be read");
        for (int k = 0; k < 4; ++k)
            source.swizzle[k] = static_cast<uint8_t>(field[3] >> (2 * k) & 3);

        const uint16_t select = u16(field + 6);
        // Without the relative flag, the source names its register directly and the relative-only
        // fields must all be zero.
        if (!(select & ShaderBytecode::RELATIVE_FLAG)) {
            if (field[2] != 0 || field[5] != 0 || select != 0)
                refuse(role + ": direct, but its offset and index-register fields are not zero");
            source.index = u16(field);
            checkIndex(source.type, source.index, rows, role);
            return source;
        }

        // Relative addressing is accepted only in vertex programs and only for constants. The
        // index register must be an attribute, constant or temporary, and one of its components 0
        // to 3 picks the index. The rows of a matrix read are not range-checked here.
        if (mProgram != ProgramType::Vertex)
            refuse(role + ": relative addressing is only allowed in vertex programs");
        if (source.type != RegisterType::Constant)
            refuse(role + ": only constant registers can be read relatively");
        const std::string indexRole = role + " index register";
        ShaderBytecode::Relative relative;
        relative.type = registerType(field[5], indexRole);
        if (relative.type != RegisterType::Attribute && relative.type != RegisterType::Constant &&
            relative.type != RegisterType::Temporary)
            refuse(indexRole + ": " + aRegister(relative.type) + " cannot index");
        relative.index = u16(field);
        checkIndex(relative.type, relative.index, 1, indexRole);
        // The component is the select word with the relative flag cleared.
        const uint16_t component = select & ~ShaderBytecode::RELATIVE_FLAG;
        if (component > 3)
            refuse(indexRole + ": component " + std::to_string(component) + " is not between 0 and 3");
        relative.component = static_cast<uint8_t>(component);
        // The offset is byte 2, unsigned.
        relative.offset = field[2];
        source.relative = relative;
        return source;
    }

    ShaderBytecode::Sampler readSampler(const uint8_t* field) const {
        ShaderBytecode::Sampler sampler;
        // Sampler field: bytes 0-1 index, byte 2 bias, byte 3 zero, and bytes 4-7 a word whose low
        // byte is the sampler type code, with 4-bit options above it.
        sampler.index = u16(field);
        checkIndex(RegisterType::Sampler, sampler.index, 1, "sampler");
        // The bias is a signed byte counted in eighths: 0xF8 is -8, giving -1.0.
        sampler.bias = static_cast<int8_t>(field[2]) / 8.0;
        const uint32_t word = u32(field + 4);
        if (field[3] != 0 || (word & 0xff) != static_cast<uint32_t>(RegisterType::Sampler))
            refuse("sampler: the field does not hold a sampler register");
        auto option = [&](uint32_t shift, uint32_t highest, std::string_view what) {
            // Each option is the 4-bit value at its shift and must not exceed the highest accepted
            // value given.
            const uint32_t value = word >> shift & 0xf;
            if (value > highest)
                refuse("sampler: unknown " + std::string(what) + " " + std::to_string(value));
            return static_cast<uint8_t>(value);
        };
        sampler.format = static_cast<ShaderBytecode::SamplerFormat>(
            option(ShaderBytecode::SAMPLER_FORMAT_SHIFT, 3, "format"));
        sampler.dimension = static_cast<ShaderBytecode::SamplerDimension>(
            option(ShaderBytecode::SAMPLER_DIMENSION_SHIFT, 2, "dimension"));
        sampler.flags = option(ShaderBytecode::SAMPLER_SPECIAL_SHIFT, 7, "special flags");
        sampler.wrap = static_cast<ShaderBytecode::SamplerWrap>(
            option(ShaderBytecode::SAMPLER_WRAP_SHIFT, 3, "wrap mode"));
        sampler.mipmap = static_cast<ShaderBytecode::SamplerMipmap>(
            option(ShaderBytecode::SAMPLER_MIPMAP_SHIFT, 2, "mipmap mode"));
        sampler.filter = static_cast<ShaderBytecode::SamplerFilter>(
            option(ShaderBytecode::SAMPLER_FILTER_SHIFT, 5, "filter"));
        return sampler;
    }

    const uint8_t* mBytes;
    uint32_t mNumber;
    ProgramType mProgram;
    uint32_t mVersion;
    const OpcodeInfo* mInfo = nullptr;
};

// Pairs the conditionals: every ife, ine, ifg and ifl is closed by one eif, with at most one
// els between. An unpaired one would otherwise pass until the driver refuses the translation.
class ConditionalNesting {
public:
    // A stack of open conditionals. els marks the innermost one and eif pops it, so in ife, ife,
    // eif, els, eif the els belongs to the first ife.
    void add(const ShaderBytecode::Instruction& instruction, uint32_t number) {
        switch (instruction.opcode) {
        case Opcode::Ife:
        case Opcode::Ine:
        case Opcode::Ifg:
        case Opcode::Ifl:
            mOpen.push_back({number, instruction.name, false});
            return;
        case Opcode::Els:
            if (mOpen.empty()) refuse(number, instruction.name, "there is no open conditional to continue");
            if (mOpen.back().hasElse) {
                refuse(number, instruction.name,
                       "the conditional opened at " + describe(mOpen.back()) + " already has an els");
            }
            mOpen.back().hasElse = true;
            return;
        case Opcode::Eif:
            if (mOpen.empty()) refuse(number, instruction.name, "there is no open conditional to close");
            mOpen.pop_back();
            return;
        default:
            return;
        }
    }

    void finish() const {
        // Only the innermost unclosed conditional is reported.
        if (!mOpen.empty())
            refuse(mOpen.back().number, mOpen.back().name, "the conditional is never closed by eif");
    }

private:
    struct Open {
        uint32_t number;
        std::string_view name;
        bool hasElse;
    };

    static std::string describe(const Open& open) {
        return "instruction " + std::to_string(open.number) + " (" + std::string(open.name) + ")";
    }
    [[noreturn]] static void refuse(uint32_t number, std::string_view name, const std::string& what) {
        // Built in the same form as InstructionReader's messages, so nesting errors read like
        // operand errors.
        fail(describe({number, name, false}) + ": " + what);
    }

    std::vector<Open> mOpen;
};

} // namespace

// Gives the highest register index allowed, or -1 where the program type has none. Version 1 has
// the smaller limits and any other version the larger ones. Vertex programs have no samplers or
// depth output, and fragment programs have no attributes. Example: fragment constants run 0 to 27
// in version 1 and 0 to 63 in version 2.
int ShaderBytecode::registerLimit(RegisterType type, ProgramType program, uint32_t version) {
    const bool first = version == 1;
    if (program == ProgramType::Vertex) {
        switch (type) {
        case RegisterType::Attribute:
            return 7;
        case RegisterType::Constant:
            return first ? 127 : 249;
        case RegisterType::Temporary:
            return first ? 7 : 25;
        case RegisterType::Output:
            return 0;
        case RegisterType::Varying:
            return first ? 7 : 9;
        default:
            return -1;
        }
    }
    switch (type) {
    case RegisterType::Constant:
        return first ? 27 : 63;
    case RegisterType::Temporary:
        return first ? 7 : 25;
    case RegisterType::Output:
        return first ? 0 : 3;
    case RegisterType::Varying:
        return first ? 7 : 9;
    case RegisterType::Sampler:
        return 7;
    case RegisterType::DepthOutput:
        return 0;
    default:
        return -1;
    }
}

ShaderBytecode::Program ShaderBytecode::decode(const ByteArray& bytes, ProgramType expected) {
    const uint32_t length = bytes.length();
    const uint8_t* data = bytes.data();
    // The length is checked before any header byte is read.
    if (length < HEADER_SIZE)
        fail("the program has " + std::to_string(length) + " bytes, fewer than the 7 of its header");
    if (data[0] != MAGIC || data[5] != TYPE_MARKER) fail("the header does not start a shader program");

    Program program;
    program.version = u32(data + 1);
    if (program.version != 1 && program.version != 2)
        fail("version " + std::to_string(program.version) + " is not supported (1 or 2 expected)");
    // Values above 1 are refused before the cast, so the program type is always one of the two.
    if (data[6] > 1) fail("the program type " + std::to_string(data[6]) + " is unknown");
    program.type = static_cast<ProgramType>(data[6]);
    if (program.type != expected)
        fail("a " + std::string(programName(expected)) + " program was expected but the header says " +
             std::string(programName(program.type)));

    // This cannot wrap, since the length was checked against the header size above.
    const uint32_t body = length - HEADER_SIZE;
    if (body % INSTRUCTION_SIZE != 0)
        fail("the " + std::to_string(body) +
             " bytes after the header are not a whole number of 24-byte instructions");
    const uint32_t count = body / INSTRUCTION_SIZE;
    // The count is checked before reserve, so an oversized body is refused without allocating for
    // it.
    if (count > MAX_INSTRUCTIONS)
        fail("the program has " + std::to_string(count) + " instructions, more than the limit of 2048");

    program.instructions.reserve(count);
    bool writesPosition = false;
    ConditionalNesting nesting;
    for (uint32_t n = 0; n < count; ++n) {
        // Instruction n starts at HEADER_SIZE + n × INSTRUCTION_SIZE. Its number in messages
        // counts from 0.
        InstructionReader reader(data + HEADER_SIZE + n * INSTRUCTION_SIZE, n, program.type, program.version);
        const Instruction& instruction = program.instructions.emplace_back(reader.read());
        // Any write to an output register counts. In vertex programs the output limit is 0, so
        // this is register 0.
        writesPosition = writesPosition ||
                         (instruction.destination && instruction.destination->type == RegisterType::Output);
        // Nesting is fed only after an instruction decodes, so operand errors are reported before
        // nesting errors.
        nesting.add(instruction, n);
    }
    // An unclosed conditional is reported before a missing position write.
    nesting.finish();
    // Fragment programs are not required to write any output.
    if (program.type == ProgramType::Vertex && !writesPosition)
        fail("the vertex program never writes the position output");
    return program;
}

} // namespace platform
