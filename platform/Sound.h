#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/SoundChannel.h"

struct Mix_Chunk;

namespace platform {

class SoundTransform;

// A sound decoded from WAV data into the mixer's output format, played on the first free
// mixer channel. Audio output is opened on first use and stays open for the process; under
// SDL_AUDIODRIVER=dummy, or when no device can be opened (logged once), it is silent. Every `play` is handed
// to the live `SoundPlayCapture`s.
class Sound : public Object {
public:
    // Data that is no WAV the mixer can read raises Error "Sound could not be loaded: " and
    // the mixer's reason; when not even silent output can be opened, Error "Sound output is
    // not available: ".
    static Ref<Sound> fromBytes(std::span<const uint8_t> bytes);
    // Only a regular file is read, of at most kMaxFileSize bytes.
    static Ref<Sound> fromFile(const std::string& path);
    // Minutes of sound at the mixer's quality, far longer than any the game plays.
    static constexpr std::size_t kMaxFileSize = 128 * 1024 * 1024;

    // Takes ownership of a chunk loaded by the mixer.
    explicit Sound(Mix_Chunk* chunk);
    ~Sound() override;

    // Milliseconds.
    double length() const noexcept;

    // Plays from `startTime` milliseconds, then `loops` more times from there; a negative
    // count plays once. No transform means full volume, centred. Null, with nothing playing,
    // when the start lies at or beyond the end, no mixer channel is free or no audio output
    // exists. The sound plays to its end even when nobody keeps the channel.
    Ref<SoundChannel> play(double startTime = 0, int loops = 0, const SoundTransform* sndTransform = nullptr);

private:
    Mix_Chunk* mChunk;
};

} // namespace platform
