#include "platform/SoundPlayCapture.h"

#include "platform/Sound.h"

namespace platform {

namespace {
SoundPlayCapture* sInnermost = nullptr;
}

SoundPlayCapture::SoundPlayCapture() : mOuter(sInnermost) {
    sInnermost = this;
}

SoundPlayCapture::~SoundPlayCapture() {
    sInnermost = mOuter;
}

void SoundPlayCapture::record(const Play& play) {
    for (SoundPlayCapture* capture = sInnermost; capture; capture = capture->mOuter)
        capture->mPlays.push_back(play);
}

} // namespace platform
