#include "scene/TouchMarker.h"

#include <gtest/gtest.h>

namespace {

using engine::TouchMarker;

TEST(TouchMarker, TheMockMarkerIsMirroredThroughTheCentre) {
    platform::Ref<TouchMarker> marker = platform::make<TouchMarker>();
    marker->moveCenter(100, 100);
    marker->moveMarker(120, 90);
    EXPECT_EQ(marker->realX(), 120);
    EXPECT_EQ(marker->realY(), 90);
    EXPECT_EQ(marker->mockX(), 80);
    EXPECT_EQ(marker->mockY(), 110);

    // With the centre moving along, both markers keep their distance.
    marker->moveMarker(130, 95, true);
    EXPECT_EQ(marker->mockX(), 90);
    EXPECT_EQ(marker->mockY(), 115);

    // A centre moved onto the real marker puts the mock marker on top of it.
    marker->moveCenter(130, 95);
    EXPECT_EQ(marker->mockX(), 130);
    EXPECT_EQ(marker->mockY(), 95);
}

} // namespace
