/*
 * Loads the audio mixing shared library on the first call to get and binds each needed function
 * into the struct's pointers, recording any loading or binding failure in error.
 */
#include "platform/MixerLibrary.h"

#include "platform/LoadedLibrary.h"

namespace platform {

const MixerLibrary& MixerLibrary::get() {
    // C++ constructs a function-local static once, even when threads race to the first call.
    static const MixerLibrary library;
    return library;
}

MixerLibrary::MixerLibrary() {
    LoadedLibrary library("libSDL2_mixer-2.0.so.0");
    library.bind(OpenAudio, "Mix_OpenAudio");
    library.bind(AllocateChannels, "Mix_AllocateChannels");
    library.bind(QuerySpec, "Mix_QuerySpec");
    library.bind(LoadWAV_RW, "Mix_LoadWAV_RW");
    library.bind(FreeChunk, "Mix_FreeChunk");
    library.bind(PlayChannelTimed, "Mix_PlayChannelTimed");
    library.bind(HaltChannel, "Mix_HaltChannel");
    library.bind(Playing, "Mix_Playing");
    library.bind(GetChunk, "Mix_GetChunk");
    library.bind(Volume, "Mix_Volume");
    library.bind(SetPanning, "Mix_SetPanning");
    library.bind(SetPostMix, "Mix_SetPostMix");
    error = library.error();
}

} // namespace platform
