#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/Error.h"
#include "platform/LoadedLibrary.h"
#include "platform/Log.h"
#include "platform/MixerLibrary.h"
#include "platform/RegularFile.h"
#include "platform/SoundChannel.h"
#include "platform/SoundMixer.h"
#include "platform/SoundPlayCapture.h"
#include "platform/SoundTransform.h"
#include "platform/Worker.h"

namespace platform {

namespace {

struct Output {
    bool open = false;
    std::string error;
    int frequency = 0;
    int bytesPerFrame = 0;
};

// ALSA writes every step of a failed device search to standard error, in its own words, before
// the mixer gives up; the program then says in one line that it plays silently. So the library
// is kept quiet while the output opens, and speaks again afterwards.
class QuietAlsa {
public:
    QuietAlsa() {
        LoadedLibrary alsa("libasound.so.2");
        alsa.bind(mSetHandler, "snd_lib_error_set_handler");
        if (mSetHandler) mSetHandler(&silence);
    }
    ~QuietAlsa() {
        // Null puts the library's own handler back. The library stays loaded: the mixer uses it.
        if (mSetHandler) mSetHandler(nullptr);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                             ...);
    using SetHandler = int (*)(Handler);
    static void silence(const char*, int, const char*, int, const char*, ...) {}

    SetHandler mSetHandler = nullptr;
};

bool openMixer(Output& result) {
    const MixerLibrary& mixer = MixerLibrary::get();
    if (!mixer.error.empty()) {
        result.error = mixer.error;
        return false;
    }
    const QuietAlsa quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        result.error = SDL_GetError();
        return false;
    }
    if (mixer.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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
        MixerLibrary::get().AllocateChannels(32);
        Uint16 format = 0;
        int channels = 0;
        MixerLibrary::get().QuerySpec(&result.frequency, &format, &channels);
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

SDL_RWops* openFile(const std::string& path) {
    // The mixer opens the file itself, so it is only looked at first: a pipe or a device is
    // never opened, a file larger than any sound is never read.
    const RegularFile::Contents file = RegularFile::look(path, Sound::kMaxFileSize);
    if (!file) throw Error("Sound could not be loaded: " + path + ": " + file.problem);
    // Closed on exec ("e"): a sound decoded when first needed keeps its file open until then,
    // and no program started meanwhile should hold it.
    SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rbe");
    if (!source) throw Error(std::string("Sound could not be loaded: ") + SDL_GetError());
    return source;
}

// Decodes and closes the source. The mixer's format is fixed once the output is open, so this
// may run on the worker.
Mix_Chunk* decode(SDL_RWops* source) {
    Mix_Chunk* chunk = MixerLibrary::get().LoadWAV_RW(source, 1);
    if (!chunk) throw Error(std::string("Sound could not be loaded: ") + Mix_GetError());
    // The mixer converts in a buffer sized for the conversion's widest step (a mono sound in
    // stereo takes twice that again); only the samples stay.
    if (chunk->allocated && chunk->alen > 0) {
        if (void* samples = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(samples);
    }
    return chunk;
}

// A source that is closed unless it was handed on, so that a job dropped at exit leaves
// nothing open.
struct OpenSource {
    SDL_RWops* source;
    explicit OpenSource(SDL_RWops* s) : source(s) {}
    ~OpenSource() {
        if (source) SDL_RWclose(source);
    }
    OpenSource(const OpenSource&) = delete;
    OpenSource& operator=(const OpenSource&) = delete;
    SDL_RWops* take() { return std::exchange(source, nullptr); }
};

} // namespace

void Sound::prepare() {
    Worker::shared().run([] { MixerLibrary::get(); });
}

Ref<Sound> Sound::fromBytes(std::span<const uint8_t> bytes) {
    requireOutput();
    if (bytes.empty()) throw Error("Sound could not be loaded: no data");
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) throw Error(std::string("Sound could not be loaded: ") + SDL_GetError());
    return make<Sound>(decode(source));
}

Ref<Sound> Sound::fromFile(const std::string& path, Decoding decoding) {
    requireOutput();
    if (decoding == Decoding::Now) return make<Sound>(decode(openFile(path)));
    auto source = std::make_shared<OpenSource>(openFile(path));
    auto job = [source] { return decode(source->take()); };
    if (decoding == Decoding::InBackground) return make<Sound>(Worker::shared().run(std::move(job)));
    return make<Sound>(std::async(std::launch::deferred, std::move(job)));
}

Sound::Sound(Mix_Chunk* chunk) : mChunk(chunk) {}

Sound::Sound(std::future<Mix_Chunk*> pending) : mPending(std::move(pending)) {}

// Channels keep their sound alive, so none still plays these samples.
Sound::~Sound() {
    // Samples that were never needed were never decoded.
    if (mPending.valid() && mPending.wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
        return;
    if (Mix_Chunk* chunk = samples()) MixerLibrary::get().FreeChunk(chunk);
}

Mix_Chunk* Sound::samples() const noexcept {
    if (!mPending.valid()) return mChunk;
    try {
        mChunk = mPending.get();
    } catch (const Error& error) {
        trace(error.message());
    } catch (const std::exception&) {
        // The job never ran: the program is ending.
    }
    return mChunk;
}

double Sound::length() const noexcept {
    const Output& out = output();
    Mix_Chunk* chunk = samples();
    if (!out.open || out.bytesPerFrame == 0 || !chunk) return 0;
    return static_cast<double>(chunk->alen / static_cast<Uint32>(out.bytesPerFrame)) * 1000.0 / out.frequency;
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
    Mix_Chunk* chunk = samples();
    if (!chunk) return nullptr;
    // Whole frames only, so the channels stay in step; NaN and negatives start at the beginning.
    const double frame = startTime > 0 ? std::floor(startTime * out.frequency / 1000.0) : 0.0;
    const double offset = frame * out.bytesPerFrame;
    if (!(offset < static_cast<double>(chunk->alen))) return nullptr;

    // Each playing gets its own view of the samples: its start offset and its volume.
    auto view = std::make_unique<Mix_Chunk>();
    view->allocated = 0;
    view->abuf = chunk->abuf + static_cast<Uint32>(offset);
    view->alen = chunk->alen - static_cast<Uint32>(offset);
    view->volume = MIX_MAX_VOLUME;
    Ref<SoundChannel> channel = make<SoundChannel>(Ref<Sound>(this), std::move(view), startTime);
    if (!channel->start(loops < 0 ? 0 : loops, sndTransform)) return nullptr;
    return channel;
}

} // namespace platform
