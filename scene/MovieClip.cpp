#include "scene/MovieClip.h"

#include <cmath>
#include <string>

#include "platform/Error.h"
#include "platform/Number.h"
#include "scene/Event.h"

namespace engine {

namespace {

const Ref<Texture>& firstOf(const std::vector<Ref<Texture>>& textures) {
    if (textures.empty()) throw platform::ArgumentError("Empty texture array");
    return textures.front();
}

// Zero, negative, NaN and infinite rates would leave durations that no later rate can repair.
void checkFps(double fps) {
    if (!(fps > 0) || !std::isfinite(fps))
        throw platform::ArgumentError("Invalid fps: " + platform::numberToString(fps));
}

void checkTexture(const Ref<Texture>& texture) {
    if (!texture) throw platform::ArgumentError("Texture cannot be null");
}

} // namespace

MovieClip::MovieClip(const std::vector<Ref<Texture>>& textures, double fps) : Image(firstOf(textures)) {
    init(textures, fps);
}

MovieClip::~MovieClip() = default;

void MovieClip::init(const std::vector<Ref<Texture>>& textures, double fps) {
    checkFps(fps);
    for (const Ref<Texture>& texture : textures)
        checkTexture(texture);
    mDefaultFrameDuration = 1.0 / fps;
    mLoop = true;
    mPlaying = true;
    mCurrentTime = 0;
    mCurrentFrame = 0;
    mTextures = textures;
    const std::size_t count = textures.size();
    mSounds.assign(count, nullptr);
    mDurations.assign(count, mDefaultFrameDuration);
    mStartTimes.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        mStartTimes[i] = static_cast<double>(i) * mDefaultFrameDuration;
}

void MovieClip::checkFrameID(int frameID, int count) const {
    if (frameID < 0 || frameID >= count) throw platform::ArgumentError("Invalid frame id");
}

// Frame editing -------------------------------------------------------------------------------

void MovieClip::addFrame(Ref<Texture> texture, Ref<platform::Sound> sound, double duration) {
    addFrameAt(numFrames(), std::move(texture), std::move(sound), duration);
}

void MovieClip::addFrameAt(int frameID, Ref<Texture> texture, Ref<platform::Sound> sound, double duration) {
    checkFrameID(frameID, numFrames() + 1);
    checkTexture(texture);
    if (duration < 0) duration = mDefaultFrameDuration;
    const auto at = static_cast<std::ptrdiff_t>(frameID);
    mTextures.insert(mTextures.begin() + at, std::move(texture));
    mSounds.insert(mSounds.begin() + at, std::move(sound));
    mDurations.insert(mDurations.begin() + at, duration);
    updateStartTimes();
}

void MovieClip::removeFrameAt(int frameID) {
    checkFrameID(frameID, numFrames());
    if (numFrames() == 1) throw platform::IllegalOperationError("Movie clip must not be empty");
    const auto at = static_cast<std::ptrdiff_t>(frameID);
    mTextures.erase(mTextures.begin() + at);
    mSounds.erase(mSounds.begin() + at);
    mDurations.erase(mDurations.begin() + at);
    updateStartTimes();

    // The frame shown was the last one and is gone: stand on the new last frame, at most at
    // its end, rather than on a frame that does not exist.
    if (mCurrentFrame >= numFrames()) {
        mCurrentFrame = numFrames() - 1;
        if (mCurrentTime > totalTime()) mCurrentTime = totalTime();
        setTexture(mTextures[static_cast<std::size_t>(mCurrentFrame)]);
    }
}

Texture* MovieClip::getFrameTexture(int frameID) const {
    checkFrameID(frameID, numFrames());
    return mTextures[static_cast<std::size_t>(frameID)].get();
}

void MovieClip::setFrameTexture(int frameID, Ref<Texture> texture) {
    checkFrameID(frameID, numFrames());
    checkTexture(texture);
    mTextures[static_cast<std::size_t>(frameID)] = std::move(texture);
}

platform::Sound* MovieClip::getFrameSound(int frameID) const {
    checkFrameID(frameID, numFrames());
    return mSounds[static_cast<std::size_t>(frameID)].get();
}

void MovieClip::setFrameSound(int frameID, Ref<platform::Sound> sound) {
    checkFrameID(frameID, numFrames());
    mSounds[static_cast<std::size_t>(frameID)] = std::move(sound);
}

double MovieClip::getFrameDuration(int frameID) const {
    checkFrameID(frameID, numFrames());
    return mDurations[static_cast<std::size_t>(frameID)];
}

void MovieClip::setFrameDuration(int frameID, double duration) {
    checkFrameID(frameID, numFrames());
    mDurations[static_cast<std::size_t>(frameID)] = duration;
    updateStartTimes();
}

void MovieClip::updateStartTimes() {
    const std::size_t count = mDurations.size();
    mStartTimes.resize(count);
    mStartTimes[0] = 0;
    for (std::size_t i = 1; i < count; ++i)
        mStartTimes[i] = mStartTimes[i - 1] + mDurations[i - 1];
}

// Playback ------------------------------------------------------------------------------------

void MovieClip::play() {
    mPlaying = true;
}

void MovieClip::pause() {
    mPlaying = false;
}

void MovieClip::stop() {
    mPlaying = false;
    setCurrentFrame(0);
}

void MovieClip::playFrameSound(int frame, const platform::SoundTransform* transform) const {
    platform::Sound* sound = mSounds[static_cast<std::size_t>(frame)].get();
    if (sound && !mMuted) sound->play(0, 0, transform);
}

void MovieClip::advanceTime(double passedTime) {
    // Infinite or NaN time would leave the clip at a time no frame covers, for good.
    if (!std::isfinite(passedTime)) return;
    // A step that stops at the end of a looping clip goes on from frame 0 with what was left;
    // done here rather than by recursion so that a long step cannot exhaust the stack.
    while (true) {
        const double restTime = advanceOnce(passedTime);
        if (!(mLoop && restTime > 0)) return;
        // Left-over time that did not shrink cannot ever be used up.
        if (!(restTime < passedTime)) return;
        passedTime = restTime;
    }
}

double MovieClip::advanceOnce(double passedTime) {
    if (!mPlaying || passedTime <= 0) return 0;

    const int previousFrame = mCurrentFrame;
    double restTime = 0;
    bool stopAtEnd = false;
    bool dispatchComplete = false;
    const double total = totalTime();

    if (mLoop && mCurrentTime >= total) {
        mCurrentTime = 0;
        mCurrentFrame = 0;
    }

    if (mCurrentTime < total) {
        mCurrentTime += passedTime;
        const int finalFrame = numFrames() - 1;

        while (mCurrentTime > mStartTimes[static_cast<std::size_t>(mCurrentFrame)] +
                                  mDurations[static_cast<std::size_t>(mCurrentFrame)]) {
            if (mCurrentFrame == finalFrame) {
                const double wrapped = mCurrentTime - total;
                // Wrapping only helps when it brings the time back: not when the whole sequence
                // lasts no time (or less, with negative durations), nor when the time is too
                // large for the sequence to make a difference to it.
                if (mLoop && !hasEventListener(Event::COMPLETE) && total > 0) {
                    mCurrentTime = wrapped < mCurrentTime ? wrapped : std::fmod(mCurrentTime, total);
                    mCurrentFrame = 0;
                } else {
                    stopAtEnd = true;
                    restTime = total > 0 ? wrapped : 0;
                    dispatchComplete = true;
                    mCurrentFrame = finalFrame;
                    mCurrentTime = total;
                }
            } else {
                ++mCurrentFrame;
            }

            // Stopping at the end enters no frame: the last frame's sound played when it was
            // entered.
            if (stopAtEnd) break;
            playFrameSound(mCurrentFrame, mSoundTransform.get());
        }

        if (mCurrentFrame == finalFrame && mCurrentTime == total) dispatchComplete = true;
    }

    if (mCurrentFrame != previousFrame) setTexture(mTextures[static_cast<std::size_t>(mCurrentFrame)]);

    if (dispatchComplete) dispatchEventWith(Event::COMPLETE);

    return restTime;
}

// Accessors -----------------------------------------------------------------------------------

double MovieClip::totalTime() const {
    const std::size_t last = mTextures.size() - 1;
    return mStartTimes[last] + mDurations[last];
}

void MovieClip::setCurrentFrame(int value) {
    checkFrameID(value, numFrames());
    mCurrentFrame = value;
    mCurrentTime = 0;
    for (int i = 0; i < value; ++i)
        mCurrentTime += mDurations[static_cast<std::size_t>(i)];
    setTexture(mTextures[static_cast<std::size_t>(mCurrentFrame)]);
    playFrameSound(mCurrentFrame, nullptr);
}

void MovieClip::setFps(double value) {
    checkFps(value);
    const double newFrameDuration = 1.0 / value;
    const double acceleration = newFrameDuration / mDefaultFrameDuration;
    mCurrentTime *= acceleration;
    mDefaultFrameDuration = newFrameDuration;
    for (double& duration : mDurations)
        duration *= acceleration;
    updateStartTimes();
}

bool MovieClip::isPlaying() const {
    return mPlaying && (mLoop || mCurrentTime < totalTime());
}

bool MovieClip::isComplete() const {
    return !mLoop && mCurrentTime >= totalTime();
}

} // namespace engine
