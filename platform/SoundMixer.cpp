/*
 * Keeps the mixer's global transform and playback mode in one function-local state, and turns the
 * transform's volume into a gain that a post-mix hook applies on the audio thread. Setting the
 * transform stores volume and pan and publishes the gain atomically, and the hook reads it once
 * per buffer. The hook is installed once, by `attachToOutput`, and only when the output is signed
 * 16-bit.
 */
#include "platform/SoundMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>

#include "platform/Error.h"
#include "platform/MixerLibrary.h"

namespace platform {

namespace {

struct SoundMixerState {
    double volume = 1;
    double pan = 0;
    std::string mode = "media";
    // Read by the audio thread.
    std::atomic<double> gain{1.0};
    // Keeps the hook from being installed twice; it stays false when the format did not match, so
    // a later call tries again.
    bool attached = false;
};

SoundMixerState& soundMixerState() {
    static SoundMixerState sState;
    return sState;
}

// Runs on the audio thread after every channel has been mixed.
void postMix(void*, Uint8* stream, int length) {
    const double gain = soundMixerState().gain.load(std::memory_order_relaxed);
    // Unity gain skips the pass and leaves the buffer untouched.
    if (gain == 1.0) return;
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    // The length is in bytes, so a 4096-byte buffer becomes 2048 samples.
    SoundMixer::applyGain(
        std::span<std::int16_t>(samples, static_cast<size_t>(length) / sizeof(std::int16_t)), gain);
}

} // namespace

Ref<SoundTransform> SoundMixer::soundTransform() {
    return make<SoundTransform>(soundMixerState().volume, soundMixerState().pan);
}

void SoundMixer::setSoundTransform(const SoundTransform& value) {
    SoundMixerState& s = soundMixerState();
    s.volume = value.volume();
    s.pan = value.pan();
    s.gain.store(gainFor(s.volume), std::memory_order_relaxed);
}

const std::string& SoundMixer::audioPlaybackMode() {
    return soundMixerState().mode;
}

void SoundMixer::setAudioPlaybackMode(const std::string& mode) {
    if (mode != "media" && mode != "ambient" && mode != "voice")
        throw ArgumentError("SoundMixer.audioPlaybackMode: unknown mode \"" + mode + "\"");
    soundMixerState().mode = mode;
}

double SoundMixer::gainFor(double volume) noexcept {
    // NaN fails the comparison, so it gives 0, as -0.5 does.
    return volume > 0 ? volume : 0.0;
}

void SoundMixer::applyGain(std::span<std::int16_t> samples, double gain) noexcept {
    for (std::int16_t& sample : samples) {
        const double scaled = std::round(sample * gain);
        // Example: 20000 at gain 2 rounds to 40000 and saturates to 32767.
        sample = static_cast<std::int16_t>(scaled > 32767 ? 32767 : scaled < -32768 ? -32768 : scaled);
    }
}

void SoundMixer::attachToOutput() {
    SoundMixerState& s = soundMixerState();
    if (s.attached) return;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The mixer's own output is signed 16-bit; another format is left alone.
    if (MixerLibrary::get().QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS) return;
    MixerLibrary::get().SetPostMix(postMix, nullptr);
    s.attached = true;
}

void SoundMixer::reset() {
    setSoundTransform(SoundTransform());
    soundMixerState().mode = "media";
}

} // namespace platform
