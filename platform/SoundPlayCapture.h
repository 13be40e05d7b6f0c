#pragma once

#include <vector>

#include "platform/Object.h"

namespace platform {

class Sound;

// Collects every `Sound::play` call made while it lives, whether or not audio output exists,
// so tests can check which sounds a program played; captures nest.
class SoundPlayCapture {
public:
    struct Play {
        Ref<Sound> sound;
        double startTime = 0;
        int loops = 0;
        // Copied from the transform passed to `play`; none passed leaves `hasTransform` false.
        bool hasTransform = false;
        double volume = 1;
        double pan = 0;
    };

    SoundPlayCapture();
    ~SoundPlayCapture();
    SoundPlayCapture(const SoundPlayCapture&) = delete;
    SoundPlayCapture& operator=(const SoundPlayCapture&) = delete;

    const std::vector<Play>& plays() const noexcept { return mPlays; }
    void clear() noexcept { mPlays.clear(); }

    // Framework of the sound class: hands a play to every live capture.
    static void record(const Play& play);

private:
    std::vector<Play> mPlays;
    SoundPlayCapture* mOuter = nullptr;
};

} // namespace platform
