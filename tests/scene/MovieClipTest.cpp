/*
 * Drives MovieClip through the Clip fixture, whose four frames run at the default 12 fps, so each
 * frame lasts 1/12 s and the whole sequence lasts 4/12 s. Tests step the clip with advanceTime,
 * either directly or through a Juggler. They then read the current frame, the current time, the
 * completion and playing flags, and the texture shown. listen() attaches a COMPLETE listener, and
 * whether one is attached changes how a looping clip behaves at the end. Errors are compared by
 * message through errorOf, and frame sounds are observed through SoundPlayCapture.
 */
#include "scene/MovieClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/SoundPlayCapture.h"
#include "scene/Event.h"
#include "scene/Juggler.h"
#include "scene/Listener.h"
#include "tests/support/FakeTexture.h"

namespace {

using engine::Event;
using engine::Listener;
using engine::MovieClip;
using engine::Texture;
using platform::make;
using platform::Ref;
using platform::Sound;
using platform::SoundPlayCapture;
using testing_support::FakeTexture;

// A short silent mono WAV: frame sounds only need to be distinguishable.
Ref<Sound> silentSound() {
    std::vector<uint8_t> bytes{'R', 'I', 'F', 'F', 44, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                               ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xac, 0,   0,   0x88, 0x58,
                               1,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  8,    0,   0,   0};
    bytes.resize(bytes.size() + 8, 0);
    return Sound::fromBytes(bytes);
}

// Returns the message of any platform::Error the action throws. If nothing is thrown it returns
// "(no error)", so a missing throw fails the string comparison instead of ending the test. Other
// exception types propagate.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return "(no error)";
}

// A clip of four distinct frames at 12 fps that counts its "complete" events and notes the
// texture shown when each arrived.
struct Clip {
    std::vector<Ref<Texture>> textures{make<FakeTexture>(10, 10), make<FakeTexture>(20, 20),
                                       make<FakeTexture>(30, 30), make<FakeTexture>(40, 40)};
    Ref<MovieClip> clip = make<MovieClip>(textures);
    int completes = 0;
    std::vector<Texture*> shownAtComplete;

    void listen() {
        // The listener captures this, so the Clip must stay at one address for as long as the clip
        // can fire. Every Clip in these tests is a local that is never moved.
        clip->addEventListener(Event::COMPLETE, Listener(this, [this] {
                                   ++completes;
                                   shownAtComplete.push_back(clip->texture());
                               }));
    }
    // Maps the shown texture back to its index in textures. It returns -1 for any texture not in
    // that list, such as frames added later.
    int shownFrame() const {
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (clip->texture() == textures[i].get()) return static_cast<int>(i);
        return -1;
    }
};

TEST(MovieClip, StepsThroughFramesLoopsAndCompletes) {
    // Four frames of 1/12 s each.
    const double total = 4.0 / 12;
    const struct {
        const char* name;
        bool loop;
        bool listener;
        double step;
        int frame;
        double time;
        int completes;
        bool complete;
        bool playing;
    } cases[] = {
        {"within the sequence", true, false, 0.1, 1, 0.1, 0, false, true},
        {"past the end, not looping", false, true, 0.5, 3, total, 1, true, false},
        {"exactly to the end, not looping", false, true, total, 3, total, 1, true, false},
        {"exactly to the end, looping with listener", true, true, total, 3, total, 1, false, true},
        {"around, looping without listener", true, false, 0.45, 1, 0.45 - total, 0, false, true},
        {"around, looping with listener", true, true, 0.45, 1, 0.45 - total, 1, false, true},
    };
    // In the wrap-around rows, 0.45 s is 0.45 - 4/12 ≈ 0.117 s into a second pass, which lands in
    // frame 1 (1/12 to 2/12). A looping clip given exactly the total time with a listener instead
    // stays on frame 3 at the full time, not complete and still playing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clip clip;
        clip.clip->setLoop(c.loop);
        if (c.listener) clip.listen();
        EXPECT_NEAR(clip.clip->totalTime(), total, 1e-12);
        clip.clip->advanceTime(c.step);
        EXPECT_EQ(clip.clip->currentFrame(), c.frame);
        EXPECT_EQ(clip.shownFrame(), c.frame);
        EXPECT_NEAR(clip.clip->currentTime(), c.time, 1e-9);
        EXPECT_EQ(clip.completes, c.completes);
        EXPECT_EQ(clip.clip->isComplete(), c.complete);
        EXPECT_EQ(clip.clip->isPlaying(), c.playing);
        // The last frame is what the listener sees.
        for (Texture* shown : clip.shownAtComplete)
            EXPECT_EQ(shown, clip.textures[3].get());
    }
}

TEST(MovieClip, AtItsEnd) {
    // Not looping: further time changes nothing and announces nothing; play alone does not
    // restart it, choosing a frame or looping again does.
    Clip once;
    once.listen();
    once.clip->setLoop(false);
    // The first 0.5 s passes the 4/12 s end and fires the only COMPLETE. The second 0.5 s, and the
    // step after play(), find the clip stopped on frame 3.
    once.clip->advanceTime(0.5);
    once.clip->advanceTime(0.5);
    once.clip->play();
    once.clip->advanceTime(0.5);
    EXPECT_EQ(once.completes, 1);
    EXPECT_EQ(once.clip->currentFrame(), 3);
    EXPECT_FALSE(once.clip->isPlaying());
    // setLoop(true) resumes playback, and 0.1 s from the end wraps to 0.1 s into the sequence,
    // which is frame 1.
    once.clip->setLoop(true);
    EXPECT_TRUE(once.clip->isPlaying());
    once.clip->advanceTime(0.1);
    EXPECT_EQ(once.shownFrame(), 1);

    // Looping with a listener: a step that ended exactly at the end starts over at the next.
    Clip looping;
    looping.listen();
    looping.clip->advanceTime(4.0 / 12);
    looping.clip->advanceTime(0.05);
    EXPECT_EQ(looping.clip->currentFrame(), 0);
    EXPECT_NEAR(looping.clip->currentTime(), 0.05, 1e-12);

    // A listener that pauses or stops the clip keeps it where it put it.
    Clip paused;
    paused.clip->addEventListener(Event::COMPLETE, Listener(&paused, [&paused] { paused.clip->pause(); }));
    paused.clip->advanceTime(0.45);
    // pause() inside the listener leaves the clip on the last frame instead of wrapping on to
    // frame 1.
    EXPECT_EQ(paused.clip->currentFrame(), 3);
    Clip stopped;
    stopped.clip->addEventListener(Event::COMPLETE, Listener(&stopped, [&stopped] { stopped.clip->stop(); }));
    stopped.clip->advanceTime(0.45);
    // stop() inside the listener rewinds to frame 0 and time 0, and the rest of the step (0.45 -
    // 4/12 s) is not applied afterwards.
    EXPECT_EQ(stopped.shownFrame(), 0);
    EXPECT_EQ(stopped.clip->currentTime(), 0.0);
}

TEST(MovieClip, MovesOnlyInAJugglerWhilePlaying) {
    Clip clip;
    auto juggler = make<engine::Juggler>();
    juggler->add(clip.clip.get());
    // 0.1 s is longer than one 1/12 s frame, so each step while playing moves on one frame. While
    // paused, the frame stays at 1.
    juggler->advanceTime(0.1);
    EXPECT_EQ(clip.shownFrame(), 1);
    clip.clip->pause();
    juggler->advanceTime(0.1);
    EXPECT_EQ(clip.clip->currentFrame(), 1);
    EXPECT_FALSE(clip.clip->isPlaying());
    clip.clip->play();
    juggler->advanceTime(0.1);
    EXPECT_EQ(clip.clip->currentFrame(), 2);
    // The clip never leaves a juggler by itself.
    clip.listen();
    clip.clip->setLoop(false);
    juggler->advanceTime(1);
    EXPECT_TRUE(juggler->contains(clip.clip.get()));
}

TEST(MovieClip, EditingFrames) {
    Clip clip;
    auto extra = make<FakeTexture>(50, 50);
    // Index 4 equals numFrames, so this appends; the new frame takes the clip's 1/12 s duration.
    clip.clip->addFrameAt(4, extra);
    EXPECT_EQ(clip.clip->numFrames(), 5);
    EXPECT_EQ(clip.clip->getFrameTexture(4), extra.get());
    EXPECT_NEAR(clip.clip->getFrameDuration(4), 1.0 / 12, 1e-15);

    // A custom first frame moves every later start.
    clip.clip->addFrameAt(0, extra, nullptr, 0.5);
    EXPECT_NEAR(clip.clip->totalTime(), 0.5 + 5.0 / 12, 1e-12);
    // Frame 2 now starts after the 0.5 s first frame and one 1/12 s frame, and choosing it sets
    // the current time to that start.
    clip.clip->setCurrentFrame(2);
    EXPECT_NEAR(clip.clip->currentTime(), 0.5 + 1.0 / 12, 1e-12);

    // Removing the 0.5 s frame leaves five frames of 1/12 s, and the shown texture, textures[1],
    // now sits at index 1.
    clip.clip->removeFrameAt(0);
    EXPECT_NEAR(clip.clip->totalTime(), 5.0 / 12, 1e-12);
    // Neither changes the shown texture nor its size.
    clip.clip->setFrameTexture(2, extra);
    EXPECT_EQ(clip.clip->texture(), clip.textures[1].get());
    EXPECT_EQ(clip.clip->width(), 10.0);

    // Negative durations are stored as given, and totalTime subtracts them: it drops from 5/12 to
    // 4/12 - 0.25.
    clip.clip->setFrameDuration(1, -0.25);
    EXPECT_EQ(clip.clip->getFrameDuration(1), -0.25);
    EXPECT_NEAR(clip.clip->totalTime(), 4.0 / 12 - 0.25, 1e-12);
}

TEST(MovieClip, RefusesBadArgumentsBeforeChangingAnything) {
    Clip clip;
    // Puts the clip at 0.1 s on frame 1, so the final checks can show that no refused call moved
    // it.
    clip.clip->advanceTime(0.1);
    auto texture = make<FakeTexture>(5, 5);
    auto single = make<MovieClip>(std::vector<Ref<Texture>>{texture});
    const struct {
        const char* name;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"empty list", [] { make<MovieClip>(std::vector<Ref<Texture>>{}); }, "Empty texture array"},
        {"zero fps", [&] { make<MovieClip>(clip.textures, 0); }, "Invalid fps: 0"},
        {"null frame texture",
         [&] {
             make<MovieClip>(std::vector<Ref<Texture>>{texture, nullptr});
         },
         "Texture cannot be null"},
        {"add past the end", [&] { clip.clip->addFrameAt(5, texture); }, "Invalid frame id"},
        {"add before the start", [&] { clip.clip->addFrameAt(-1, texture); }, "Invalid frame id"},
        {"add null", [&] { clip.clip->addFrame(nullptr); }, "Texture cannot be null"},
        {"remove at the end", [&] { clip.clip->removeFrameAt(4); }, "Invalid frame id"},
        {"remove the only frame", [&] { single->removeFrameAt(0); }, "Movie clip must not be empty"},
        {"texture of no frame", [&] { clip.clip->getFrameTexture(4); }, "Invalid frame id"},
        {"sound of no frame", [&] { clip.clip->setFrameSound(-1, nullptr); }, "Invalid frame id"},
        {"duration of no frame", [&] { clip.clip->setFrameDuration(4, 1); }, "Invalid frame id"},
        {"negative fps", [&] { clip.clip->setFps(-1); }, "Invalid fps: -1"},
        {"NaN fps", [&] { clip.clip->setFps(std::nan("")); }, "Invalid fps: NaN"},
        {"infinite fps", [&] { clip.clip->setFps(std::numeric_limits<double>::infinity()); },
         "Invalid fps: Infinity"},
        // There is no such frame to stand on: refused before the time is touched.
        {"current frame at the end", [&] { clip.clip->setCurrentFrame(4); }, "Invalid frame id"},
        {"current frame past the end", [&] { clip.clip->setCurrentFrame(7); }, "Invalid frame id"},
        {"negative current frame", [&] { clip.clip->setCurrentFrame(-1); }, "Invalid frame id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.action), c.message);
    }
    // Because the first refusal left single intact, a second attempt fails the same way, as an
    // IllegalOperationError.
    EXPECT_EQ(errorOf([&] { single->removeFrameAt(0); }), "Movie clip must not be empty");
    EXPECT_THROW(single->removeFrameAt(0), platform::IllegalOperationError);
    EXPECT_EQ(clip.clip->numFrames(), 4);
    EXPECT_EQ(clip.clip->currentFrame(), 1);
    EXPECT_EQ(clip.clip->currentTime(), 0.1);
    EXPECT_EQ(clip.clip->fps(), 12.0);
    EXPECT_EQ(clip.shownFrame(), 1);
}

TEST(MovieClip, ChangingFpsKeepsThePlaceAndRelativeTiming) {
    Clip clip;
    clip.clip->setFrameDuration(2, 0.5);
    clip.clip->advanceTime(0.1);
    // Doubling fps halves every duration, including the custom 0.5 s, which becomes 0.25 s. It
    // also halves the current 0.1 s to 0.05 s, keeping the clip at the same point in frame 1.
    clip.clip->setFps(24);
    EXPECT_EQ(clip.clip->fps(), 24.0);
    EXPECT_NEAR(clip.clip->getFrameDuration(0), 1.0 / 24, 1e-15);
    EXPECT_NEAR(clip.clip->getFrameDuration(2), 0.25, 1e-15);
    EXPECT_NEAR(clip.clip->currentTime(), 0.05, 1e-15);
    EXPECT_NEAR(clip.clip->totalTime(), 3.0 / 24 + 0.25, 1e-12);
    // A frame added later takes the new 1/24 s duration.
    clip.clip->addFrame(clip.textures[0]);
    EXPECT_NEAR(clip.clip->getFrameDuration(4), 1.0 / 24, 1e-15);
}

TEST(MovieClip, FrameSounds) {
    Clip clip;
    std::vector<Ref<Sound>> sounds{silentSound(), silentSound(), silentSound(), silentSound()};
    for (int i = 0; i < 4; ++i)
        clip.clip->setFrameSound(i, sounds[static_cast<std::size_t>(i)]);
    // Frame 2 lasts no time: passed over, but heard.
    clip.clip->setFrameDuration(2, 0);
    auto transform = make<platform::SoundTransform>(0.5);
    clip.clip->setSoundTransform(transform);
    clip.clip->setLoop(false);

    SoundPlayCapture capture;
    // Two 0.1 s steps reach 0.2 s. The first enters frame 1; the second passes the zero-length
    // frame 2 at 2/12 s and lands in frame 3. That plays three sounds, none of them frame 0's.
    clip.clip->advanceTime(0.1);
    clip.clip->advanceTime(0.1);
    ASSERT_EQ(capture.plays().size(), 3u);
    EXPECT_EQ(capture.plays()[0].sound, sounds[1]);
    EXPECT_EQ(capture.plays()[1].sound, sounds[2]);
    EXPECT_EQ(capture.plays()[2].sound, sounds[3]);
    EXPECT_EQ(clip.shownFrame(), 3);
    // Sounds played by advancing carry the clip's transform at volume 0.5.
    EXPECT_TRUE(capture.plays()[2].hasTransform);
    EXPECT_EQ(capture.plays()[2].volume, 0.5);

    // Stopping at the end enters no frame, so the last sound is not heard twice.
    capture.clear();
    clip.clip->advanceTime(1);
    EXPECT_TRUE(capture.plays().empty());
    EXPECT_TRUE(clip.clip->isComplete());

    // Going to a frame plays its sound with the default transform.
    clip.clip->stop();
    ASSERT_EQ(capture.plays().size(), 1u);
    EXPECT_EQ(capture.plays()[0].sound, sounds[0]);
    EXPECT_FALSE(capture.plays()[0].hasTransform);

    capture.clear();
    // While muted, neither choosing frame 1 nor advancing past frame 2 into frame 3 plays
    // anything.
    clip.clip->setMuted(true);
    clip.clip->setCurrentFrame(1);
    clip.clip->play();
    clip.clip->advanceTime(0.1);
    EXPECT_TRUE(capture.plays().empty());
}

TEST(MovieClip, RemovingTheFrameShownLastStandsOnTheNewLastFrame) {
    Clip clip;
    clip.clip->setLoop(false);
    // One second ends the non-looping clip on frame 3 at 4/12 s. Removing that frame leaves it on
    // frame 2 at 3/12 s, the new end, and still complete.
    clip.clip->advanceTime(1);
    clip.clip->removeFrameAt(3);
    EXPECT_EQ(clip.clip->currentFrame(), 2);
    EXPECT_EQ(clip.shownFrame(), 2);
    EXPECT_NEAR(clip.clip->currentTime(), 3.0 / 12, 1e-12);
    EXPECT_TRUE(clip.clip->isComplete());
    clip.clip->setLoop(true);
    // With looping back on, 0.1 s past the end wraps to 0.1 s, which is frame 1.
    clip.clip->advanceTime(0.1);
    EXPECT_EQ(clip.clip->currentFrame(), 1);
}

TEST(MovieClip, TimesThatCouldNeverBeUsedUpAreHandledInFiniteTime) {
    // NaN and infinite steps are ignored.
    Clip clip;
    clip.clip->advanceTime(std::nan(""));
    clip.clip->advanceTime(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clip.clip->currentTime(), 0.0);
    clip.clip->advanceTime(0.1);
    EXPECT_EQ(clip.clip->currentFrame(), 1);

    // Far more time than the sequence has precision for, with and without a listener.
    Clip huge;
    // 1e300 s dwarfs the 4/12 s sequence, yet the current time still ends within it.
    huge.clip->advanceTime(1e300);
    EXPECT_LE(huge.clip->currentTime(), huge.clip->totalTime());
    huge.listen();
    // The test asks only for at least one COMPLETE and for the call to return, since the exact
    // number of passes is not representable.
    huge.clip->advanceTime(1e300);
    EXPECT_GE(huge.completes, 1);

    // A sequence that lasts less than nothing has nothing to loop over.
    Clip negative;
    // With frame 0 lasting -1 s, the total is -1 + 3/12 < 0, so there is nothing to loop over.
    // After a step with and without a listener, the clip reports frame 0.
    negative.clip->setFrameDuration(0, -1);
    negative.clip->setCurrentFrame(1);
    negative.clip->advanceTime(1);
    negative.listen();
    negative.clip->advanceTime(1);
    EXPECT_EQ(negative.clip->currentFrame(), 0);
}

TEST(MovieClip, ALongStepWithAListenerLoopsEveryPass) {
    // One pass per third of a second: deep enough to exhaust the stack if each pass nested.
    Clip clip;
    clip.listen();
    // 100000/3 s is exactly 100000 passes of 4/12 s, with one COMPLETE each. The extra 0.1 s lands
    // in frame 1.
    clip.clip->advanceTime(100000.0 / 3 + 0.1);
    EXPECT_EQ(clip.completes, 100000);
    EXPECT_EQ(clip.clip->currentFrame(), 1);
}

} // namespace
