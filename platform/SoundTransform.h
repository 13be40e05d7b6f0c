#pragma once

#include "platform/Object.h"

namespace platform {

// Volume (0 silent, 1 full) and panning (-1 left, 0 centre, 1 right) of a playing sound.
// Values outside those ranges are clamped when the sound is mixed, not when stored.
class SoundTransform : public Object {
public:
    explicit SoundTransform(double volume = 1, double panning = 0) : mVolume(volume), mPan(panning) {}

    double volume() const noexcept { return mVolume; }
    void setVolume(double value) noexcept { mVolume = value; }
    double pan() const noexcept { return mPan; }
    void setPan(double value) noexcept { mPan = value; }

private:
    double mVolume;
    double mPan;
};

} // namespace platform
