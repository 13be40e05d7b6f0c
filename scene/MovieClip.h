#pragma once

#include <vector>

#include "platform/Sound.h"
#include "platform/SoundTransform.h"
#include "scene/IAnimatable.h"
#include "scene/Image.h"

namespace engine {

// An image that shows a sequence of textures as frames, moved on by a juggler. Each frame has
// a texture, an optional sound played when the frame is entered, and a duration (frames added
// without one last 1/fps seconds). The clip loops or stops at its end and then dispatches
// "complete" (not bubbling). Its size is the first texture's; later frames do not resize it.
//
// A looping clip with a "complete" listener stops on its last frame at every pass over its
// end, dispatches the event and then goes on from frame 0; without a listener it wraps around
// silently. A clip that does not loop stays on its last frame once complete, until its
// current frame is set or it loops again.
class MovieClip : public Image, public IAnimatable {
public:
    // An empty list raises ArgumentError "Empty texture array"; an fps that is not a positive
    // finite number raises ArgumentError "Invalid fps: " and the value; a null texture raises
    // ArgumentError "Texture cannot be null".
    explicit MovieClip(const std::vector<Ref<Texture>>& textures, double fps = 12);
    ~MovieClip() override;

    // Frame numbers outside their range raise ArgumentError "Invalid frame id" before anything
    // changes. A negative duration means 1/fps. Neither adding nor removing moves the current
    // frame, except that removing the frame shown last moves it back onto the new last frame.
    void addFrame(Ref<Texture> texture, Ref<platform::Sound> sound = nullptr, double duration = -1);
    // `frameID` may be `numFrames` (appends).
    void addFrameAt(int frameID, Ref<Texture> texture, Ref<platform::Sound> sound = nullptr,
                    double duration = -1);
    // Removing the only frame raises IllegalOperationError "Movie clip must not be empty".
    void removeFrameAt(int frameID);

    Texture* getFrameTexture(int frameID) const;
    // The texture shown does not change, even for the current frame.
    void setFrameTexture(int frameID, Ref<Texture> texture);
    platform::Sound* getFrameSound(int frameID) const;
    void setFrameSound(int frameID, Ref<platform::Sound> sound);
    double getFrameDuration(int frameID) const;
    // Stored as given, negative values included.
    void setFrameDuration(int frameID, double duration);

    void play();
    void pause();
    // Pauses and goes to frame 0 (playing its sound).
    void stop();

    // Non-positive and non-finite times are ignored. Frames passed within one step are never
    // shown, but their sounds play (with `soundTransform`).
    void advanceTime(double passedTime) override;

    double totalTime() const;
    double currentTime() const noexcept { return mCurrentTime; }
    int numFrames() const noexcept { return static_cast<int>(mTextures.size()); }

    bool loop() const noexcept { return mLoop; }
    void setLoop(bool value) noexcept { mLoop = value; }
    bool muted() const noexcept { return mMuted; }
    void setMuted(bool value) noexcept { mMuted = value; }
    platform::SoundTransform* soundTransform() const noexcept { return mSoundTransform.get(); }
    void setSoundTransform(Ref<platform::SoundTransform> value) { mSoundTransform = std::move(value); }

    int currentFrame() const noexcept { return mCurrentFrame; }
    // Goes to the start of the frame, shows it and plays its sound (with the default transform)
    // unless muted. A frame outside 0 .. numFrames - 1 raises ArgumentError "Invalid frame id"
    // and changes nothing.
    void setCurrentFrame(int value);

    double fps() const noexcept { return 1.0 / mDefaultFrameDuration; }
    // Scales every duration, custom ones included, and the current time, so the clip keeps its
    // place and relative timing. Values as for the constructor.
    void setFps(double value);

    bool isPlaying() const;
    bool isComplete() const;

private:
    void init(const std::vector<Ref<Texture>>& textures, double fps);
    void checkFrameID(int frameID, int count) const;
    void updateStartTimes();
    // One step; returns the time left over when the step stopped at the end.
    double advanceOnce(double passedTime);
    void playFrameSound(int frame, const platform::SoundTransform* transform) const;

    std::vector<Ref<Texture>> mTextures;
    std::vector<Ref<platform::Sound>> mSounds;
    std::vector<double> mDurations;
    std::vector<double> mStartTimes;
    double mDefaultFrameDuration = 0;
    double mCurrentTime = 0;
    int mCurrentFrame = 0;
    bool mLoop = true;
    bool mPlaying = true;
    bool mMuted = false;
    Ref<platform::SoundTransform> mSoundTransform;
};

} // namespace engine
