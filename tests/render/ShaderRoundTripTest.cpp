/*
 * Checks the shader assembler against the bytecode reader in two ways. ProgramWriter builds random
 * valid vertex or fragment programs as source text, together with the S::Program they must decode
 * to. The first test assembles each text and requires the decoded program to equal that
 * expectation, instruction by instruction. The second test feeds the assembler generated and
 * mutated source and requires every refusal to be a listed message that names the line it stopped
 * at. It then corrupts accepted bytecode and requires the reader either to return at most 2048
 * instructions or to throw an error with the "Invalid shader bytecode: " prefix. Each test draws
 * everything from one seeded Random, so the order of draws fixes the inputs.
 */
#include "render/ShaderAssembler.h"

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/ShaderBytecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::ShaderAssembler;
using platform::ByteArray;
using S = platform::ShaderBytecode;
using RegType = S::RegisterType;

// Wraps a seeded Mersenne Twister so every run draws the same sequence. below(n) reduces one draw
// modulo n into [0, n), so n must not be zero. chance(p) is true when that draw over 100 falls
// under p, and both pick overloads index their list with one below draw.
struct Random {
    explicit Random(uint32_t seed) : engine(seed) {}
    uint32_t below(size_t n) { return static_cast<uint32_t>(engine() % n); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    template <class T> const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
    // Takes a braced list and returns a copy, so lists of temporaries such as string literals can
    // be picked from directly.
    template <class T> T pick(std::initializer_list<T> items) { return items.begin()[below(items.size())]; }
    std::mt19937 engine;
};

// What each opcode takes, written down here independently of both the assembler and the reader.
struct OpModel {
    std::string name;
    S::Opcode opcode;
    // Whether the opcode writes a destination operand, which the writer then emits before the
    // sources.
    bool destination;
    // How many source operands follow; writeInstruction stores them in instruction.sources in this
    // order.
    int sources;
    // Whether the opcode also takes an fs sampler operand and carries sampler options into the
    // expected instruction.
    bool sampler;
    // Set for opcodes the writer only draws when the program version is at least 2.
    bool version2;
    // Set for opcodes the writer never draws for vertex programs.
    bool fragmentOnly;
    // How many consecutive registers the second source spans; source() uses it to keep the last
    // row within the register limit.
    int rows;
};

// Builds the table on the first call and keeps it in a function-local static, so the pointers
// writeInstruction collects stay valid. By count it holds 14 binary, 14 unary, 3 matrix, 2
// derivative and 4 conditional-open opcodes, plus els, eif, kil and tex: 41 entries in all.
const std::vector<OpModel>& opModels() {
    static const std::vector<OpModel> models = [] {
        std::vector<OpModel> m;
        // Plain opcodes take no sampler, work at any version and in both program types; rows
        // defaults to 1.
        auto add = [&](const char* name, uint32_t code, bool dest, int sources, int rows = 1) {
            m.push_back({name, S::Opcode(code), dest, sources, false, false, false, rows});
        };
        const char* binary[] = {"add", "sub", "mul", "div", "min", "max", "pow",
                                "crs", "dp3", "dp4", "sge", "slt", "seq", "sne"};
        // Each code pairs with the name at the same position, so both arrays must keep the same
        // length and order.
        const uint32_t binaryCodes[] = {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x0b,
                                        0x11, 0x12, 0x13, 0x29, 0x2a, 0x2c, 0x2d};
        for (size_t i = 0; i < std::size(binary); ++i)
            add(binary[i], binaryCodes[i], true, 2);
        const char* unary[] = {"mov", "rcp", "frc", "sqt", "rsq", "log", "exp",
                               "nrm", "sin", "cos", "abs", "neg", "sat", "sgn"};
        const uint32_t unaryCodes[] = {0x00, 0x05, 0x08, 0x09, 0x0a, 0x0c, 0x0d,
                                       0x0e, 0x0f, 0x10, 0x14, 0x15, 0x16, 0x2b};
        for (size_t i = 0; i < std::size(unary); ++i)
            add(unary[i], unaryCodes[i], true, 1);
        // The matrix opcodes read several rows through their second source: three for m33 and m34,
        // four for m44.
        add("m33", 0x17, true, 2, 3);
        add("m44", 0x18, true, 2, 4);
        add("m34", 0x19, true, 2, 3);
        m.push_back({"ddx", S::Opcode::Ddx, true, 1, false, true, true, 1});
        m.push_back({"ddy", S::Opcode::Ddy, true, 1, false, true, true, 1});
        // The conditional openers compare two sources, write no destination and need version 2.
        for (const auto& [name, code] : {std::pair{"ife", 0x1c}, {"ine", 0x1d}, {"ifg", 0x1e}, {"ifl", 0x1f}})
            m.push_back({name, S::Opcode(code), false, 2, false, true, false, 1});
        m.push_back({"els", S::Opcode::Els, false, 0, false, true, false, 1});
        m.push_back({"eif", S::Opcode::Eif, false, 0, false, true, false, 1});
        // kil takes one source and no destination, and is only drawn for fragment programs.
        m.push_back({"kil", S::Opcode::Kil, false, 1, false, false, true, 1});
        // tex is the only entry with sampler set, so it is the only opcode whose expected
        // instruction gets a sampler.
        m.push_back({"tex", S::Opcode::Tex, true, 1, true, false, true, 1});
        return m;
    }();
    return models;
}

// One option word inside a sampler's angle brackets. samplerFor uses field to pick the S::Sampler
// member and casts value to that member's type.
struct SamplerWord {
    std::string word;
    int field; // 0 format, 1 dimension, 2 special, 3 wrap, 4 mipmap, 5 filter
    uint8_t value;
};

// Some spellings share a value, such as "repeat" with "wrap" and "mipnone" with "nomip". The
// expected sampler is then the same whichever spelling is drawn.
const std::vector<SamplerWord> kSamplerWords = {
    {"rgba", 0, 0},
    {"dxt1", 0, 1},
    {"dxt5", 0, 2},
    {"video", 0, 3},
    {"2d", 1, 0},
    {"3d", 1, 2},
    {"cube", 1, 1},
    {"centroid", 2, 1},
    {"single", 2, 2},
    {"ignoresampler", 2, 4},
    {"clamp", 3, 0},
    {"repeat", 3, 1},
    {"wrap", 3, 1},
    {"clamp_u_repeat_v", 3, 2},
    {"repeat_u_clamp_v", 3, 3},
    {"mipnone", 4, 0},
    {"nomip", 4, 0},
    {"mipnearest", 4, 1},
    {"miplinear", 4, 2},
    {"nearest", 5, 0},
    {"linear", 5, 1},
    {"anisotropic2x", 5, 2},
    {"anisotropic4x", 5, 3},
    {"anisotropic8x", 5, 4},
    {"anisotropic16x", 5, 5},
};

// Bias texts with the value the GPU reads back (a multiple of 1/8 in range, else NaN's 0).
const std::vector<std::pair<std::string, double>> kBiases = {
    {"-0.5", -0.5},    {"0.25", 0.25}, {"3", 3.0},      {"-16", -16.0}, {"15.875", 15.875},
    {"+1.125", 1.125}, {"fuzzy", 0.0}, {"0x10", -16.0}, {"1e0", 1.0},
};

// Rebuilds the sampler the reader should report from the option words in order, starting from
// S::Sampler's defaults. A later word of the same field overwrites an earlier one, and any word
// missing from kSamplerWords is looked up as a bias text, the last one winning. For example,
// {"2d", "clamp", "repeat", "-0.5"} gives wrap value 1 and bias -0.5.
S::Sampler samplerFor(const std::vector<std::string>& options, uint16_t index) {
    S::Sampler sampler;
    sampler.index = index;
    for (const std::string& option : options) {
        const auto word = std::find_if(kSamplerWords.begin(), kSamplerWords.end(),
                                       [&](const SamplerWord& w) { return w.word == option; });
        if (word == kSamplerWords.end()) {
            sampler.bias = std::find_if(kBiases.begin(), kBiases.end(), [&](auto& b) {
                               return b.first == option;
                           })->second;
            continue;
        }
        switch (word->field) {
        case 0:
            sampler.format = S::SamplerFormat(word->value);
            break;
        case 1:
            sampler.dimension = S::SamplerDimension(word->value);
            break;
        case 2:
            // Special words accumulate instead of replacing, so "centroid" then "single" give
            // flags 1 | 2 = 3.
            sampler.flags |= word->value;
            break;
        case 3:
            sampler.wrap = S::SamplerWrap(word->value);
            break;
        case 4:
            sampler.mipmap = S::SamplerMipmap(word->value);
            break;
        default:
            sampler.filter = S::SamplerFilter(word->value);
            break;
        }
    }
    return sampler;
}

// Writes random valid programs as source text together with the instructions they must decode to.
class ProgramWriter {
public:
    // The expected program carries the version and type so the final whole-program comparison also
    // checks them.
    ProgramWriter(Random& random, S::ProgramType type, uint32_t version)
        : r(random), mType(type), mVersion(version), mVertex(type == S::ProgramType::Vertex) {
        mExpected.version = version;
        mExpected.type = type;
    }

    // Emits count random instructions, preceded by the fixed position write for vertex programs
    // and followed by an eif for each conditional still open.
    void write(int count) {
        if (mVertex) {
            // Every vertex program writes the position.
            mSource += "m44 op, va0, vc0\n";
            // The expected form of that line uses the full 0xf write mask and identity swizzles,
            // since the text has no components.
            S::Instruction m44{S::Opcode::M44, "m44", S::Destination{RegType::Output, 0, 0xf}, {}, {}};
            m44.sources[0] = S::Source{RegType::Attribute, 0, {0, 1, 2, 3}, {}};
            m44.sources[1] = S::Source{RegType::Constant, 0, {0, 1, 2, 3}, {}};
            mExpected.instructions.push_back(m44);
        }
        for (int i = 0; i < count; ++i)
            writeInstruction();
        // Conditionals pair up: whatever is still open is closed.
        while (!mOpenHasElse.empty()) {
            mSource += "eif\n";
            mExpected.instructions.push_back(S::Instruction{S::Opcode::Eif, "eif", {}, {}, {}});
            mOpenHasElse.pop_back();
        }
    }

    const std::string& source() const { return mSource; }
    const S::Program& expected() const { return mExpected; }

private:
    // The generator draws indices with below(limit + 1), treating this value as the highest
    // allowed index, inclusive.
    int limit(RegType type) const { return S::registerLimit(type, mType, mVersion); }

    // Index 0 is sometimes written with no digits, which the expectations require to decode as
    // index 0.
    std::string number(uint32_t index) { return index == 0 && r.chance(30) ? "" : std::to_string(index); }

    // Draws 1 to most letters, which may repeat, such as "zzx".
    std::string components(int most) {
        std::string letters;
        const int count = 1 + static_cast<int>(r.below(static_cast<size_t>(most)));
        for (int i = 0; i < count; ++i)
            letters += "xyzw"[r.below(4)];
        return letters;
    }

    // Maps x, y and z to 0, 1 and 2 by their character order, and w to 3.
    static uint8_t value(char c) { return c == 'w' ? 3 : static_cast<uint8_t>(c - 'x'); }

    // Picks a temporary, an output, or a third kind that is a varying in vertex programs and the
    // depth output (index 0) in fragment programs. It fills out and returns the matching text.
    std::string destination(S::Destination& out) {
        std::string text;
        switch (r.below(3)) {
        case 0:
            out.type = RegType::Temporary;
            out.index = static_cast<uint16_t>(r.below(limit(RegType::Temporary) + 1));
            text = (mVertex ? "vt" : "ft") + number(out.index);
            break;
        case 1:
            out.type = RegType::Output;
            out.index = static_cast<uint16_t>(r.below(limit(RegType::Output) + 1));
            if (mVertex)
                text = r.pick({"op", "vo", "vo0"});
            else
                text = (r.chance(50) ? "oc" : "fo") + number(out.index);
            break;
        default:
            if (mVertex) {
                out.type = RegType::Varying;
                out.index = static_cast<uint16_t>(r.below(limit(RegType::Varying) + 1));
                text = r.pick({"v", "vi", "fi"}) + number(out.index);
            } else {
                out.type = RegType::DepthOutput;
                out.index = 0;
                text = r.pick({"fd", "od", "fd0"});
            }
        }
        out.mask = 0xf;
        // The mask is the union of the letters' bits, so ".xzx" gives 1 | 4 = 5; order and repeats
        // do not matter.
        if (r.chance(60)) {
            const std::string letters = components(4);
            out.mask = 0;
            for (const char c : letters)
                out.mask |= static_cast<uint8_t>(1 << value(c));
            text += "." + letters;
        }
        return text;
    }

    // Fills out and returns the text for one source operand. rows is how many consecutive
    // registers it reads, and relative addressing is only drawn for single-row vertex operands.
    std::string source(S::Source& out, int rows) {
        std::string text;
        out.relative.reset();
        // A relative operand is expected as constant register 0 with a Relative naming the index
        // register, its component and the offset.
        if (mVertex && rows == 1 && r.chance(15)) {
            S::Relative relative;
            const int kind = static_cast<int>(r.below(3));
            relative.type = kind == 0   ? RegType::Attribute
                            : kind == 1 ? RegType::Temporary
                                        : RegType::Constant;
            relative.index = static_cast<uint16_t>(r.below(limit(relative.type) + 1));
            const char component = "xyzw"[r.below(4)];
            relative.component = value(component);
            // The offset stays within 0..255. "+0" is sometimes written explicitly so it must
            // decode the same as no offset.
            relative.offset = static_cast<uint8_t>(r.chance(70) ? r.below(256) : 0);
            const char* names[] = {"va", "vt", "vc"};
            text = std::string("vc[") + names[kind] + number(relative.index) + "." + component;
            if (relative.offset != 0 || r.chance(30)) text += "+" + std::to_string(relative.offset);
            text += "]";
            out.type = RegType::Constant;
            out.index = 0;
            out.relative = relative;
        } else {
            out.type =
                mVertex
                    ? r.pick({RegType::Attribute, RegType::Constant, RegType::Temporary, RegType::Varying})
                    : r.pick({RegType::Constant, RegType::Temporary, RegType::Varying});
            // Draws the index from [0, limit - rows + 1] so the last row read stays within the
            // limit. With rows 4 and a limit of 10, the highest index drawn is 7, covering rows 7
            // to 10.
            out.index = static_cast<uint16_t>(r.below(limit(out.type) - rows + 2));
            switch (out.type) {
            case RegType::Attribute:
                text = "va";
                break;
            case RegType::Constant:
                text = mVertex ? "vc" : "fc";
                break;
            case RegType::Temporary:
                text = mVertex ? "vt" : "ft";
                break;
            default:
                text = r.pick({"v", "vi", "fi"});
                break;
            }
            text += number(out.index);
        }
        // Short swizzles repeat their last letter, so ".xy" is expected as {0, 1, 1, 1}.
        out.swizzle = {0, 1, 2, 3};
        if (r.chance(60)) {
            const std::string letters = components(4);
            for (size_t k = 0; k < 4; ++k)
                out.swizzle[k] = value(letters[std::min(k, letters.size() - 1)]);
            text += "." + letters;
        }
        return text;
    }

    std::string separator() { return r.pick({", ", ",", " , ", "\t", " "}); }

    // Draws one opcode the current version, program type and conditional nesting allow, then
    // writes its line and the instruction it must decode to. Plain opcodes always pass the filter,
    // so allowed is never empty.
    void writeInstruction() {
        std::vector<const OpModel*> allowed;
        for (const OpModel& model : opModels()) {
            // An els continues an open conditional that has none yet; an eif closes one.
            if (model.opcode == S::Opcode::Els && (mOpenHasElse.empty() || mOpenHasElse.back())) continue;
            if (model.opcode == S::Opcode::Eif && mOpenHasElse.empty()) continue;
            if ((!model.version2 || mVersion >= 2) && (!model.fragmentOnly || !mVertex))
                allowed.push_back(&model);
        }
        const OpModel& model = *r.pick(allowed);
        // The open-conditional stack is updated right after the choice, so the filter for the next
        // instruction sees it.
        if (model.opcode == S::Opcode::Ife || model.opcode == S::Opcode::Ine ||
            model.opcode == S::Opcode::Ifg || model.opcode == S::Opcode::Ifl)
            mOpenHasElse.push_back(false);
        else if (model.opcode == S::Opcode::Els)
            mOpenHasElse.back() = true;
        else if (model.opcode == S::Opcode::Eif)
            mOpenHasElse.pop_back();

        S::Instruction instruction;
        instruction.opcode = model.opcode;
        instruction.name = model.name;
        std::vector<std::string> operands;
        if (model.destination) {
            S::Destination dest;
            operands.push_back(destination(dest));
            instruction.destination = dest;
        }
        for (int i = 0; i < model.sources; ++i) {
            S::Source src;
            // Only the second source spans model.rows registers; the first and any others read one
            // row.
            operands.push_back(source(src, i == 1 ? model.rows : 1));
            instruction.sources[static_cast<size_t>(i)] = src;
        }

        std::string line = r.pick({"", " ", "\t", "  "}) + model.name;
        for (size_t i = 0; i < operands.size(); ++i)
            line += (i == 0 ? r.pick({" ", "\t", "   "}) : separator()) + operands[i];
        // A tex line either writes new options or leaves them out. The expected sampler always
        // comes from mOptions, so a tex without its own options expects the last options written
        // on any earlier line.
        if (model.sampler) {
            const uint16_t index = static_cast<uint16_t>(r.below(8));
            line += separator() + "fs" + number(index);
            if (mOptions.empty() || r.chance(60)) newOptions(line);
            instruction.sampler = samplerFor(mOptions, index);
        } else if (r.chance(10)) {
            // Non-sampler lines occasionally carry options too; they replace mOptions and so
            // change what a later tex expects.
            newOptions(line);
        }
        // The trailing comment holds register names and angle brackets that the assembler must
        // ignore.
        if (r.chance(20)) line += " // note <this> v0, fs1";
        // Line endings vary, including blank lines and form or vertical feeds.
        mSource += line + r.pick({"\n", "\r\n", "\n\n", "\f", "\v", " \n"});
        mExpected.instructions.push_back(instruction);
    }

    // Writes 0 to 5 options, so an empty "<>" can occur, drawing mostly sampler words and
    // sometimes bias texts.
    void newOptions(std::string& line) {
        mOptions.clear();
        const int count = static_cast<int>(r.below(6));
        for (int i = 0; i < count; ++i)
            mOptions.push_back(r.chance(80) ? r.pick(kSamplerWords).word : r.pick(kBiases).first);
        line += " <";
        for (size_t i = 0; i < mOptions.size(); ++i)
            line += (i ? r.pick({",", ", ", " "}) : "") + mOptions[i];
        line += ">";
    }

    // Shared with the test, so every draw here advances the same sequence the test uses.
    Random& r;
    S::ProgramType mType;
    uint32_t mVersion;
    bool mVertex;
    std::string mSource;
    S::Program mExpected;
    // Kept across instructions because tex lines without options reuse the last ones written.
    std::vector<std::string> mOptions;
    // The conditionals open at this point, innermost last: whether each has its els.
    std::vector<bool> mOpenHasElse;
};

// Assembles 3000 random programs of version 1 or 2, each with 1 to 12 drawn instructions. Every
// one must assemble without error and decode to the writer's expectation. The counts are compared
// first and then each instruction, so a failure names the first differing instruction before the
// whole program is compared.
TEST(ShaderRoundTrip, TheReaderDecodesWhatTheAssemblerWrites) {
    platform::LogCapture capture;
    capture.setQuiet(true);
    ShaderAssembler assembler;
    Random r(20240611);
    for (int n = 0; n < 3000; ++n) {
        const auto type = r.chance(50) ? S::ProgramType::Vertex : S::ProgramType::Fragment;
        const uint32_t version = 1 + r.below(2);
        ProgramWriter writer(r, type, version);
        writer.write(1 + static_cast<int>(r.below(12)));
        const ByteArray bytes = assembler.assemble(type == S::ProgramType::Vertex ? "vertex" : "fragment",
                                                   writer.source(), version);
        ASSERT_EQ(assembler.error(), "") << writer.source();
        try {
            const S::Program program = S::decode(bytes, type);
            ASSERT_EQ(program.instructions.size(), writer.expected().instructions.size()) << writer.source();
            for (size_t i = 0; i < program.instructions.size(); ++i)
                ASSERT_EQ(program.instructions[i], writer.expected().instructions[i])
                    << "instruction " << i << " of\n"
                    << writer.source();
            ASSERT_EQ(program, writer.expected());
        } catch (const platform::Error& e) {
            // A reader error becomes a failure that shows the source, instead of an uncaught
            // exception ending the test.
            FAIL() << e.message() << "\n" << writer.source();
        }
    }
    // The capture runs quietly across all iterations; any logged line at all fails the test.
    EXPECT_TRUE(capture.lines().empty());
}

// Lines as the assembler numbers them: every run of line breaks separates two lines.
std::vector<std::string_view> splitLines(std::string_view source) {
    auto isBreak = [](char c) { return c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        if (!isBreak(source[i])) continue;
        // A break right after another break only moves start, so "a\n\nb" gives {"a", "b"} and
        // "\r\n" counts as one break.
        if (i == 0 || !isBreak(source[i - 1])) lines.push_back(source.substr(start, i - start));
        start = i + 1;
    }
    // The text after the last break is always added, so "a\n" gives {"a", ""}.
    lines.push_back(source.substr(start));
    return lines;
}

// Accepts digits only: no sign, no spaces, and not the empty text.
bool isNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `text` is `before`, a number and `after`.
bool numbered(std::string_view text, std::string_view before, std::string_view after) {
    // The size check requires at least one character between before and after. For example,
    // "error: index offset 300 out of bounds. [0..255]" passes with the middle "300".
    return text.size() > before.size() + after.size() && text.substr(0, before.size()) == before &&
           text.substr(text.size() - after.size()) == after &&
           isNumber(text.substr(before.size(), text.size() - before.size() - after.size()));
}

// "error: ... operand {j} ({token}) ..." with the token in parentheses.
bool aboutOperand(std::string_view text, std::string_view before, std::string_view after) {
    // The middle must be a number, then " (", and end in ')'. For example, "error: could not parse
    // operand 2 (vq1)." gives the middle "2 (vq1)".
    if (text.substr(0, before.size()) != before || text.size() < before.size() + after.size()) return false;
    if (text.substr(text.size() - after.size()) != after) return false;
    const std::string_view middle = text.substr(before.size(), text.size() - before.size() - after.size());
    const size_t open = middle.find(" (");
    return open != std::string_view::npos && isNumber(middle.substr(0, open)) && middle.back() == ')';
}

// The assembler's documented messages, each followed by the line it stopped at.
::testing::AssertionResult isDocumentedError(const std::string& error, std::string_view mode,
                                             const std::string& source) {
    // The suffix "\n  at line " is 11 characters long, hence the skip of 11 below. What follows is
    // a number, a space and the text of that line.
    const size_t at = error.find("\n  at line ");
    if (at == std::string::npos) return ::testing::AssertionFailure() << "no line suffix: " << error;
    const std::string_view message = std::string_view(error).substr(0, at);
    const std::string_view suffix = std::string_view(error).substr(at + 11);
    const size_t space = suffix.find(' ');
    const std::vector<std::string_view> lines = splitLines(source);
    if (space == std::string::npos || !isNumber(suffix.substr(0, space)))
        return ::testing::AssertionFailure() << "bad line suffix: " << error;
    const size_t line = std::stoul(std::string(suffix.substr(0, space)));
    // The number is used as an index into splitLines, and the quoted text must equal that line
    // exactly.
    if (line >= lines.size() || suffix.substr(space + 1) != lines[line])
        return ::testing::AssertionFailure() << "line suffix does not name line " << line << ": " << error;

    const bool fixed =
        message == "error: opcode requires version 2." ||
        message == "error: opcode is only allowed in vertex programs." ||
        message == "error: opcode is only allowed in fragment programs." ||
        message == "error: too many opcodes. maximum is 2048." ||
        message == "error: relative can not be destination" || message == "error: bad index register" ||
        message == "error: bad index register select" ||
        message == "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode) + "\".";
    // Counted messages are matched only by their fixed parts, because both numbers vary.
    const bool counted = message.rfind("error: wrong number of operands. found ", 0) == 0 &&
                         message.find(" but expected ") != std::string_view::npos && message.back() == '.';
    const bool offset = numbered(message, "error: index offset ", " out of bounds. [0..255]");
    const bool operand =
        aboutOperand(message, "error: could not parse operand ", ".") ||
        aboutOperand(message, "error: could not find register name for operand ", ".") ||
        aboutOperand(message, "error: register operand ", " only allowed in vertex programs.") ||
        aboutOperand(message, "error: register operand ", " only allowed in fragment programs.") ||
        aboutOperand(message, "error: register operand ",
                     " relative adressing not allowed in fragment programs.") ||
        (message.rfind("error: register operand ", 0) == 0 &&
         message.find(") index exceeds limit of ") != std::string_view::npos);
    if (fixed || counted || offset || operand) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "undocumented error: " << error;
}

// Names from opModels mixed with other case spellings and names that are not in that table.
const std::vector<std::string> kOpcodes = {
    "mov", "add", "sub", "mul", "div", "rcp", "min", "max", "frc", "sqt", "rsq", "pow",
    "log", "exp", "nrm", "sin", "cos", "crs", "dp3", "dp4", "abs", "neg", "sat", "m33",
    "m44", "m34", "ddx", "ddy", "ife", "ine", "ifg", "ifl", "els", "eif", "kil", "tex",
    "sge", "slt", "sgn", "seq", "sne", "ted", "MOV", "Tex", "xyz", "mo",
};
const std::vector<std::string> kRegisters = {"va", "vc", "vt", "vo", "vi", "fc", "ft", "fs",
                                             "fo", "fd", "op", "oc", "od", "v",  "i",  "fi",
                                             "vs", "f",  "o",  "VA", "Vc", "oC"};
// Covers no digits, small values, larger ones, and texts too big for 32 or 64 bits.
const std::vector<std::string> kIndices = {"",
                                           "0",
                                           "1",
                                           "3",
                                           "7",
                                           "8",
                                           "9",
                                           "10",
                                           "25",
                                           "26",
                                           "27",
                                           "28",
                                           "63",
                                           "64",
                                           "127",
                                           "128",
                                           "249",
                                           "250",
                                           "1024",
                                           "1025",
                                           "65536",
                                           "4294967296",
                                           "99999999999999999999"};
// The empty mask is listed twice to make no mask more likely; the rest include malformed and
// over-long masks.
const std::vector<std::string> kMasks = {"", "", ".x", ".xy", ".xyzw", ".wzyx", ".xyzwx", ".X", ".q", "."};

// The parts of a text are drawn one statement at a time, last part first: compilers evaluate
// the operands of one expression in different orders, and the inputs would differ with them.
std::string randomOperand(Random& r) {
    // About 15% of operands take the relative form, whose closing bracket may be missing or
    // doubled.
    if (r.chance(15)) {
        const std::string index = r.pick(kIndices);
        const std::string name = r.pick(kRegisters);
        std::string text = r.pick({"vc[", "vc[", "VC[", "vc["}) + name + index;
        if (r.chance(80)) text += r.pick({".x", ".y", ".w", ".X", ".q"});
        if (r.chance(50)) text += "+" + std::to_string(r.below(1100));
        const std::string mask = r.pick(kMasks);
        return text + r.pick({"]", "]", "", "]]"}) + mask;
    }
    const std::string mask = r.pick(kMasks);
    const std::string index = r.pick(kIndices);
    return r.pick(kRegisters) + index + mask;
}

// The operand count, 0 to 4, is drawn regardless of the opcode, so operand-count errors are
// common. An option block may also be left unclosed or followed by stray text.
std::string randomLine(Random& r) {
    const std::string opcode = r.pick(kOpcodes);
    std::string line = r.pick({"", " ", "\t"}) + opcode;
    const int operands = static_cast<int>(r.below(5));
    for (int i = 0; i < operands; ++i) {
        const std::string operand = randomOperand(r);
        line += r.pick({" ", ", ", ",", "  "}) + operand;
    }
    if (r.chance(25)) {
        line += " <";
        const int options = static_cast<int>(r.below(5));
        for (int i = 0; i < options; ++i)
            line += (i ? "," : "") + (r.chance(75) ? r.pick(kSamplerWords).word : r.pick(kBiases).first);
        line += r.pick({">", ">", "", "> x"});
    }
    if (r.chance(10)) line += " // v0 <2d>";
    return line;
}

std::string mutate(Random& r, std::string text) {
    static const std::string alphabet = "vofactdipsxyzwVOFXYZW0123456789 \t\n\r\f\v,.[]<>+-_/#?";
    // Each entry is built with std::string so that the single NUL byte is kept; a literal "\0"
    // would give an empty string.
    static const std::vector<std::string> wide = {std::string("\xc2\xa0"),     std::string("\xe2\x80\xa8"),
                                                  std::string("\xef\xbb\xbf"), std::string("\xff"),
                                                  std::string(1, '\0'),        std::string("\xe2\x80")};
    // Applies 1 to 4 edits. Each inserts a character, inserts one of the wide sequences, deletes
    // up to 4 characters, replaces one, or copies a slice of up to 12 characters to another place.
    const int edits = 1 + static_cast<int>(r.below(4));
    for (int e = 0; e < edits; ++e) {
        // at may equal the size, which makes an insertion an append.
        const size_t at = text.empty() ? 0 : r.below(text.size() + 1);
        switch (r.below(5)) {
        case 0:
            text.insert(at, 1, alphabet[r.below(alphabet.size())]);
            break;
        case 1:
            text.insert(at, r.pick(wide));
            break;
        case 2:
            if (at < text.size()) text.erase(at, 1 + r.below(4));
            break;
        case 3:
            if (at < text.size()) text[at] = alphabet[r.below(alphabet.size())];
            break;
        default:
            if (!text.empty()) {
                const size_t length = 1 + r.below(12);
                // std::string::substr clamps the length at the end, so a copy near the end is
                // simply shorter.
                text.insert(at, text.substr(r.below(text.size()), length));
            }
        }
    }
    return text;
}

// Feeds the assembler generated and mutated source, and the reader mutated bytecode: every input
// either works or fails with a documented error, and nothing crashes.
TEST(ShaderRobustness, EveryInputAssemblesDecodesOrFailsCleanly) {
    platform::LogCapture capture;
    capture.setQuiet(true);
    ShaderAssembler assembler;
    Random r(7);
    // Starts from valid programs and grows to at most 400 entries by keeping some generated
    // sources. Later mutations can then build on earlier ones.
    std::vector<std::string> corpus = {
        "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n",
        "tex ft1,  v1, fs0 <2d,repeat,dxt5,linear,miplinear> \nmul  oc, ft1,  v0       \n",
        "m44 op, va0, vc0 \nmov v0, va1      \n",
        "tex oc, v0, fs0 <2d, clamp, linear, mipnone>",
        "mov vt0, vc[va1.y+12].zw\nife vt0.x, vc3\nels\neif\nm44 op, vt0, vc4",
    };
    int assembled = 0, refused = 0, decoded = 0, invalid = 0;
    for (int n = 0; n < 100000; ++n) {
        std::string source;
        if (r.chance(40)) {
            const int lines = 1 + static_cast<int>(r.below(5));
            for (int i = 0; i < lines; ++i) {
                const std::string end = r.pick({"\n", "\r\n", "\f", "\n\n"});
                source += randomLine(r) + end;
            }
        } else {
            source = mutate(r, r.pick(corpus));
        }
        if (corpus.size() < 400 && r.chance(5)) corpus.push_back(source);

        // About 5% of calls pass a mode the refusal check expects to see quoted back in the mode
        // error.
        const std::string mode =
            r.chance(95) ? r.pick({"vertex", "fragment"}) : r.pick({"", "Vertex", "pixel"});
        // Mostly versions 1 and 2, plus 0, 3 and the largest 32-bit value.
        const uint32_t version = r.pick({1u, 1u, 1u, 2u, 2u, 0u, 3u, 0xffffffffu});
        const bool ignorelimits = r.chance(15);
        const ByteArray bytes = assembler.assemble(mode, source, version, ignorelimits);
        // Logs are cleared every iteration; unlike the first test, this one never checks them.
        capture.clear();

        if (!assembler.error().empty()) {
            ++refused;
            // A refused source must yield no bytes, along with a listed message.
            ASSERT_EQ(bytes.length(), 0u);
            ASSERT_TRUE(isDocumentedError(assembler.error(), mode, source)) << "source:\n" << source;
            continue;
        }
        ++assembled;
        // Accepted output is a 7-byte prefix followed by 24-byte records. Byte 6 of the prefix
        // must be 1 for fragment and 0 for any other mode.
        ASSERT_EQ((bytes.length() - 7) % 24, 0u) << source;
        ASSERT_EQ(bytes.data()[6], mode == "fragment" ? 1 : 0);

        // Makes 0 to 3 byte edits: flipping a bit, overwriting a byte, truncating, or appending.
        // It stops once the data is empty, since the index-based edits would need below(0).
        std::vector<uint8_t> mutated(bytes.data(), bytes.data() + bytes.length());
        const int edits = static_cast<int>(r.below(4));
        for (int e = 0; e < edits; ++e) {
            switch (r.below(4)) {
            case 0:
                mutated[r.below(mutated.size())] ^= static_cast<uint8_t>(1 << r.below(8));
                break;
            case 1:
                mutated[r.below(mutated.size())] = static_cast<uint8_t>(r.below(256));
                break;
            case 2:
                mutated.resize(r.below(mutated.size() + 1));
                break;
            default:
                mutated.push_back(static_cast<uint8_t>(r.below(256)));
            }
            if (mutated.empty()) break;
        }
        // The decode type matches the mode about 90% of the time. Any mode other than "fragment"
        // counts as vertex, so a mismatch tests decoding bytes of the wrong type.
        const auto expected =
            r.chance(90) == (mode == "fragment") ? S::ProgramType::Fragment : S::ProgramType::Vertex;
        try {
            // Whatever the mutation, a successful decode must stay within 2048 instructions.
            const S::Program program = S::decode(ByteArray(mutated), expected);
            ASSERT_LE(program.instructions.size(), 2048u);
            ++decoded;
        } catch (const platform::Error& e) {
            // Every decode failure must be a platform::Error with this prefix; any other exception
            // type escapes the test.
            ASSERT_EQ(e.message().rfind("Invalid shader bytecode: ", 0), 0u) << e.message();
            ++invalid;
        }
    }
    // Each path is taken often enough to mean something.
    EXPECT_GT(assembled, 10000);
    EXPECT_GT(refused, 10000);
    EXPECT_GT(decoded, 500);
    EXPECT_GT(invalid, 1000);
}

} // namespace
