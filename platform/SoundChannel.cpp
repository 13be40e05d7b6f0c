#include "platform/SoundChannel.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/MixerLibrary.h"
#include "platform/Sound.h"

namespace platform {

namespace {

// The channel last started on each mixer channel. Holding it keeps its samples alive for the
// audio thread until the mixer channel is reused or stopped.
std::vector<Ref<SoundChannel>>& started() {
    static std::vector<Ref<SoundChannel>> sStarted;
    return sStarted;
}

} // namespace

SoundChannel::SoundChannel(Ref<Sound> sound, std::unique_ptr<Mix_Chunk> chunk, double startTime)
    : mSound(std::move(sound)), mChunk(std::move(chunk)), mStartTime(startTime) {}

SoundChannel::~SoundChannel() {
    if (playing()) MixerLibrary::get().HaltChannel(mChannel);
}

bool SoundChannel::start(int loops, const SoundTransform* sndTransform) {
    if (sndTransform) {
        mTransform.setVolume(sndTransform->volume());
        mTransform.setPan(sndTransform->pan());
    }
    // The volume travels with the samples, so it applies from the first one mixed.
    applyTransform();
    const int channel = MixerLibrary::get().PlayChannelTimed(-1, mChunk.get(), loops, -1);
    if (channel < 0) return false;
    mChannel = channel;
    // An earlier playing may have left its volume or panning on this mixer channel.
    MixerLibrary::get().Volume(channel, MIX_MAX_VOLUME);
    applyTransform();

    auto& slots = started();
    if (slots.size() <= static_cast<std::size_t>(channel))
        slots.resize(static_cast<std::size_t>(channel) + 1);
    slots[static_cast<std::size_t>(channel)] = Ref<SoundChannel>(this);
    return true;
}

void SoundChannel::stop() {
    if (mChannel < 0) return;
    // Leaving the table may drop the last reference to this channel.
    Ref<SoundChannel> keep(this);
    if (playing()) MixerLibrary::get().HaltChannel(mChannel);
    auto& slots = started();
    if (static_cast<std::size_t>(mChannel) < slots.size() &&
        slots[static_cast<std::size_t>(mChannel)].get() == this)
        slots[static_cast<std::size_t>(mChannel)].reset();
    mChannel = -1;
}

bool SoundChannel::playing() const {
    return mChannel >= 0 && MixerLibrary::get().Playing(mChannel) != 0 &&
           MixerLibrary::get().GetChunk(mChannel) == mChunk.get();
}

void SoundChannel::setSoundTransform(const SoundTransform& value) {
    mTransform.setVolume(value.volume());
    mTransform.setPan(value.pan());
    if (playing()) applyTransform();
}

void SoundChannel::applyTransform() {
    // NaN is treated as silence and centre.
    const double volume = std::clamp(std::isnan(mTransform.volume()) ? 0.0 : mTransform.volume(), 0.0, 1.0);
    const double pan = std::clamp(std::isnan(mTransform.pan()) ? 0.0 : mTransform.pan(), -1.0, 1.0);
    mChunk->volume = static_cast<Uint8>(std::lround(volume * MIX_MAX_VOLUME));
    if (mChannel < 0) return;
    const auto left = static_cast<Uint8>(std::lround(255 * (pan > 0 ? 1 - pan : 1.0)));
    const auto right = static_cast<Uint8>(std::lround(255 * (pan < 0 ? 1 + pan : 1.0)));
    MixerLibrary::get().SetPanning(mChannel, left, right);
}

} // namespace platform
