/*
 * Assembles shader source text, line by line, into little-endian bytecode: a 7-byte header, then
 * for each instruction a 4-byte opcode and 20 bytes of operand fields. Each line is trimmed, cut
 * at "//", stripped of a trailing <...> option list, matched to an opcode by its first three
 * characters, and split into operand tokens. encodeOperand checks those tokens against the
 * register table and writes them out, and encodeSampler handles a texture operand. The opcode,
 * sampler and register tables live in one shared Tables instance: the constructor fills the first
 * two once, while assemble refills the register records for each version and limit setting before
 * reading any line. The first error stops assembly, empties the bytecode and is kept in mError.
 */
#include "render/ShaderAssembler.h"

#include "platform/Log.h"
#include "platform/Number.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// The class-wide tables behind OPMAP, REGMAP and SAMPLEMAP.
struct Tables {
    // Set at the start of init; the constructor calls init only while this is false, so the opcode
    // and sampler maps are filled once for all instances.
    bool initialized = false;
    ShaderAssembler::OpMap opmap;
    ShaderAssembler::SampleMap samplemap;
    // Maps register names and aliases to entries of `registers`. The pointers stay valid because
    // initregmap refills that vector without reallocating it.
    ShaderAssembler::RegMap regmap;
    // The records REGMAP points to, refilled in place by initregmap, and which limits they hold
    // (0 version 1, 1 other versions, 2 ignored; -1 before the first fill).
    std::vector<Register> registers;
    int regmapLimits = -1;
};

// Built on first use. Every ShaderAssembler reads and writes this one instance, so the register
// ranges set by one assemble call hold for every assembler until a call with other settings.
Tables& tables() {
    static Tables instance;
    return instance;
}

// The source is read with the character classes of the ECMAScript regular expressions it was
// designed for: \w, \d and letters are ASCII only (also when matching without case), \s is
// Unicode white space, and lengths count UTF-16 code units.

bool isLetter(char c) {
    // Plain ASCII tests on single bytes, so no byte of a multi-byte UTF-8 character is ever a
    // letter, digit or word character.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWordChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
char lower(char c) {
    // Folds only A-Z, which lets the case-insensitive operand scan treat "VC0" and "vc0" alike.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool isLineBreak(char c) {
    // The line-break class used by splitLines; carriage return and line feed each count, so "\r\n"
    // is a run of two that makes one break.
    return c == '\f' || c == '\n' || c == '\r' || c == '\v';
}
bool isComponent(char c) {
    return c == 'x' || c == 'y' || c == 'z' || c == 'w';
}
bool isComponentAnyCase(char c) {
    return isComponent(lower(c));
}
bool isRegisterFirst(char c) {
    // First letter of a register operand; operandLengthAt starts a token only where this holds.
    return lower(c) == 'v' || lower(c) == 'o' || lower(c) == 'f';
}

bool isRegisterSecond(char c) {
    const char l = lower(c);
    // Possible second letters of a register name. Any of them is accepted after any first letter,
    // so a pair such as "vd" still scans as an operand and is rejected only if the register lookup
    // has no such name.
    return l == 'a' || l == 'c' || l == 'o' || l == 's' || l == 't' || l == 'd' || l == 'i' || l == 'p';
}

bool isOptionChar(char c) {
    // Characters of an option token, so "-0.5" and "+1" stay whole and encodeSampler can read them
    // as a bias.
    return isWordChar(c) || c == '.' || c == '-' || c == '+';
}

// Byte length of the multi-byte white-space character (U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000, U+FEFF) that `s` holds at `at`, else 0.
size_t wideSpaceAt(std::string_view s, size_t at) {
    // Bytes past the end read as 0, which matches none of the patterns, so a character cut off by
    // the end of the string is not taken as space.
    auto byte = [&](size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u; };
    const unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2);
    if (b0 == 0xc2 && b1 == 0xa0) return 2;
    if (b0 == 0xe1 && b1 == 0x9a && b2 == 0x80) return 3;
    if (b0 == 0xe2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8a) || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf))
        return 3;
    if (b0 == 0xe2 && b1 == 0x81 && b2 == 0x9f) return 3;
    if (b0 == 0xe3 && b1 == 0x80 && b2 == 0x80) return 3;
    if (b0 == 0xef && b1 == 0xbb && b2 == 0xbf) return 3;
    return 0;
}

size_t spaceAt(std::string_view s, size_t at) {
    const char c = s[at];
    // Space, tab and the line breaks are one byte each; anything else falls to the multi-byte
    // check.
    if (c == ' ' || c == '\t' || isLineBreak(c)) return 1;
    return wideSpaceAt(s, at);
}

// Byte length of the white-space character that ends just before `end`, else 0.
size_t spaceBefore(std::string_view s, size_t end) {
    // Tries each possible width in turn, shortest first; each test reads the bytes where a
    // character of that width would have to start.
    if (end >= 1 && spaceAt(s, end - 1) == 1) return 1;
    if (end >= 2 && wideSpaceAt(s, end - 2) == 2) return 2;
    if (end >= 3 && wideSpaceAt(s, end - 3) == 3) return 3;
    return 0;
}

std::string_view trim(std::string_view s) {
    size_t begin = 0;
    // Skips leading white space one whole character at a time, so a multi-byte space is never
    // split.
    while (begin < s.size()) {
        const size_t n = spaceAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        const size_t n = spaceBefore(s, end);
        // The `end - n < begin` test stops a wide character from being counted across the
        // already-trimmed start.
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

// Every run of line-break characters separates two lines, so empty lines vanish; a break at
// either end still leaves an empty first or last line.
std::vector<std::string_view> splitLines(std::string_view source) {
    // For "a\r\n\nb\n" the result is "a", "b", "": the run "\r\n\n" separates the first two lines,
    // and the final break leaves an empty last line.
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < source.size()) {
        if (!isLineBreak(source[i])) {
            ++i;
            continue;
        }
        lines.push_back(source.substr(start, i - start));
        while (i < source.size() && isLineBreak(source[i]))
            ++i;
        start = i;
    }
    lines.push_back(source.substr(start));
    return lines;
}

bool isLineSeparatorAt(std::string_view s, size_t at) {
    return at + 2 < s.size() && s[at] == '\xe2' && s[at + 1] == '\x80' &&
           (s[at + 2] == '\xa8' || s[at + 2] == '\xa9');
}

// Where "<.*>" first matches: the first "<" that a later ">" follows with no line separator
// (U+2028, U+2029) between them; npos when there is none.
size_t findOptionList(std::string_view line) {
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        // A line separator drops any "<" seen so far; the skip of two plus the loop's own step
        // passes all three of its bytes.
        if (isLineSeparatorAt(line, i)) {
            open = std::string_view::npos;
            i += 2;
        } else if (line[i] == '<' && open == std::string_view::npos) {
            open = i;
        } else if (line[i] == '>' && open != std::string_view::npos) {
            return open;
        }
    }
    return std::string_view::npos;
}

// All runs of word characters, ".", "-" and "+".
std::vector<std::string> optionTokens(std::string_view text) {
    // For "<2d, linear, -0.5>" this yields "2d", "linear" and "-0.5"; brackets, commas and spaces
    // only separate tokens.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (!isOptionChar(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && isOptionChar(text[i]))
            ++i;
        tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

size_t utf16Length(std::string_view s) {
    // Counts one unit for each ASCII or UTF-8 lead byte, and a second for a four-byte lead, whose
    // character needs a surrogate pair; "é" (2 bytes) counts as 1.
    size_t units = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xc0) != 0x80) ++units;
        if (b >= 0xf0) ++units;
    }
    return units;
}

// Length of the operand that starts at `at`, 0 when none does. An operand is
//   vc[ R D* (.C (+ D{1,3})?)? ] (.C{1,4})?    or    R D* (.C{1,4})?
// where R is v, o or f with an optional second letter of "acostdip", D a digit and C a component
// letter, all matched without regard to case. Each part is taken greedily; no later part can match
// what an earlier one gave back, so greedy scanning finds exactly the regular expression's match.
size_t operandLengthAt(std::string_view s, size_t at) {
    // For "vc[va0.x+12].xy" the bracket branch scans "vc[", the register "va0", ".x", "+12" and
    // "]", then ".xy", giving 15.
    const size_t n = s.size();
    // Consumes "." plus 1 to `most` component letters, or nothing when no component letter follows
    // the dot.
    auto components = [&](size_t k, size_t most) {
        if (k + 1 < n && s[k] == '.' && isComponentAnyCase(s[k + 1])) {
            k += 2;
            for (size_t m = 1; m < most && k < n && isComponentAnyCase(s[k]); ++m)
                ++k;
        }
        return k;
    };
    // Steps over the first letter (the caller has checked it), at most one second letter, then
    // every digit.
    auto registerName = [&](size_t k) {
        ++k;
        if (k < n && isRegisterSecond(s[k])) ++k;
        while (k < n && isDigit(s[k]))
            ++k;
        return k;
    };

    // The bracket form needs the "vc[" prefix and a register letter. When the closing "]" is
    // missing, the scan falls through and "vc" is read as a plain register name instead.
    if (at + 3 < n && lower(s[at]) == 'v' && lower(s[at + 1]) == 'c' && s[at + 2] == '[' &&
        isRegisterFirst(s[at + 3])) {
        size_t k = registerName(at + 3);
        if (k + 1 < n && s[k] == '.' && isComponentAnyCase(s[k + 1])) {
            k += 2;
            // The offset takes 1 to 3 digits; a fourth digit stops the match because "]" must
            // follow, and the scan falls to the plain form.
            if (k + 1 < n && s[k] == '+' && isDigit(s[k + 1])) {
                k += 2;
                for (int m = 1; m < 3 && k < n && isDigit(s[k]); ++m)
                    ++k;
            }
        }
        if (k < n && s[k] == ']') return components(k + 1, 4) - at;
    }
    // In the plain form a lone register letter such as "f" still yields a one-character token; the
    // register lookup decides later.
    if (isRegisterFirst(s[at])) return components(registerName(at), 4) - at;
    return 0;
}

std::vector<std::string> operandTokens(std::string_view text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = operandLengthAt(text, i);
        // Anything that does not start an operand, commas and spaces included, is skipped one byte
        // at a time, so operands need no particular separator.
        if (length == 0) {
            ++i;
            continue;
        }
        tokens.emplace_back(text.substr(i, length));
        i += length;
    }
    return tokens;
}

// The value of a run of digits; runs beyond every register limit saturate.
uint64_t digitsValue(std::string_view digits) {
    uint64_t value = 0;
    for (const char c : digits) {
        // Stops at the first value above 2^32 - 1 and returns 2^32. That is above every uint32_t
        // range, so long digit runs cannot wrap into a valid index.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > std::numeric_limits<uint32_t>::max())
            return uint64_t{std::numeric_limits<uint32_t>::max()} + 1;
    }
    return value;
}

// The first run of digits at or after `from`; empty when there is none.
std::string_view firstDigits(std::string_view s, size_t from = 0) {
    while (from < s.size() && !isDigit(s[from]))
        ++from;
    size_t end = from;
    while (end < s.size() && isDigit(s[end]))
        ++end;
    return s.substr(from, end - from);
}

// The first "." followed by lower-case component letters, and up to `most` of those letters.
std::string_view firstComponents(std::string_view s, size_t most) {
    // Only lower-case component letters count here, so an operand written ".XY" passes the scanner
    // but gets the default mask. A `most` of 1 reads the single select component of an index
    // register.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '.' || !isComponent(s[i + 1])) continue;
        size_t end = i + 2;
        while (end < s.size() && end - i - 1 < most && isComponent(s[end]))
            ++end;
        return s.substr(i, end - i);
    }
    return {};
}

// x 0, y 1, z 2, w 3.
uint32_t componentValue(char c) {
    return c == 'w' ? 3u : static_cast<uint32_t>(c - 'x');
}

std::string toString(uint64_t value) {
    return std::to_string(value);
}

} // namespace

// Only the opcode and sampler tables are built here; the register records come from assemble
// through initregmap.
ShaderAssembler::ShaderAssembler(bool debugging) : mDebugEnabled(debugging) {
    if (!tables().initialized) init();
}

bool ShaderAssembler::initialized() noexcept {
    return tables().initialized;
}

const ShaderAssembler::OpMap& ShaderAssembler::OPMAP() {
    return tables().opmap;
}

const ShaderAssembler::RegMap& ShaderAssembler::REGMAP() {
    return tables().regmap;
}

const ShaderAssembler::SampleMap& ShaderAssembler::SAMPLEMAP() {
    return tables().samplemap;
}

void ShaderAssembler::init() {
    Tables& t = tables();
    // The flag is set before filling. insert_or_assign makes a repeated call replace entries
    // rather than keep old ones.
    t.initialized = true;

    // The register count is the exact number of operand tokens assemble requires for the mnemonic.
    // The flags control the version check, the program kind, the destination slot and the special
    // encodings.
    auto op = [&](std::string_view name, uint32_t numRegister, uint32_t emitCode, uint32_t flags) {
        t.opmap.insert_or_assign(std::string(name), OpCode(std::string(name), numRegister, emitCode, flags));
    };
    op(MOV, 2, 0x00, 0);
    op(ADD, 3, 0x01, 0);
    op(SUB, 3, 0x02, 0);
    op(MUL, 3, 0x03, 0);
    op(DIV, 3, 0x04, 0);
    op(RCP, 2, 0x05, 0);
    op(MIN, 3, 0x06, 0);
    op(MAX, 3, 0x07, 0);
    op(FRC, 2, 0x08, 0);
    op(SQT, 2, 0x09, 0);
    op(RSQ, 2, 0x0a, 0);
    op(POW, 3, 0x0b, 0);
    op(LOG, 2, 0x0c, 0);
    op(EXP, 2, 0x0d, 0);
    op(NRM, 2, 0x0e, 0);
    op(SIN, 2, 0x0f, 0);
    op(COS, 2, 0x10, 0);
    op(CRS, 3, 0x11, 0);
    op(DP3, 3, 0x12, 0);
    op(DP4, 3, 0x13, 0);
    op(ABS, 2, 0x14, 0);
    op(NEG, 2, 0x15, 0);
    op(SAT, 2, 0x16, 0);
    op(M33, 3, 0x17, OP_SPECIAL_MATRIX);
    op(M44, 3, 0x18, OP_SPECIAL_MATRIX);
    op(M34, 3, 0x19, OP_SPECIAL_MATRIX);
    op(DDX, 2, 0x1a, OP_VERSION2 | OP_FRAG_ONLY);
    op(DDY, 2, 0x1b, OP_VERSION2 | OP_FRAG_ONLY);
    // Conditionals have no destination, so their first operand is written as a source after a
    // zeroed 4-byte destination slot.
    op(IFE, 2, 0x1c, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR);
    op(INE, 2, 0x1d, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR);
    op(IFG, 2, 0x1e, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR);
    op(IFL, 2, 0x1f, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR);
    // ELS and EIF take no operands; all 20 operand bytes of their instruction are zero padding.
    op(ELS, 0, 0x20, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_DECNEST | OP_SCALAR);
    op(EIF, 0, 0x21, OP_NO_DEST | OP_VERSION2 | OP_DECNEST | OP_SCALAR);
    op(KIL, 1, 0x27, OP_NO_DEST | OP_FRAG_ONLY);
    // TEX's third operand is a sampler, written by encodeSampler rather than as a register.
    op(TEX, 3, 0x28, OP_FRAG_ONLY | OP_SPECIAL_TEX);
    op(SGE, 3, 0x29, 0);
    op(SLT, 3, 0x2a, 0);
    op(SGN, 2, 0x2b, 0);
    op(SEQ, 3, 0x2c, 0);
    op(SNE, 3, 0x2d, 0);

    // Each entry names a field by its shift and the value to place there. Some names share a field
    // and value: WRAP and REPEAT, NOMIP and MIPNONE.
    auto sampler = [&](std::string_view name, uint32_t flag, uint32_t mask) {
        t.samplemap.insert_or_assign(std::string(name), Sampler(std::string(name), flag, mask));
    };
    sampler(RGBA, SAMPLER_TYPE_SHIFT, 0);
    sampler(DXT1, SAMPLER_TYPE_SHIFT, 1);
    sampler(DXT5, SAMPLER_TYPE_SHIFT, 2);
    sampler(VIDEO, SAMPLER_TYPE_SHIFT, 3);
    sampler(D2, SAMPLER_DIM_SHIFT, 0);
    sampler(D3, SAMPLER_DIM_SHIFT, 2);
    sampler(CUBE, SAMPLER_DIM_SHIFT, 1);
    sampler(MIPNEAREST, SAMPLER_MIPMAP_SHIFT, 1);
    sampler(MIPLINEAR, SAMPLER_MIPMAP_SHIFT, 2);
    sampler(MIPNONE, SAMPLER_MIPMAP_SHIFT, 0);
    sampler(NOMIP, SAMPLER_MIPMAP_SHIFT, 0);
    sampler(NEAREST, SAMPLER_FILTER_SHIFT, 0);
    sampler(LINEAR, SAMPLER_FILTER_SHIFT, 1);
    sampler(ANISOTROPIC2X, SAMPLER_FILTER_SHIFT, 2);
    sampler(ANISOTROPIC4X, SAMPLER_FILTER_SHIFT, 3);
    sampler(ANISOTROPIC8X, SAMPLER_FILTER_SHIFT, 4);
    sampler(ANISOTROPIC16X, SAMPLER_FILTER_SHIFT, 5);
    sampler(CENTROID, SAMPLER_SPECIAL_SHIFT, 1);
    sampler(SINGLE, SAMPLER_SPECIAL_SHIFT, 2);
    sampler(IGNORESAMPLER, SAMPLER_SPECIAL_SHIFT, 4);
    sampler(REPEAT, SAMPLER_REPEAT_SHIFT, 1);
    sampler(WRAP, SAMPLER_REPEAT_SHIFT, 1);
    sampler(CLAMP, SAMPLER_REPEAT_SHIFT, 0);
    sampler(CLAMP_U_REPEAT_V, SAMPLER_REPEAT_SHIFT, 2);
    sampler(REPEAT_U_CLAMP_V, SAMPLER_REPEAT_SHIFT, 3);
}

void ShaderAssembler::initregmap(uint32_t version, bool ignorelimits) {
    Tables& t = tables();
    // Records with the same ranges as the current ones would change nothing.
    const int limits = ignorelimits ? 2 : version == 1 ? 0 : 1;
    // Cached by limit kind, not by version: versions 2 and 3 share one fill, and ignorelimits
    // reuses its fill whatever the version.
    if (t.regmapLimits == limits) return;
    t.regmapLimits = limits;
    auto range = [&](uint32_t first, uint32_t other) -> uint32_t {
        // With ignorelimits every range is 1024; otherwise version 1 takes the first figure and
        // any other version the second.
        if (ignorelimits) return 1024;
        return version == 1 ? first : other;
    };
    // Records are replaced in place, so their storage never moves.
    t.registers.clear();
    // Exactly ten records are reserved up front, and clear keeps the capacity, so every pointer
    // REGMAP already holds stays on the same slot and sees the new record.
    t.registers.reserve(10);
    t.registers.emplace_back(std::string(VA), "vertex attribute", 0, range(7, 7), REG_VERT | REG_READ);
    t.registers.emplace_back(std::string(VC), "vertex constant", 1, range(127, 249), REG_VERT | REG_READ);
    t.registers.emplace_back(std::string(VT), "vertex temporary", 2, range(7, 25),
                             REG_VERT | REG_WRITE | REG_READ);
    t.registers.emplace_back(std::string(VO), "vertex output", 3, range(0, 0), REG_VERT | REG_WRITE);
    t.registers.emplace_back(std::string(VI), "varying", 4, range(7, 9),
                             REG_VERT | REG_FRAG | REG_READ | REG_WRITE);
    t.registers.emplace_back(std::string(FC), "fragment constant", 1, range(27, 63), REG_FRAG | REG_READ);
    t.registers.emplace_back(std::string(FT), "fragment temporary", 2, range(7, 25),
                             REG_FRAG | REG_WRITE | REG_READ);
    t.registers.emplace_back(std::string(FS), "texture sampler", 5, range(7, 7), REG_FRAG | REG_READ);
    t.registers.emplace_back(std::string(FO), "fragment output", 3, range(0, 3), REG_FRAG | REG_WRITE);
    // One depth output in every version: an unlimited range in version 1 would let any index
    // through and cut it to 16 bits.
    t.registers.emplace_back(std::string(FD), "fragment depth output", 6, range(0, 0), REG_FRAG | REG_WRITE);

    for (const Register& reg : t.registers)
        t.regmap[reg.name()] = &reg;
    // Aliases pick records by position in `registers`, so reordering the emplace calls above would
    // point them at other registers.
    t.regmap["op"] = &t.registers[3];
    t.regmap["i"] = &t.registers[4];
    t.regmap["v"] = &t.registers[4];
    t.regmap["oc"] = &t.registers[8];
    t.regmap["od"] = &t.registers[9];
    t.regmap["fi"] = &t.registers[4];
}

platform::ByteArray ShaderAssembler::assemble(std::string_view mode, std::string_view source,
                                              uint32_t version, bool ignorelimits) {
    const auto start = std::chrono::steady_clock::now();
    // Error line numbers index this split from 0. Runs of breaks are already merged here, so only
    // non-empty lines count, plus a possible empty first or last line.
    const std::vector<std::string_view> lines = splitLines(source);
    mBytecode = platform::ByteArray();
    // 7 header bytes plus 24 per instruction (4 opcode bytes and 20 operand bytes), counting no
    // more lines than the opcode limit allows.
    mBytecode.reserve(7 + 24 * static_cast<uint32_t>(std::min<size_t>(lines.size(), MAX_OPCODES + 1)));
    mError.clear();

    const bool fragment = mode == FRAGMENT;
    if (!fragment && mode != VERTEX)
        mError = "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode) + "\".";

    mBytecode.setEndian(platform::ByteArray::Endian::Little);
    // Header of 7 bytes: one byte, the 32-bit version, another byte, then 1 for fragment or 0 for
    // vertex.
    mBytecode.writeByte(0xa0);
    mBytecode.writeUnsignedInt(version);
    mBytecode.writeByte(0xa1);
    mBytecode.writeByte(fragment ? 1 : 0);

    // Must run before any operand is encoded, because encodeOperand checks indices against
    // REGMAP's ranges.
    initregmap(version, ignorelimits);
    const OpMap& opmap = OPMAP();

    uint32_t instructions = 0;
    // Declared outside the loop: a line without an option list keeps the options of the last line
    // that had one, and a tex on that line uses them.
    std::vector<std::string> options;

    size_t i = 0;
    for (; i < lines.size() && mError.empty(); ++i) {
        // Trimmed before "//" is cut, so text before a comment keeps its trailing spaces; the
        // operand scan ignores them.
        std::string_view line = trim(lines[i]);
        const size_t comment = line.find("//");
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        const size_t optionStart = findOptionList(line);
        if (optionStart != std::string_view::npos) {
            options = optionTokens(line.substr(optionStart));
            line = line.substr(0, optionStart);
        }

        // The mnemonic is the first three characters, looked up exactly as written; a longer word
        // such as "move" also matches "mov", and "ve" is then scanned for operands.
        const bool hasMnemonic =
            line.size() >= 3 && isWordChar(line[0]) && isWordChar(line[1]) && isWordChar(line[2]);
        const auto found = hasMnemonic ? opmap.find(line.substr(0, 3)) : opmap.end();
        if (hasMnemonic && mDebugEnabled)
            platform::trace(found != opmap.end() ? found->second.toString() : "null");
        if (found == opmap.end()) {
            // Unknown or missing mnemonics are skipped. Only lines of 3 or more UTF-16 units log a
            // warning, so blank and very short lines pass silently.
            if (utf16Length(line) >= 3)
                platform::trace("warning: bad line " + toString(i) + ": " + std::string(lines[i]));
            continue;
        }
        const OpCode& opcode = found->second;
        line = line.substr(3);

        // Version and program-kind checks come before anything of the instruction is written.
        if ((opcode.flags() & OP_VERSION2) && version < 2) {
            mError = "error: opcode requires version 2.";
            break;
        }
        if ((opcode.flags() & OP_VERT_ONLY) && fragment) {
            mError = "error: opcode is only allowed in vertex programs.";
            break;
        }
        if ((opcode.flags() & OP_FRAG_ONLY) && !fragment) {
            mError = "error: opcode is only allowed in fragment programs.";
            break;
        }
        if (mVerbose) platform::trace("emit opcode=" + opcode.toString());

        // The opcode word is written before the limit is checked, but an error empties the
        // bytecode anyway.
        mBytecode.writeUnsignedInt(opcode.emitCode());
        ++instructions;
        if (instructions > MAX_OPCODES) {
            mError = "error: too many opcodes. maximum is " + toString(MAX_OPCODES) + ".";
            break;
        }

        const std::vector<std::string> operands = operandTokens(line);
        // The operand count must match exactly: "add ft0, ft1" finds 2 of 3 and fails.
        if (operands.size() != opcode.numRegister()) {
            mError = "error: wrong number of operands. found " + toString(operands.size()) +
                     " but expected " + toString(opcode.numRegister()) + ".";
            break;
        }

        // Each instruction gets 160 bits of operand space. Each encoded operand subtracts its
        // size, and the rest is padded with zeros. mov (destination 32, source 64) leaves 64 bits,
        // or 8 zero bytes. kil (zeroed slot 32, source 64) also leaves 8. els leaves all 20.
        uint32_t budget = 160;
        bool encoded = true;
        for (uint32_t j = 0; j < operands.size() && encoded; ++j)
            encoded = encodeOperand(operands[j], j, opcode, fragment, options, budget);
        for (uint32_t k = 0; k < budget / 8; ++k)
            mBytecode.writeByte(0);
        // Padding comes first, so the instruction is whole before the loop stops, even though the
        // error path then empties the buffer.
        if (!encoded) break;
    }

    if (!mError.empty()) {
        // `i` still indexes the failing line, because every error breaks out before the loop
        // advances.
        mError += "\n  at line " + toString(i) + " " + std::string(lines[i]);
        // A failed assembly returns an empty byte array; the message stays in mError.
        mBytecode.setLength(0);
        platform::trace(mError);
    }

    if (mDebugEnabled) {
        // Dumps the bytes as hex, 16 per row in groups of 4. After an error only the heading is
        // printed.
        static constexpr char kHex[] = "0123456789abcdef";
        std::string dump = "generated bytecode:";
        for (uint32_t n = 0; n < mBytecode.length(); ++n) {
            if (n % 16 == 0) dump += '\n';
            if (n % 4 == 0) dump += ' ';
            const uint8_t byte = mBytecode.data()[n];
            dump += kHex[byte >> 4];
            dump += kHex[byte & 0xf];
        }
        platform::trace(dump);
    }

    if (mVerbose) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Millisecond resolution, shown in seconds: 1234 ms prints as 1.234s.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        platform::trace("ShaderAssembler.assemble time: " +
                        platform::numberToString(static_cast<double>(ms) / 1000) + "s");
    }
    return mBytecode;
}

// `token` is taken by value because it is rewritten below.
bool ShaderAssembler::encodeOperand(std::string token, uint32_t j, const OpCode& opcode, bool fragment,
                                    const std::vector<std::string>& options, uint32_t& budget) {
    const std::string operand = std::to_string(j);

    // A relative operand vc[...] reads on as vc0 with its components; the bracket text is kept.
    std::string bracket;
    const size_t open = token.find('[');
    const size_t close = token.rfind(']');
    const bool relative = open != std::string::npos && close != std::string::npos && close > open;
    if (relative) {
        // For "vc[va0.x+12].xy" the bracket is "[va0.x+12]", and the token becomes "vc0.xy".
        bracket = token.substr(open, close - open + 1);
        token.replace(open, close - open + 1, "0");
        if (mVerbose) platform::trace("IS REL");
    }

    size_t nameLength = 0;
    // The register name is the first one or two letters; an operand that starts with a digit or
    // other character fails here.
    while (nameLength < 2 && nameLength < token.size() && isLetter(token[nameLength]))
        ++nameLength;
    if (nameLength == 0) {
        mError = "error: could not parse operand " + operand + " (" + token + ").";
        return false;
    }
    const RegMap& regmap = REGMAP();
    const auto found = regmap.find(std::string_view(token).substr(0, nameLength));
    if (mDebugEnabled) platform::trace(found != regmap.end() ? found->second->toString() : "null");
    if (found == regmap.end()) {
        mError = "error: could not find register name for operand " + operand + " (" + token + ").";
        return false;
    }
    const Register& reg = *found->second;

    // Fragment programs accept only REG_FRAG registers and no relative addressing; vertex programs
    // accept only REG_VERT ones.
    if (fragment) {
        if (!(reg.flags() & REG_FRAG)) {
            mError =
                "error: register operand " + operand + " (" + token + ") only allowed in vertex programs.";
            return false;
        }
        if (relative) {
            mError = "error: register operand " + operand + " (" + token +
                     ") relative adressing not allowed in fragment programs.";
            return false;
        }
    } else if (!(reg.flags() & REG_VERT)) {
        mError = "error: register operand " + operand + " (" + token + ") only allowed in fragment programs.";
        return false;
    }

    // An alias (op, oc, v, ...) does not contain its register's own name: the text is then cut
    // after its first letter, as a search result of -1 plus the name's length gives.
    const size_t namePosition = token.find(reg.name());
    const size_t cut =
        namePosition == std::string::npos ? reg.name().size() - 1 : namePosition + reg.name().size();
    // For "vc0.xy" the name is found at 0 and the cut is 2, leaving "0.xy" for the index and
    // components. The cut is clamped to the token length.
    token.erase(0, std::min(cut, token.size()));

    // The index register's letters and the digits right after them: "vc[va.x+12]" reads va0
    // at offset 12, never register 12.
    size_t indexNameStart = 0;
    size_t indexNameEnd = 0;
    if (relative) {
        while (indexNameStart < bracket.size() && !isLetter(bracket[indexNameStart]))
            ++indexNameStart;
        indexNameEnd = indexNameStart;
        while (indexNameEnd < bracket.size() && indexNameEnd - indexNameStart < 2 &&
               isLetter(bracket[indexNameEnd]))
            ++indexNameEnd;
    }
    std::string_view digits;
    if (relative) {
        size_t end = indexNameEnd;
        while (end < bracket.size() && isDigit(bracket[end]))
            ++end;
        digits = std::string_view(bracket).substr(indexNameEnd, end - indexNameEnd);
    } else {
        digits = firstDigits(token);
    }
    const uint64_t index = digitsValue(digits);
    // The range is the highest index allowed: with version 1 limits vc127 passes and vc128 reports
    // a limit of 128. For a relative operand the bracket's index is checked against the outer
    // register's range.
    if (reg.range() < index) {
        mError = "error: register operand " + operand + " (" + token + ") index exceeds limit of " +
                 toString(uint64_t{reg.range()} + 1) + ".";
        return false;
    }

    // Slot 0 is the destination unless the opcode has none; slot 2 of tex is the sampler.
    const bool isDest = j == 0 && !(opcode.flags() & OP_NO_DEST);
    const bool isSampler = j == 2 && (opcode.flags() & OP_SPECIAL_TEX);
    if (relative && isDest) {
        mError = "error: relative can not be destination";
        return false;
    }

    // Defaults: a destination writes all four components (0xf), and a source reads x, y, z, w in
    // order (0xe4 holds 0, 1, 2, 3 in successive 2-bit fields).
    uint32_t mask = isDest ? 0xf : 0xe4;
    const std::string_view components = firstComponents(token, 4);
    if (!components.empty()) {
        mask = 0;
        const std::string_view letters = components.substr(1);
        uint32_t value = 0;
        // Destinations set one bit per named component; sources pack a 2-bit component index per
        // position. ".xz" gives destination mask 5, or source mask 0 | 2<<2 | 2<<4 | 2<<6 = 168,
        // with the last letter repeated into the remaining positions.
        for (size_t k = 0; k < letters.size(); ++k) {
            value = componentValue(letters[k]);
            mask |= isDest ? 1u << value : value << (2 * k);
        }
        if (!isDest)
            for (size_t k = letters.size(); k < 4; ++k)
                mask |= value << (2 * k);
    }

    uint32_t indexType = 0;
    uint32_t select = 0;
    uint64_t offset = 0;
    if (relative) {
        const auto indexRegister =
            regmap.find(std::string_view(bracket).substr(indexNameStart, indexNameEnd - indexNameStart));
        if (indexNameEnd == indexNameStart || indexRegister == regmap.end()) {
            mError = "error: bad index register";
            return false;
        }
        // The select is the single component after the index register, such as x (0) in
        // "[va0.x+12]".
        const std::string_view selectText = firstComponents(bracket, 1);
        if (selectText.empty()) {
            mError = "error: bad index register select";
            return false;
        }
        indexType = indexRegister->second->emitCode();
        select = componentValue(selectText[1]);
        // The offset is read after the first "+" that a digit follows, at most 3 digits: 12 here.
        // Values above 255 are refused, because the offset is written as one byte.
        for (size_t plus = bracket.find('+'); plus != std::string::npos; plus = bracket.find('+', plus + 1)) {
            if (plus + 1 >= bracket.size() || !isDigit(bracket[plus + 1])) continue;
            size_t end = plus + 1;
            while (end < bracket.size() && end - plus - 1 < 3 && isDigit(bracket[end]))
                ++end;
            offset = digitsValue(std::string_view(bracket).substr(plus + 1, end - plus - 1));
            break;
        }
        if (offset > 255) {
            mError = "error: index offset " + toString(offset) + " out of bounds. [0..255]";
            return false;
        }
        if (mVerbose)
            platform::trace("RELATIVE: type=" + toString(indexType) + "==" + indexRegister->first +
                            " sel=" + toString(select) + "==" + std::string(selectText) +
                            " idx=" + toString(index) + " offset=" + toString(offset));
    }

    if (mVerbose)
        platform::trace("  emit argcode=" + reg.toString() + "[" + toString(index) + "][" + toString(mask) +
                        "]");

    // A destination is 4 bytes: 16-bit index, write mask, register code.
    if (isDest) {
        mBytecode.writeShort(static_cast<int32_t>(index));
        mBytecode.writeByte(static_cast<int32_t>(mask));
        mBytecode.writeByte(static_cast<int32_t>(reg.emitCode()));
        budget -= 32;
    } else if (isSampler) {
        encodeSampler(static_cast<uint32_t>(index), options);
        budget -= 64;
    } else {
        // An opcode without a destination still gets a zeroed 4-byte destination slot before its
        // first source.
        if (j == 0) {
            mBytecode.writeUnsignedInt(0);
            budget -= 32;
        }
        // A source is 8 bytes: index, offset, swizzle, register code, index register code, then
        // the select with bit 15 set when relative. For "vc[va0.x+12]" that is index 0, offset 12,
        // va's code and select 0x8000.
        mBytecode.writeShort(static_cast<int32_t>(index));
        mBytecode.writeByte(static_cast<int32_t>(offset));
        mBytecode.writeByte(static_cast<int32_t>(mask));
        mBytecode.writeByte(static_cast<int32_t>(reg.emitCode()));
        mBytecode.writeByte(static_cast<int32_t>(indexType));
        mBytecode.writeShort(relative ? static_cast<int32_t>(select | 0x8000) : 0);
        budget -= 64;
    }
    return true;
}

void ShaderAssembler::encodeSampler(uint32_t index, const std::vector<std::string>& options) {
    if (mVerbose) platform::trace("  emit sampler");
    // The word starts at 5, and each table option overwrites its 4-bit field. An option not found
    // in the table is read as a number into `bias`, and the last such option wins.
    uint32_t word = 5;
    double bias = 0.0;
    const SampleMap& samplemap = SAMPLEMAP();
    for (const std::string& option : options) {
        if (mVerbose) platform::trace("    opt: " + option);
        const auto found = samplemap.find(option);
        if (found == samplemap.end()) {
            bias = platform::stringToNumber(option);
            if (mVerbose) platform::trace("    bias: " + platform::numberToString(bias));
            continue;
        }
        const Sampler& sampler = found->second;
        // Special flags accumulate; every other field takes the last word given.
        if (sampler.flag() != SAMPLER_SPECIAL_SHIFT) word &= ~(0xfu << sampler.flag());
        // CENTROID then SINGLE gives 1 | 2 = 3 in the special field, while LINEAR then NEAREST
        // leaves 0 in the filter field.
        word |= sampler.mask() << sampler.flag();
    }
    // Sampler operand, 8 bytes: 16-bit sampler index, bias times 8 in one byte (-0.5 becomes -4,
    // stored as 0xfc), a zero byte, then the 32-bit word.
    mBytecode.writeShort(static_cast<int32_t>(index));
    mBytecode.writeByte(platform::toInt32(bias * 8) & 0xFF);
    mBytecode.writeByte(0);
    mBytecode.writeUnsignedInt(word);
    if (mVerbose) platform::trace("    bits: " + toString(word - 5));
}

} // namespace engine
