#pragma once

#include <memory>

#include "platform/Object.h"
#include "platform/SoundTransform.h"

struct Mix_Chunk;

namespace platform {

class Sound;

// One playing of a sound on a mixer channel. It keeps its sound alive; the mixer keeps a
// playing channel alive until the sound ends, is stopped or its mixer channel is reused.
class SoundChannel : public Object {
public:
    // Framework of `Sound::play`: `chunk` is this playing's own view of the sound's samples.
    SoundChannel(Ref<Sound> sound, std::unique_ptr<Mix_Chunk> chunk, double startTime);
    ~SoundChannel() override;

    // Starts the chunk on a free mixer channel; false (nothing playing) when none is free.
    bool start(int loops, const SoundTransform* sndTransform);
    // Silences the channel; later calls and calls after the sound ended do nothing.
    void stop();
    bool playing() const;

    Sound* sound() const noexcept { return mSound.get(); }
    // The start position the channel was played from, in milliseconds.
    double startTime() const noexcept { return mStartTime; }

    const SoundTransform& soundTransform() const noexcept { return mTransform; }
    void setSoundTransform(const SoundTransform& value);

private:
    void applyTransform();

    Ref<Sound> mSound;
    std::unique_ptr<Mix_Chunk> mChunk;
    double mStartTime;
    int mChannel = -1;
    SoundTransform mTransform;
};

} // namespace platform
