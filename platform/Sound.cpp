#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <memory>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/SoundChannel.h"
#include "platform/SoundMixer.h"
#include "platform/SoundPlayCapture.h"
#include "platform/SoundTransform.h"

namespace platform {

namespace {

struct Output {
    bool open = false;
    std::string error;
    int frequency = 0;
    int bytesPerFrame = 0;
};

bool openMixer(Output& result) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        result.error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        result.error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Opened once and never closed, like the window: the audio thread lives as long as the process.
// Without a usable device, sounds still load and play, silently, on the dummy driver, so a
// program behaves the same on a machine without audio.
const Output& output() {
    static const Output sOutput = [] {
        Output result;
        if (!openMixer(result)) {
            trace("Sound output is not available: " + result.error + "; playing silently");
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!openMixer(result)) return result;
        }
        Mix_AllocateChannels(32);
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&result.frequency, &format, &channels);
        result.bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8;
        result.open = true;
        SoundMixer::attachToOutput();
        return result;
    }();
    return sOutput;
}

void requireOutput() {
    if (!output().open) throw Error("Sound output is not available: " + output().error);
}

Ref<Sound> load(SDL_RWops* source) {
    if (!source) throw Error(std::string("Sound could not be loaded: ") + SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk) throw Error(std::string("Sound could not be loaded: ") + Mix_GetError());
    return make<Sound>(chunk);
}

} // namespace

Ref<Sound> Sound::fromBytes(std::span<const uint8_t> bytes) {
    requireOutput();
    if (bytes.empty()) throw Error("Sound could not be loaded: no data");
    return load(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
}

Ref<Sound> Sound::fromFile(const std::string& path) {
    requireOutput();
    const RegularFile::Contents file = RegularFile::read(path, kMaxFileSize);
    if (!file) throw Error("Sound could not be loaded: " + path + ": " + file.problem);
    return fromBytes(std::span(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()));
}

Sound::Sound(Mix_Chunk* chunk) : mChunk(chunk) {}

// Channels keep their sound alive, so none still plays these samples.
Sound::~Sound() {
    Mix_FreeChunk(mChunk);
}

double Sound::length() const noexcept {
    const Output& out = output();
    if (!out.open || out.bytesPerFrame == 0) return 0;
    return static_cast<double>(mChunk->alen / static_cast<Uint32>(out.bytesPerFrame)) * 1000.0 /
           out.frequency;
}

Ref<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform* sndTransform) {
    SoundPlayCapture::Play record{Ref<Sound>(this), startTime, loops, sndTransform != nullptr, 1, 0};
    if (sndTransform) {
        record.volume = sndTransform->volume();
        record.pan = sndTransform->pan();
    }
    SoundPlayCapture::record(record);

    const Output& out = output();
    if (!out.open) return nullptr;
    // Whole frames only, so the channels stay in step; NaN and negatives start at the beginning.
    const double frame = startTime > 0 ? std::floor(startTime * out.frequency / 1000.0) : 0.0;
    const double offset = frame * out.bytesPerFrame;
    if (!(offset < static_cast<double>(mChunk->alen))) return nullptr;

    // Each playing gets its own view of the samples: its start offset and its volume.
    auto view = std::make_unique<Mix_Chunk>();
    view->allocated = 0;
    view->abuf = mChunk->abuf + static_cast<Uint32>(offset);
    view->alen = mChunk->alen - static_cast<Uint32>(offset);
    view->volume = MIX_MAX_VOLUME;
    Ref<SoundChannel> channel = make<SoundChannel>(Ref<Sound>(this), std::move(view), startTime);
    if (!channel->start(loops < 0 ? 0 : loops, sndTransform)) return nullptr;
    return channel;
}

} // namespace platform
