/*
 * Live captures form a stack linked through `mOuter`: each new one becomes innermost, and its
 * destruction makes the one before it innermost again.
 */
#include "platform/SoundPlayCapture.h"

#include "platform/Sound.h"

namespace platform {

namespace {
SoundPlayCapture* sInnermostPlayCapture = nullptr;
}

SoundPlayCapture::SoundPlayCapture() : mOuter(sInnermostPlayCapture) {
    sInnermostPlayCapture = this;
}

SoundPlayCapture::~SoundPlayCapture() {
    sInnermostPlayCapture = mOuter;
}

void SoundPlayCapture::record(const Play& play) {
    // Each live capture gets its own copy.
    for (SoundPlayCapture* capture = sInnermostPlayCapture; capture; capture = capture->mOuter)
        capture->mPlays.push_back(play);
}

} // namespace platform
