#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/SoundTransform.h"

namespace platform {

// The mixer's global settings. The global transform's volume is a gain on everything that
// plays: 0 is silence, 1 leaves the sounds as they are, and a gain above 1 makes them louder
// (samples are scaled and saturate instead of wrapping); a negative or NaN volume is silence.
// The audio playback mode is only kept: a desktop has no other audio to mix with.
class SoundMixer {
public:
    SoundMixer() = delete;

    // A copy of the global transform, as the runtime hands out.
    static Ref<SoundTransform> soundTransform();
    static void setSoundTransform(const SoundTransform& value);

    // "media" (the default), "ambient" or "voice"; another value raises ArgumentError.
    static const std::string& audioPlaybackMode();
    static void setAudioPlaybackMode(const std::string& mode);

    // The gain the mixer applies for a volume.
    static double gainFor(double volume) noexcept;
    // Scales signed 16-bit samples by the gain, saturating at the sample range.
    static void applyGain(std::span<std::int16_t> samples, double gain) noexcept;

    // Framework of `Sound`: the audio output has just opened; the gain applies to it from now.
    static void attachToOutput();
    // Tests: the defaults again (volume 1, centred, "media").
    static void reset();
};

} // namespace platform
