/*
 * Tests the static mixer. gainFor turns a volume into a gain, and applyGain multiplies that gain
 * into 16-bit samples, saturating at the int16 limits; a zero, negative or NaN volume gives
 * silence. The global sound transform and playback mode are handed out as copies and checked on
 * set, and reset restores them to volume 1 and "media".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Error.h"
#include "platform/SoundMixer.h"

namespace {

using platform::SoundMixer;

TEST(SoundMixer, AGainAboveOneAmplifiesAndSaturates) {
    struct Case {
        double volume;
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> out;
    };
    // Worked cases: 30000 times 1.1 is 33000 and saturates to 32767. 1001 times 0.5 is 500.5 and
    // becomes 501, and -1001 becomes -501, so halves round away from zero.
    const Case cases[] = {
        {1.1, {1000, -1000, 0, 30000, -30000, 32767, -32768}, {1100, -1100, 0, 32767, -32768, 32767, -32768}},
        {1, {1234, -32768}, {1234, -32768}},
        {0.5, {1001, -1001}, {501, -501}},
        {0, {1234, -32768}, {0, 0}},
        {-0.1, {1234}, {0}},
        {NAN, {1234}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        std::vector<std::int16_t> samples = c.in;
        SoundMixer::applyGain(samples, SoundMixer::gainFor(c.volume));
        EXPECT_EQ(samples, c.out);
    }
}

TEST(SoundMixer, TheGlobalTransformIsHandedOutAsACopy) {
    SoundMixer::setSoundTransform(platform::SoundTransform(1.1, 0));
    auto copy = SoundMixer::soundTransform();
    EXPECT_EQ(copy->volume(), 1.1);
    copy->setVolume(0.2);
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 1.1);

    SoundMixer::setAudioPlaybackMode("ambient");
    EXPECT_EQ(SoundMixer::audioPlaybackMode(), "ambient");
    EXPECT_THROW(SoundMixer::setAudioPlaybackMode("loud"), platform::ArgumentError);
    // reset is called last so that the changed transform and mode do not carry over to other
    // tests.
    SoundMixer::reset();
    EXPECT_EQ(SoundMixer::soundTransform()->volume(), 1);
    EXPECT_EQ(SoundMixer::audioPlaybackMode(), "media");
}

} // namespace
