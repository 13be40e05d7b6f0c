#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/SoundChannel.h"

struct Mix_Chunk;

namespace platform {

class SoundTransform;

// A sound decoded from WAV data into the mixer's output format, played on the first free
// mixer channel. Audio output is opened on first use and stays open for the process; under
// SDL_AUDIODRIVER=dummy, or when no device can be opened (logged once, in one line of ours: the
// audio library's own complaints while it tries are kept off the terminal), it is silent.
// Every `play` is handed to the live `SoundPlayCapture`s.
class Sound : public Object {
public:
    // Data that is no WAV the mixer can read raises Error "Sound could not be loaded: " and
    // the mixer's reason; when not even silent output can be opened, Error "Sound output is
    // not available: ".
    static Ref<Sound> fromBytes(std::span<const uint8_t> bytes);
    // Only a regular file of at most kMaxFileSize bytes is taken (anything else raises here, with
    // what it was). The output and the file are opened at once; the samples are
    // decoded at once, on the shared worker thread, or on the calling thread the first time
    // they are needed. A sound decoded later waits for its samples the first time it needs them
    // (to play, for its length); samples that cannot be decoded are logged then, with the reason
    // `Now` would have raised, and the sound stays silent.
    enum class Decoding { Now, InBackground, WhenNeeded };
    static Ref<Sound> fromFile(const std::string& path, Decoding decoding = Decoding::Now);

    // Loads the audio library on the worker thread, so that the first sound does not wait for
    // it (the library is loaded when sound is first needed, not with the program).
    static void prepare();

    // Minutes of sound at the mixer's quality, far longer than any the game plays.
    static constexpr std::size_t kMaxFileSize = 128 * 1024 * 1024;

    // Takes ownership of a chunk loaded by the mixer.
    explicit Sound(Mix_Chunk* chunk);
    // Takes ownership of the chunk the future brings, once it is there.
    explicit Sound(std::future<Mix_Chunk*> pending);
    ~Sound() override;

    // Milliseconds.
    double length() const noexcept;

    // Plays from `startTime` milliseconds, then `loops` more times from there; a negative
    // count plays once. No transform means full volume, centred. Null, with nothing playing,
    // when the start lies at or beyond the end, no mixer channel is free or no audio output
    // exists. The sound plays to its end even when nobody keeps the channel.
    Ref<SoundChannel> play(double startTime = 0, int loops = 0, const SoundTransform* sndTransform = nullptr);

private:
    // The samples, waited for while they are being decoded; null when they could not be.
    Mix_Chunk* samples() const noexcept;

    mutable Mix_Chunk* mChunk = nullptr;
    mutable std::future<Mix_Chunk*> mPending;
};

} // namespace platform
