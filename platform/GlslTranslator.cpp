/*
 * Translates a vertex and a fragment program of register-based shader bytecode into GLSL ES 3.00
 * source. A Writer per stage walks the instructions, appending body lines and recording in sets
 * every register it names. translate then writes declarations for just those registers ahead of
 * each body, since the set of registers used is only known after the walk. The varyings of both
 * stages are merged so the two shaders declare the same interface. The result also carries the
 * constant array sizes, the sampler descriptions and the attributes used.
 */
#include "platform/GlslTranslator.h"

#include "platform/Error.h"

#include <set>
#include <sstream>

namespace platform {

namespace {

using Bytecode = ShaderBytecode;
using RegisterType = Bytecode::RegisterType;
using Opcode = Bytecode::Opcode;

constexpr const char* kComponents = "xyzw";

// Per-stage translation state: the register sets are filled as a side effect of registerName, and
// translate reads them afterwards to write the declarations.
struct Writer {
    bool fragment = false;
    int constants = 0;
    std::ostringstream body;
    // Starts at 1 because the body goes inside main; the conditional opcodes raise and lower it.
    int depth = 1;
    std::set<int> temporaries;
    std::set<int> varyings;
    std::set<int> attributes;
    std::set<int> samplers;
    // Colour outputs past the first (oc1 to oc3 in version 2 fragment programs).
    std::set<int> extraOutputs;
    bool depthOutput = false;

    // Keeps the two stages' constants and temporaries apart: vc and vt in the vertex shader, fc
    // and ft in the fragment shader.
    std::string prefix() const { return fragment ? "f" : "v"; }

    std::string registerName(RegisterType type, int index) {
        switch (type) {
        case RegisterType::Attribute:
            attributes.insert(index);
            return "va" + std::to_string(index);
        case RegisterType::Constant:
            return prefix() + "c[" + std::to_string(index) + "]";
        case RegisterType::Temporary:
            temporaries.insert(index);
            return prefix() + "t" + std::to_string(index);
        case RegisterType::Output:
            // A vertex program has one output, op, whatever its index; a fragment program's output
            // 0 is oc, and every other index is recorded as an extra colour output.
            if (!fragment) return "op";
            if (index == 0) return "oc";
            extraOutputs.insert(index);
            return "oc" + std::to_string(index);
        case RegisterType::Varying:
            varyings.insert(index);
            return "v" + std::to_string(index);
        case RegisterType::Sampler:
            samplers.insert(index);
            return "fs" + std::to_string(index);
        case RegisterType::DepthOutput:
            depthOutput = true;
            return "od";
        }
        // Reached only by an enum value not listed above.
        return "?";
    }

    // The register a source reads, `extra` registers further on (the rows of a matrix).
    std::string registerOf(const Bytecode::Source& source, int extra = 0) {
        if (!source.relative) return registerName(source.type, source.index + extra);
        const Bytecode::Relative& rel = *source.relative;
        std::string indexRegister = registerName(rel.type, rel.index);
        // Only constants can be addressed relatively; an index outside the array reads its edge
        // instead of undefined memory.
        std::string base = prefix() + "c";
        // For example, index register vt0, component 1, offset 3, extra 2 and 128 constants give
        // "vc[clamp(int(vt0.y) + 5, 0, 127)]".
        return base + "[clamp(int(" + indexRegister + "." + kComponents[rel.component] + ") + " +
               std::to_string(rel.offset + extra) + ", 0, " + std::to_string(constants - 1) + ")]";
    }

    std::string source(const Bytecode::Source& source, int extra = 0) {
        std::string text = registerOf(source, extra);
        text += '.';
        // Each swizzle byte is masked to its low two bits, so it always selects one of x, y, z or
        // w.
        for (uint8_t c : source.swizzle)
            text += kComponents[c & 3];
        return text;
    }

    void line(const std::string& text) {
        for (int i = 0; i < depth; ++i)
            body << "    ";
        body << text << '\n';
    }

    // Mask bits 0 to 3 stand for x to w. The value is wrapped and swizzled by the same mask, so it
    // narrows to the written components: mask 0b0101 on vt0 gives "vt0.xz = (value).xz;".
    void assign(const Bytecode::Destination& destination, const std::string& value) {
        std::string mask;
        for (int i = 0; i < 4; ++i) {
            if (destination.mask & (1 << i)) mask += kComponents[i];
        }
        line(registerName(destination.type, destination.index) + "." + mask + " = (" + value + ")." + mask +
             ";");
    }

    void instruction(const Bytecode::Instruction& in) {
        auto a = [&](int extra = 0) { return source(*in.sources[0], extra); };
        auto b = [&](int extra = 0) { return source(*in.sources[1], extra); };
        // Matrix opcodes read the matrix as consecutive registers from b's: component k is the dot
        // product of a with register b + k, over xyz for M33 and over all four for M44 and M34.
        auto row = [&](int k, bool three) {
            return three ? "dot(" + a() + ".xyz, " + b(k) + ".xyz)" : "dot(" + a() + ", " + b(k) + ")";
        };
        std::string value;
        switch (in.opcode) {
        case Opcode::Mov:
            value = a();
            break;
        case Opcode::Add:
            value = a() + " + " + b();
            break;
        case Opcode::Sub:
            value = a() + " - " + b();
            break;
        case Opcode::Mul:
            value = a() + " * " + b();
            break;
        case Opcode::Div:
            value = a() + " / " + b();
            break;
        case Opcode::Rcp:
            value = "1.0 / " + a();
            break;
        case Opcode::Min:
            value = "min(" + a() + ", " + b() + ")";
            break;
        case Opcode::Max:
            value = "max(" + a() + ", " + b() + ")";
            break;
        case Opcode::Frc:
            value = "fract(" + a() + ")";
            break;
        case Opcode::Sqt:
            value = "sqrt(" + a() + ")";
            break;
        case Opcode::Rsq:
            value = "inversesqrt(" + a() + ")";
            break;
        case Opcode::Pow:
            value = "pow(" + a() + ", " + b() + ")";
            break;
        case Opcode::Log:
            value = "log2(" + a() + ")";
            break;
        case Opcode::Exp:
            value = "exp2(" + a() + ")";
            break;
        case Opcode::Nrm:
            // Normalises xyz only and writes 0 to w.
            value = "vec4(normalize(" + a() + ".xyz), 0.0)";
            break;
        case Opcode::Sin:
            value = "sin(" + a() + ")";
            break;
        case Opcode::Cos:
            value = "cos(" + a() + ")";
            break;
        case Opcode::Crs:
            value = "vec4(cross(" + a() + ".xyz, " + b() + ".xyz), 0.0)";
            break;
        case Opcode::Dp3:
            value = "vec4(dot(" + a() + ".xyz, " + b() + ".xyz))";
            break;
        case Opcode::Dp4:
            value = "vec4(dot(" + a() + ", " + b() + "))";
            break;
        case Opcode::Abs:
            value = "abs(" + a() + ")";
            break;
        case Opcode::Neg:
            value = "-" + a();
            break;
        case Opcode::Sat:
            value = "clamp(" + a() + ", 0.0, 1.0)";
            break;
        case Opcode::M33:
            value = "vec4(" + row(0, true) + ", " + row(1, true) + ", " + row(2, true) + ", 0.0)";
            break;
        case Opcode::M44:
            value = "vec4(" + row(0, false) + ", " + row(1, false) + ", " + row(2, false) + ", " +
                    row(3, false) + ")";
            break;
        case Opcode::M34:
            value = "vec4(" + row(0, false) + ", " + row(1, false) + ", " + row(2, false) + ", 0.0)";
            break;
        case Opcode::Ddx:
            value = "dFdx(" + a() + ")";
            break;
        // Rows are stored top first, so OpenGL's window y already runs down the picture.
        case Opcode::Ddy:
            value = "dFdy(" + a() + ")";
            break;
        case Opcode::Sge:
            value = "vec4(greaterThanEqual(" + a() + ", " + b() + "))";
            break;
        case Opcode::Slt:
            value = "vec4(lessThan(" + a() + ", " + b() + "))";
            break;
        case Opcode::Seq:
            value = "vec4(equal(" + a() + ", " + b() + "))";
            break;
        case Opcode::Sne:
            value = "vec4(notEqual(" + a() + ", " + b() + "))";
            break;
        case Opcode::Sgn:
            value = "sign(" + a() + ")";
            break;
        case Opcode::Tex: {
            const Bytecode::Sampler& sampler = *in.sampler;
            std::string name = registerName(RegisterType::Sampler, sampler.index);
            // Only the xy of the coordinate is used, since only 2D samplers pass translate's
            // checks.
            value = "texture(" + name + ", " + a() + ".xy";
            // The bias is streamed in the default format; ".0" is added when there is no point, so
            // a bias of 2 is written "2.0" and GLSL reads it as a float.
            if (sampler.bias != 0.0) {
                std::ostringstream bias;
                bias << sampler.bias;
                std::string text = bias.str();
                if (text.find('.') == std::string::npos) text += ".0";
                value += ", " + text;
            }
            value += ")";
            break;
        }
        case Opcode::Kil:
            // Kills the fragment when a.x is negative; the return skips the assignment below, as
            // for every flow-control opcode.
            line("if (" + a() + ".x < 0.0) discard;");
            return;
        case Opcode::Ife:
            // Each conditional opens a block and indents what follows; Els closes and reopens at
            // the same depth, and Eif closes the block.
            line("if (" + a() + ".x == " + b() + ".x) {");
            ++depth;
            return;
        case Opcode::Ine:
            line("if (" + a() + ".x != " + b() + ".x) {");
            ++depth;
            return;
        case Opcode::Ifg:
            line("if (" + a() + ".x >= " + b() + ".x) {");
            ++depth;
            return;
        case Opcode::Ifl:
            line("if (" + a() + ".x < " + b() + ".x) {");
            ++depth;
            return;
        case Opcode::Els:
            --depth;
            line("} else {");
            ++depth;
            return;
        case Opcode::Eif:
            --depth;
            line("}");
            return;
        }
        // Reached only by opcodes that compute a value.
        assign(*in.destination, value);
    }
};

// Written at the top of both shaders; high precision for floats, ints and samplers in both stages.
const char* kHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";

void declareTemporaries(std::ostringstream& out, const Writer& writer) {
    // Temporaries start at zero, so a read before any write is defined.
    for (int t : writer.temporaries)
        out << "    vec4 " << writer.prefix() << "t" << t << " = vec4(0.0);\n";
}

} // namespace

GlslTranslator::Result GlslTranslator::translate(const ShaderBytecode::Program& vertex,
                                                 const ShaderBytecode::Program& fragment) {
    Result result;
    // Each constant array has one element more than the value registerLimit returns for that
    // stage's type and version; relative reads clamp to this same size.
    result.vertexConstants =
        ShaderBytecode::registerLimit(RegisterType::Constant, vertex.type, vertex.version) + 1;
    result.fragmentConstants =
        ShaderBytecode::registerLimit(RegisterType::Constant, fragment.type, fragment.version) + 1;

    Writer vs;
    vs.constants = result.vertexConstants;
    for (const auto& in : vertex.instructions)
        vs.instruction(in);

    Writer fs;
    fs.fragment = true;
    fs.constants = result.fragmentConstants;
    // Sampler instructions are checked before they are translated, so an unsupported dimension or
    // index throws.
    for (const auto& in : fragment.instructions) {
        if (in.sampler) {
            const ShaderBytecode::Sampler& sampler = *in.sampler;
            if (sampler.dimension != ShaderBytecode::SamplerDimension::Flat) {
                throw Error("Program3D.upload: only 2d samplers are supported (fs" +
                            std::to_string(sampler.index) + ")");
            }
            if (sampler.index >= kMaxSamplers) {
                throw Error("Program3D.upload: sampler fs" + std::to_string(sampler.index) +
                            " is out of range");
            }
            // The first instruction using a sampler index decides its description; later ones for
            // the same index are not compared with it.
            if (!result.samplers[sampler.index]) result.samplers[sampler.index] = sampler;
        }
        fs.instruction(in);
    }

    // The union is declared in both shaders, so a varying written by only one stage or read by
    // only one still matches on both sides; the vertex shader zeroes each before its body runs.
    std::set<int> varyings = vs.varyings;
    varyings.insert(fs.varyings.begin(), fs.varyings.end());

    std::ostringstream v;
    v << kHeader;
    for (int a : vs.attributes) {
        // Attributes are checked here, after the walk, because only now is the full set known.
        if (a >= kMaxAttributes)
            throw Error("Program3D.upload: attribute va" + std::to_string(a) + " is out of range");
        result.attributes[a] = true;
        v << "layout(location = " << a << ") in vec4 va" << a << ";\n";
    }
    v << "uniform vec4 vc[" << result.vertexConstants << "];\n";
    for (int i : varyings)
        v << "out vec4 v" << i << ";\n";
    v << "void main() {\n";
    for (int i : varyings)
        v << "    v" << i << " = vec4(0.0);\n";
    declareTemporaries(v, vs);
    // w starts at 1, so a program that writes only xyz still gives a usable position.
    v << "    vec4 op = vec4(0.0, 0.0, 0.0, 1.0);\n";
    v << vs.body.str();
    // y is flipped, and z is mapped from 0..w to -w..w: z = 0 becomes -w and z = w stays w.
    v << "    gl_Position = vec4(op.x, -op.y, 2.0 * op.z - op.w, op.w);\n}\n";

    std::ostringstream f;
    f << kHeader;
    f << "uniform vec4 fc[" << result.fragmentConstants << "];\n";
    for (int s : fs.samplers)
        f << "uniform sampler2D fs" << s << ";\n";
    for (int i : varyings)
        f << "in vec4 v" << i << ";\n";
    // Each colour output is its own: a write to oc1 must not replace what oc0 holds. Only the
    // first is ever attached to a target; the others are dropped by the driver.
    f << "layout(location = 0) out vec4 fragmentColor;\n";
    // Extra outputs are declared at their own locations, in the order of their indices.
    for (int i : fs.extraOutputs)
        f << "layout(location = " << i << ") out vec4 fragmentColor" << i << ";\n";
    f << "void main() {\n";
    declareTemporaries(f, fs);
    f << "    vec4 oc = vec4(0.0);\n";
    for (int i : fs.extraOutputs)
        f << "    vec4 oc" << i << " = vec4(0.0);\n";
    // od starts at the fragment's own depth, so a program that reads od before writing it gets the
    // depth it would have had.
    if (fs.depthOutput) f << "    vec4 od = vec4(gl_FragCoord.z);\n";
    f << fs.body.str();
    f << "    fragmentColor = oc;\n";
    for (int i : fs.extraOutputs)
        f << "    fragmentColor" << i << " = oc" << i << ";\n";
    // Written only when the program used od; the value is clamped to 0..1.
    if (fs.depthOutput) f << "    gl_FragDepth = clamp(od.x, 0.0, 1.0);\n";
    f << "}\n";

    result.vertexSource = v.str();
    result.fragmentSource = f.str();
    return result;
}

} // namespace platform
