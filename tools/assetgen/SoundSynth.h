#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace assetgen {

// Every sound is 16-bit PCM at this rate, one channel.
inline constexpr int kSampleRate = 44100;

struct SoundAsset {
    // The name the game's registry knows the sound by.
    std::string_view asset;
    // The file the generator writes; its stem is the name synthesizeSound takes.
    std::string_view file;
    // Length in samples; a loop repeats exactly this many.
    int frames;
    // Played endlessly: the last sample runs on into the first.
    bool loop;
};

// Whole tens of milliseconds give whole samples.
constexpr int framesOfMs(int ms) {
    return ms / 10 * (kSampleRate / 100);
}

// The registry loads each asset from its file through this table.
inline constexpr std::array<SoundAsset, 11> kSoundAssets{{
    {"click_mp3", "click.wav", framesOfMs(80), false},
    {"drop_mp3", "drop.wav", framesOfMs(220), false},
    {"drop_solid_mp3", "drop_solid.wav", framesOfMs(350), false},
    {"woosh_mp3", "woosh.wav", framesOfMs(550), false},
    {"drop_fast_mp3", "drop_fast.wav", framesOfMs(340), false},
    {"drop_slow_mp3", "drop_slow.wav", framesOfMs(580), false},
    {"drop_reverse_mp3", "drop_reverse.wav", framesOfMs(450), false},
    {"drop_fail_mp3", "drop_fail.wav", framesOfMs(1200), false},
    {"unlocked_mp3", "unlocked.wav", framesOfMs(1200), false},
    {"ambient_mp3", "ambient.wav", framesOfMs(12000), true},
    {"ambient_dark_mp3", "ambient_dark.wav", framesOfMs(12000), true},
}};

// Samples in [-1, 1] of one sound, named by its file stem ("click", "ambient_dark", ...).
// The same name always gives the same samples. An unknown name throws std::invalid_argument.
[[nodiscard]] std::vector<float> synthesizeSound(std::string_view name);

// A mono 16-bit PCM WAV file holding the samples (clamped to [-1, 1]; not-a-number is silence).
// More samples than a WAV file can count throw std::length_error.
[[nodiscard]] std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples);

// Writes every sound of kSoundAssets into outDir, creating it when missing. Throws
// std::runtime_error naming the file when one cannot be written.
void writeSounds(const std::filesystem::path& outDir);

} // namespace assetgen
