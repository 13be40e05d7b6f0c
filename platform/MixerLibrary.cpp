#include "platform/MixerLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace platform {

namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

} // namespace

const MixerLibrary& MixerLibrary::get() {
    static const MixerLibrary library;
    return library;
}

MixerLibrary::MixerLibrary() {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = reason ? reason : std::string(kLibrary) + " cannot be loaded";
        return;
    }
    bool complete = true;
    auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function && complete) {
            complete = false;
            error = std::string(kLibrary) + " has no " + name;
        }
    };
    bind(OpenAudio, "Mix_OpenAudio");
    bind(AllocateChannels, "Mix_AllocateChannels");
    bind(QuerySpec, "Mix_QuerySpec");
    bind(LoadWAV_RW, "Mix_LoadWAV_RW");
    bind(FreeChunk, "Mix_FreeChunk");
    bind(PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(HaltChannel, "Mix_HaltChannel");
    bind(Playing, "Mix_Playing");
    bind(GetChunk, "Mix_GetChunk");
    bind(Volume, "Mix_Volume");
    bind(SetPanning, "Mix_SetPanning");
    bind(SetPostMix, "Mix_SetPostMix");
}

} // namespace platform
