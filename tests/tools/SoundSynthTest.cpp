/*
 * Checks the generated sounds. The kSoundAssets table is compared with the expected set of asset
 * names. The WAV files from writeSounds are decoded with SDL into samples in [-1, 1) and checked
 * for format, length, level, silent edges on one-shots, and seamless looping of the ambient
 * tracks. The SoundFiles fixture writes all files once per suite into a per-process temporary
 * folder that its tests share, and removes the folder afterwards. Further tests check that writing
 * is repeatable and how unknown names, out-of-range samples and folders that cannot be made are
 * handled.
 */
#include "tools/assetgen/SoundSynth.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using assetgen::kSampleRate;
using assetgen::kSoundAssets;
using assetgen::SoundAsset;

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    SDL_AudioSpec audio{};
    std::vector<double> samples;
};

// Reads a file back with the decoder that the mixer uses for WAV data.
Decoded decode(const fs::path& path) {
    Decoded out;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // On failure the failure is recorded and an empty sample list is returned, which the callers'
    // size checks then reject.
    if (!SDL_LoadWAV(path.string().c_str(), &out.audio, &buffer, &length)) {
        ADD_FAILURE() << path << " does not decode: " << SDL_GetError();
        return out;
    }
    // Only signed 16-bit little-endian data is converted; any other format leaves samples empty.
    if (out.audio.format == AUDIO_S16LSB) {
        // The i + 1 bound drops a trailing odd byte.
        for (Uint32 i = 0; i + 1 < length; i += 2) {
            // The low byte comes first, and the int16 cast restores the sign, so the bytes 0x00
            // 0x80 give -32768, which scales to -1.0.
            auto value = static_cast<std::int16_t>(buffer[i] | buffer[i + 1] << 8);
            out.samples.push_back(value / 32768.0);
        }
    }
    SDL_FreeWAV(buffer);
    return out;
}

// Root mean square of count samples starting at from; count must be positive and the range must
// lie inside s. The samples 0.5 and -0.5 give 0.5.
double rms(const std::vector<double>& s, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class SoundFiles : public testing::Test {
protected:
    // Runs once before the first SoundFiles test, so every test in the suite reads the same files.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zolvane-sounds-" + std::to_string(getpid()));
        assetgen::writeSounds(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static fs::path dir_;
};

fs::path SoundFiles::dir_;

TEST(SoundTable, HoldsEveryRegistrySoundUnderItsOwnFile) {
    const std::set<std::string_view> registry = {"click_mp3",        "drop_mp3",        "drop_solid_mp3",
                                                 "woosh_mp3",        "drop_fast_mp3",   "drop_slow_mp3",
                                                 "drop_reverse_mp3", "drop_fail_mp3",   "unlocked_mp3",
                                                 "ambient_mp3",      "ambient_dark_mp3"};
    std::set<std::string_view> assets, files;
    for (const SoundAsset& a : kSoundAssets) {
        assets.insert(a.asset);
        files.insert(a.file);
        // Asset names end in _mp3 while the files written are WAV.
        EXPECT_TRUE(a.file.ends_with(".wav")) << a.file;
        // Exactly the assets whose names start with ambient are marked to loop.
        EXPECT_EQ(a.loop, a.asset.starts_with("ambient")) << a.asset;
    }
    EXPECT_EQ(assets, registry);
    // A set drops duplicates, so equal sizes mean no two assets share a file name.
    EXPECT_EQ(files.size(), kSoundAssets.size());
}

TEST_F(SoundFiles, EveryFileDecodesAsShortCleanMono16BitPcm) {
    for (const SoundAsset& a : kSoundAssets) {
        SCOPED_TRACE(std::string(a.file));
        Decoded d = decode(dir_ / a.file);
        EXPECT_EQ(d.audio.freq, kSampleRate);
        EXPECT_EQ(d.audio.format, AUDIO_S16LSB);
        EXPECT_EQ(d.audio.channels, 1);
        // A wrong length ends the whole test, which keeps the front and tail checks below from
        // indexing an empty sample list.
        ASSERT_EQ(d.samples.size(), static_cast<size_t>(a.frames));

        double seconds = static_cast<double>(a.frames) / kSampleRate;
        double peak = 0.0;
        for (double x : d.samples)
            peak = std::max(peak, std::abs(x));
        // The game plays everything at a gain of 1.1: a peak above 1 / 1.1 would clip.
        EXPECT_LT(peak, 0.8);
        if (a.loop) {
            EXPECT_GE(seconds, 8.0);
            EXPECT_GT(peak, 0.05);
            EXPECT_LT(peak, 0.3) << "an ambient loop sits quietly under the game";
        } else {
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 1.5);
            EXPECT_GT(peak, 0.3);
            // A one-shot starts and stops in silence, so it never clicks.
            EXPECT_EQ(d.samples.front(), 0.0);
            // The last hundredth of a second must stay within 0.01 of silence.
            size_t tail = kSampleRate / 100;
            for (size_t i = d.samples.size() - tail; i < d.samples.size(); ++i)
                ASSERT_LT(std::abs(d.samples[i]), 0.01) << "sample " << i;
        }
    }
}

TEST_F(SoundFiles, AmbientLoopsRunOnSeamlesslyAndTheDarkOneIsQuieterAndDarker) {
    double level[2] = {0.0, 0.0};
    // How often the waveform changes sign: the lower its pitches, the rarer.
    size_t crossings[2] = {0, 0};
    int index = 0;
    // Slot 0 collects the ordinary loop and slot 1 the dark one.
    for (const char* name : {"ambient.wav", "ambient_dark.wav"}) {
        SCOPED_TRACE(name);
        Decoded d = decode(dir_ / name);
        const std::vector<double>& s = d.samples;
        const size_t n = s.size();
        ASSERT_GT(n, static_cast<size_t>(kSampleRate));
        // Played in a loop the last sample is followed by the first. Wherever the file was cut,
        // a break in the waveform shows as a bend far sharper than any the music makes.
        std::vector<double> bend(n);
        for (size_t i = 0; i < n; ++i)
            bend[i] = std::abs(s[(i + 1) % n] - 2.0 * s[i] + s[(i + n - 1) % n]);
        double sharpest = *std::max_element(bend.begin(), bend.end());
        std::sort(bend.begin(), bend.end());
        // bend[n - n / 1000] lies near the 99.9th percentile: with n = 1,000,000 it is element
        // 999,000. The sharpest bend must stay under three times that value.
        EXPECT_LT(sharpest, 3.0 * bend[n - n / 1000]);
        // Nor does the level jump from one quarter second to the next, around the end included.
        size_t window = kSampleRate / 4;
        std::vector<double> levels;
        for (size_t from = 0; from < n; from += window)
            levels.push_back(rms(s, from, std::min(window, n - from)));
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[(i + 1) % levels.size()] / levels[i], 1.0, 0.25) << "quarter second " << i;
        // The first play starts from silence.
        EXPECT_LT(std::abs(s.front()), 0.005);
        for (size_t i = 1; i < n; ++i)
            if ((s[i - 1] < 0.0) != (s[i] < 0.0)) ++crossings[index];
        // index advances after this store, so the second file fills slot 1.
        level[index++] = rms(s, 0, n);
    }
    EXPECT_LT(level[1], level[0]);
    EXPECT_LT(crossings[1], crossings[0]);
}

TEST_F(SoundFiles, WritingAgainGivesIdenticalFiles) {
    fs::path again = dir_ / "again";
    // Written into a subfolder of the fixture folder, so TearDownTestSuite removes it as well.
    assetgen::writeSounds(again);
    for (const SoundAsset& a : kSoundAssets) {
        std::vector<std::uint8_t> first = readFile(dir_ / a.file);
        // Checked for content first so that two missing files, both read as empty, cannot compare
        // equal.
        EXPECT_FALSE(first.empty()) << a.file;
        EXPECT_EQ(first, readFile(again / a.file)) << a.file;
    }
}

TEST(SoundSynth, UnknownNamesAreRefusedByName) {
    // Neither the asset name nor the file name of a known sound is accepted, and neither is an
    // empty name; each must fail with invalid_argument quoting the name.
    for (const char* name : {"boing", "click_mp3", "click.wav", ""}) {
        try {
            (void)assetgen::synthesizeSound(name);
            ADD_FAILURE() << "'" << name << "' was synthesised";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown sound: ") + name);
        }
    }
}

TEST(SoundSynth, EncodingClampsWhatLiesOutsideFullScale) {
    // A 44-byte header plus two bytes per sample; the samples are read back little-endian from
    // after the header.
    std::vector<std::uint8_t> wav = assetgen::encodeWav({0.0f, 2.0f, -2.0f, 0.5f, NAN});
    ASSERT_EQ(wav.size(), 44u + 5 * 2);
    auto sample = [&](size_t i) { return static_cast<std::int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(1), 32767);
    // Negative overflow clamps to -32767, matching the positive side, not to -32768.
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 16384);
    // NaN is written as silence.
    EXPECT_EQ(sample(4), 0);
}

TEST(SoundSynth, AFolderThatCannotBeMadeIsReportedByName) {
    fs::path file = fs::temp_directory_path() / ("zolvane-sounds-blocker-" + std::to_string(getpid()));
    // A regular file stands where the new folder's parent would go.
    std::ofstream(file) << "a file where the folder should go";
    try {
        assetgen::writeSounds(file / "sounds");
        ADD_FAILURE() << "writing under a file succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find((file / "sounds").string()), std::string::npos)
            << error.what();
    }
    fs::remove(file);
}

} // namespace
