// Seeded random input for the platform's parsers: compressed texture data, PNG images, byte
// arrays and native text. Each replays its corpus (corpus/<name>/) and a fixed number of
// mutations of it; see tests/support/Fuzzer.h.
#include "platform/BitmapData.h"
#include "platform/ByteArray.h"
#include "platform/CompressedTextureData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Log.h"
#include "platform/Matrix.h"
#include "platform/PngCodec.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "tests/support/Fuzzer.h"

namespace {

using platform::ByteArray;
using testing_support::Fuzzer;

// Corpus folders sit beside this source file and are found through __FILE__ rather than the
// working directory.
const std::filesystem::path kCorpus = std::filesystem::path(__FILE__).parent_path() / "corpus";

// Given to Fuzzer::run as its exception check, it returns true exactly for exceptions derived from
// platform::Error, the parsers' own refusals of bad input.
bool platformError(const std::exception& error) {
    return dynamic_cast<const platform::Error*>(&error) != nullptr;
}

// Reads an input as a script: bytes, and numbers picked from the extreme ones by a byte.
class Script {
public:
    // Keeps a view of the input rather than a copy, so the bytes must outlive the Script.
    explicit Script(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}
    bool done() const noexcept { return mAt >= mBytes.size(); }
    // Past the end every read yields 0, so a short input still completes the step it is in, and
    // done() then ends the loop.
    std::uint8_t byte() { return done() ? 0 : mBytes[mAt++]; }
    // Reads four bytes, least significant first. The last is widened to uint32_t before the 24-bit
    // shift, because an int above 0x7F shifted that far would overflow.
    std::uint32_t word() { return byte() | byte() << 8 | byte() << 16 | std::uint32_t{byte()} << 24; }
    double number() {
        const std::vector<double>& numbers = Fuzzer::extremeNumbers();
        // A byte modulo the table size indexes Fuzzer::extremeNumbers, so every byte maps to one
        // of its values.
        return numbers[byte() % numbers.size()];
    }
    std::string rest() {
        // Copies everything not yet read and then marks the input as consumed; the min keeps the
        // start iterator inside the span.
        std::string text(mBytes.begin() + static_cast<std::ptrdiff_t>(std::min(mAt, mBytes.size())),
                         mBytes.end());
        mAt = mBytes.size();
        return text;
    }

private:
    std::span<const std::uint8_t> mBytes;
    std::size_t mAt = 0;
};

TEST(Fuzz, CompressedTextureData) {
    Fuzzer fuzzer("compressed texture data", 1201);
    fuzzer.addCorpus(kCorpus / "compressed");
    // A token for the mutations to splice in.
    fuzzer.addTokens({"ATF"});
    fuzzer.run(
        5000,
        [](std::span<const std::uint8_t> bytes) {
            const ByteArray data(bytes);
            const auto parsed =
                platform::CompressedTextureData::parse(data, bytes.size() > 40 ? bytes[40] % 3 : 0);
            // Every parsed level is decoded as well, and each result is disposed at once.
            for (std::size_t level = 0; level < parsed.levels().size(); ++level)
                parsed.decodeLevel(level)->dispose();
        },
        platformError);
}

TEST(Fuzz, PngImages) {
    Fuzzer fuzzer("PNG", 1202);
    fuzzer.addCorpus(kCorpus / "png");
    // PNG chunk type names.
    fuzzer.addTokens({"IHDR", "IDAT", "IEND", "PLTE", "tRNS"});
    fuzzer.run(
        3000, [](std::span<const std::uint8_t> bytes) { platform::PngCodec::decode(bytes)->dispose(); },
        platformError);
}

// The script's operations on two arrays: writes and reads of every kind, positions, lengths
// and offsets, all from the input. Lengths stay small; offsets and positions do not.
TEST(Fuzz, ByteArrays) {
    Fuzzer fuzzer("byte arrays", 1203);
    fuzzer.addCorpus(kCorpus / "bytearray");
    fuzzer.run(
        5000,
        [](std::span<const std::uint8_t> bytes) {
            Script script(bytes);
            // Two arrays, so that copies between them and copies from an array into itself are
            // both exercised.
            ByteArray arrays[2];
            while (!script.done()) {
                // Each step reads two selector bytes, a 32-bit word and an operation byte, and a
                // and b may be the same array.
                ByteArray& a = arrays[script.byte() & 1];
                ByteArray& b = arrays[script.byte() & 1];
                const std::uint32_t word = script.word();
                // The low 16 bits of the word, for lengths and positions that must stay small.
                const std::uint32_t small = word & 0xffff;
                // Only RangeError is caught here. Any other exception leaves the input and meets a
                // check that accepts none.
                try {
                    switch (script.byte() % 13) {
                    case 0:
                        a.writeByte(static_cast<std::int32_t>(word));
                        break;
                    case 1:
                        a.writeShort(static_cast<std::int32_t>(word));
                        break;
                    case 2:
                        a.writeUnsignedInt(word);
                        break;
                    case 3:
                        // Passes the full 32-bit word as offset, with a length of up to 255.
                        a.writeBytes(b, word, script.byte());
                        break;
                    case 4:
                        a.writeBytes(b, small, 0);
                        break;
                    case 5:
                        a.readBytes(b, small, script.byte());
                        break;
                    case 6:
                        // Once the position is past 0xffff only a small one is set, so a large
                        // position is not pushed further out.
                        a.setPosition(a.position() > 0xffff ? small : word);
                        break;
                    case 7:
                        a.setLength(small);
                        break;
                    case 8:
                        a.readUnsignedByte();
                        break;
                    case 9:
                        a.readUnsignedShort();
                        break;
                    case 10:
                        a.readUnsignedInt();
                        break;
                    case 11:
                        a.setEndian(word & 1 ? ByteArray::Endian::Big : ByteArray::Endian::Little);
                        break;
                    // Indices run up to length + 1, so one and two past the end are asked for too;
                    // the modulus is at least 2.
                    case 12:
                        (void)a.at(word % (a.length() + 2));
                        break;
                    }
                } catch (const platform::RangeError&) {
                    // Refused as documented; the arrays go on.
                }
                // A position far past the end, or arrays appended to themselves again and again,
                // would grow them by gigabytes: what a script asks for, not a fault.
                if (a.position() > 0x100000) a.setPosition(small);
                if (a.length() > 0x100000) a.setLength(small);
            }
        },
        [](const std::exception&) { return false; });
}

// Native text of any size in any box, measured and drawn through any matrix.
TEST(Fuzz, NativeText) {
    // Registers a system DejaVu Sans font file under the name that the TextFormat below uses.
    platform::Font::registerFont("Fuzz Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Log output during the run is captured and kept quiet.
    platform::LogCapture log;
    log.setQuiet(true);
    Fuzzer fuzzer("native text", 1204);
    fuzzer.addCorpus(kCorpus / "text");
    fuzzer.run(
        1000,
        [](std::span<const std::uint8_t> bytes) {
            Script script(bytes);
            // Seven header reads come first: font size, box width and height, a flag byte, then
            // scale and offset for the matrix. Whatever input remains becomes the text.
            const double size = script.number();
            const double width = script.number();
            const double height = script.number();
            const std::uint8_t flags = script.byte();
            const double scale = script.number();
            const double x = script.number();
            const double y = script.number();
            auto field = platform::make<platform::TextField>();
            platform::TextFormat format("Fuzz Sans", size, 0x102030);
            // The low two flag bits choose alignment, with 3 meaning left again; then 4 sets bold,
            // 8 italic, 16 word wrap, 32 auto size and 64 background.
            const char* aligns[] = {"left", "center", "right", "left"};
            format.align = aligns[flags & 3];
            format.bold = (flags & 4) != 0;
            format.italic = (flags & 8) != 0;
            field->setDefaultTextFormat(format);
            field->setWordWrap((flags & 16) != 0);
            field->setText(script.rest());
            field->setWidth(width);
            field->setHeight(height);
            if (flags & 32) field->setAutoSize("center");
            field->setBackground((flags & 64) != 0);
            (void)field->textWidth();
            (void)field->textHeight();
            // A 16x16 transparent target. The matrix scales uniformly and translates, often by
            // extreme values, so much of the text lands far outside it.
            auto bitmap = platform::make<platform::BitmapData>(16, 16, true, 0);
            bitmap->draw(*field, platform::Matrix(scale, 0, 0, scale, x, y));
        },
        [](const std::exception&) { return false; });
    // Clears the registration so later tests do not see the fuzz font.
    platform::Font::unregisterAll();
}

} // namespace
