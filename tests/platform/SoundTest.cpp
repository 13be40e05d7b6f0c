/*
 * Tests loading and playing sounds. silentWav builds a minimal mono 16-bit PCM WAV in memory,
 * which fromBytes and fromFile load; length is given in milliseconds. errorOf turns a thrown
 * platform::Error into its message, so every load failure can be checked against the prefix "Sound
 * could not be loaded: ". Each SoundPlayCapture records the play calls made while it exists,
 * refused ones included, and nested captures both record. Other tests cover deferred decoding,
 * where a bad file is logged once on first play, the limited pool of mixer channels and the reuse
 * of a stopped channel's slot, and channels that keep playing with no Ref left.
 */
#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/SoundChannel.h"
#include "platform/SoundPlayCapture.h"
#include "platform/SoundTransform.h"

namespace {

using platform::Ref;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundPlayCapture;
using platform::SoundTransform;

// A mono 16-bit WAV of `frames` silent samples at `rate`.
std::vector<uint8_t> silentWav(uint32_t frames, uint32_t rate = 44100) {
    std::vector<uint8_t> bytes;
    auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Mono 16-bit means two bytes per frame: 4410 frames give 8820 data bytes.
    const uint32_t dataSize = frames * 2;
    text("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples.
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    // This is format tag 1 (PCM), then a channel count of 1. The tag's low byte is byte 20 of the
    // file, which the decoding test overwrites.
    u16(1);
    u16(1);
    u32(rate);
    // The byte rate is rate times the 2-byte block align, and it is followed by the block align
    // and 16 bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    // The samples are zero-filled, so the sound is silent.
    bytes.resize(bytes.size() + dataSize, 0);
    return bytes;
}

// Only platform::Error is caught; any other exception propagates. A load that does not throw
// returns "(no error)", which fails the prefix checks instead of ending the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(Sound, LoadsWavFromBytesAndFiles) {
    // Half a second, whatever rate the output converted it to.
    Ref<Sound> sound = Sound::fromBytes(silentWav(22050));
    // 22050 frames at 44100 Hz is 500 ms; the 1 ms tolerance allows for resampling.
    EXPECT_NEAR(sound->length(), 500.0, 1.0);

    const std::string path = ::testing::TempDir() + "zolvane_sound_test.wav";
    const std::vector<uint8_t> bytes = silentWav(4410);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // 4410 frames at 44100 Hz is 100 ms.
    EXPECT_NEAR(Sound::fromFile(path)->length(), 100.0, 1.0);
    std::remove(path.c_str());
}

TEST(Sound, BadDataIsAClearError) {
    const std::vector<uint8_t> garbage{'R', 'I', 'F', 'F', 1, 2, 3};
    std::vector<uint8_t> truncated = silentWav(100);
    // Cut to 20 bytes, the header ends just after the fmt chunk size, before the format tag.
    truncated.resize(20);
    const struct {
        const char* name;
        std::function<void()> load;
    } cases[] = {
        {"empty", [] { Sound::fromBytes({}); }},
        {"garbage", [&] { Sound::fromBytes(garbage); }},
        {"truncated header", [&] { Sound::fromBytes(truncated); }},
        {"missing file", [] { Sound::fromFile("/nonexistent/zolvane.wav"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second errorOf call runs the load again, but only to show the message when the check
        // fails.
        EXPECT_EQ(errorOf(c.load).rfind("Sound could not be loaded: ", 0), 0u) << errorOf(c.load);
    }
}

TEST(Sound, DecodedLaterItIsTheSameSoundAndBadSamplesAreReportedWhenNeeded) {
    auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    const std::string good = ::testing::TempDir() + "zolvane_sound_good.wav";
    const std::string bad = ::testing::TempDir() + "zolvane_sound_bad.wav";
    write(good, silentWav(4410));
    // A format tag no decoder knows: the file opens, its samples do not decode.
    std::vector<uint8_t> unknownFormat = silentWav(4410);
    // This byte is the low byte of the format tag; the header stays valid, so the file opens but
    // its samples cannot be decoded.
    unknownFormat[20] = 0x99;
    write(bad, unknownFormat);
    const std::string badNow = errorOf([&] { Sound::fromFile(bad); });
    EXPECT_EQ(badNow.rfind("Sound could not be loaded: ", 0), 0u) << badNow;

    const struct {
        const char* name;
        Sound::Decoding decoding;
    } cases[] = {{"in the background", Sound::Decoding::InBackground},
                 {"when needed", Sound::Decoding::WhenNeeded}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Sound::fromFile(good, c.decoding)->length(), 100.0, 1.0);
        // A missing file is found at once, whenever the samples would be decoded.
        const std::string missing = errorOf([&] { Sound::fromFile("/nonexistent/zolvane.wav", c.decoding); });
        EXPECT_EQ(missing.rfind("Sound could not be loaded: ", 0), 0u) << missing;

        platform::LogCapture log;
        log.setQuiet(true);
        SoundPlayCapture plays;
        // A deferred load of the bad file logs nothing yet; the error appears only when the
        // samples are needed.
        Ref<Sound> sound = Sound::fromFile(bad, c.decoding);
        EXPECT_TRUE(log.lines().empty());
        // Silent, and said once, in the words an immediate decoding would have raised.
        EXPECT_FALSE(sound->play());
        EXPECT_EQ(sound->length(), 0.0);
        EXPECT_FALSE(sound->play());
        // The message is logged only once, although play was called twice, and its text is the
        // same as the immediate load's error.
        EXPECT_EQ(log.lines(), std::vector<std::string>{badNow});
        // The plays are still calls the program made.
        EXPECT_EQ(plays.plays().size(), 2u);
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(Sound, PlaysAreCapturedWithTheirArguments) {
    Ref<Sound> sound = Sound::fromBytes(silentWav(44100));
    SoundPlayCapture outer;
    SoundTransform quiet(0.25, -0.5);
    {
        SoundPlayCapture inner;
        // The arguments are start time 100, 2 loops and the quiet transform.
        Ref<SoundChannel> channel = sound->play(100, 2, &quiet);
        ASSERT_TRUE(channel);
        EXPECT_TRUE(channel->playing());
        EXPECT_EQ(channel->sound(), sound.get());
        EXPECT_EQ(channel->startTime(), 100.0);
        EXPECT_EQ(channel->soundTransform().volume(), 0.25);
        channel->stop();
        EXPECT_FALSE(channel->playing());
        // A second stop on a stopped channel is harmless.
        channel->stop();
        // The inner capture sees only the play made while it existed; the outer one sees this play
        // as well.
        ASSERT_EQ(inner.plays().size(), 1u);
    }
    sound->play();
    ASSERT_EQ(outer.plays().size(), 2u);
    const SoundPlayCapture::Play& first = outer.plays()[0];
    EXPECT_EQ(first.sound, sound);
    EXPECT_EQ(first.startTime, 100.0);
    EXPECT_EQ(first.loops, 2);
    EXPECT_TRUE(first.hasTransform);
    EXPECT_EQ(first.volume, 0.25);
    EXPECT_EQ(first.pan, -0.5);
    EXPECT_FALSE(outer.plays()[1].hasTransform);
    // A play without a transform is recorded with volume 1.0.
    EXPECT_EQ(outer.plays()[1].volume, 1.0);
}

TEST(Sound, AStartAtOrBeyondTheEndPlaysNothing) {
    Ref<Sound> sound = Sound::fromBytes(silentWav(4410));
    SoundPlayCapture capture;
    // The sound is 100 ms long, so a start at 100 is already at the end and plays nothing. A NaN
    // start is not refused.
    EXPECT_FALSE(sound->play(100));
    EXPECT_FALSE(sound->play(5000));
    Ref<SoundChannel> fromNaN = sound->play(std::nan(""));
    ASSERT_TRUE(fromNaN);
    fromNaN->stop();
    // Refused plays are still calls the program made.
    EXPECT_EQ(capture.plays().size(), 3u);
}

TEST(Sound, ChannelsRunOutAndComeBack) {
    Ref<Sound> sound = Sound::fromBytes(silentWav(4410));
    std::vector<Ref<SoundChannel>> channels;
    // Endless loops keep every mixer channel busy until stopped.
    while (Ref<SoundChannel> channel = sound->play(0, 1000000)) {
        channels.push_back(channel);
        ASSERT_LT(channels.size(), 1000u);
    }
    EXPECT_FALSE(channels.empty());
    channels.front()->stop();
    // Stopping one channel frees a slot, so this play succeeds.
    Ref<SoundChannel> again = sound->play();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->playing());
    // A stopped channel does not silence the playing that took over its mixer channel.
    channels.front()->stop();
    EXPECT_TRUE(again->playing());
    for (auto& channel : channels)
        channel->stop();
    again->stop();
}

TEST(Sound, ASoundPlaysOnWhenNobodyKeepsItOrItsChannel) {
    SoundChannel* channel = nullptr;
    {
        Ref<Sound> sound = Sound::fromBytes(silentWav(44100));
        // Only a raw pointer is kept: the returned Ref is dropped at the end of the statement and
        // the sound's Ref at the end of the block.
        channel = sound->play(0, 5).get();
    }
    ASSERT_NE(channel, nullptr);
    // The mixer still holds it.
    EXPECT_TRUE(channel->playing());
    channel->stop();
}

TEST(Sound, TransformChangesApplyWhilePlaying) {
    Ref<Sound> sound = Sound::fromBytes(silentWav(44100));
    Ref<SoundChannel> channel = sound->play();
    ASSERT_TRUE(channel);
    // Out-of-range and NaN values are clamped when mixed, kept as given.
    channel->setSoundTransform(SoundTransform(3, std::nan("")));
    EXPECT_EQ(channel->soundTransform().volume(), 3.0);
    EXPECT_TRUE(channel->playing());
    channel->stop();
}

} // namespace
