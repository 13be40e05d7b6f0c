#pragma once

#include <SDL_mixer.h>

#include <string>

namespace platform {

// The audio mixing library, loaded when sound is first needed instead of with the program: it
// brings some twenty libraries of decoders along, whose loading and relocating would delay
// every start, and every library loaded after them, sound or not. The sound classes call it
// through these functions, which keep the library's names. Loaded once, by whichever thread
// asks first (`Sound::prepare` asks from the worker), and never unloaded.
struct MixerLibrary {
    static const MixerLibrary& get();

    // Empty once loaded with every function below; otherwise why not, and none may be called.
    std::string error;

    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_SetPanning) SetPanning = nullptr;
    decltype(&Mix_SetPostMix) SetPostMix = nullptr;

private:
    MixerLibrary();
};

} // namespace platform
