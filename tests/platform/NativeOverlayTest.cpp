#include "platform/NativeOverlay.h"
#include "tests/platform/ServiceFixture.h"

namespace {

using platform::NativeOverlay;

class NativeOverlayTest : public ServiceFixture {
protected:
    // The top and bottom of a note's box, in points.
    static std::pair<double, double> box(const NativeOverlay& note) {
        const platform::Rectangle bounds = note.getChildAt(0)->boundsThrough(platform::Matrix());
        return {bounds.y, bounds.y + bounds.height};
    }
};

TEST_F(NativeOverlayTest, NotesShownTogetherStackAndTheTopIsFreeOnceTheyAreGone) {
    auto first = NativeOverlay::note("Game Center\nSigned in as Player", 2000);
    auto second = NativeOverlay::note("Achievement earned", 4000);
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(box(*first).first, 8);
    EXPECT_GT(box(*second).first, box(*first).second);
    platform::MainLoop::instance().advance(2500);
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(second->isOpen());
    auto third = NativeOverlay::note("Shared", 1000);
    EXPECT_GT(box(*third).first, box(*second).second);
    platform::MainLoop::instance().advance(2000);
    EXPECT_DOUBLE_EQ(box(*NativeOverlay::note("Shared again", 1000)).first, 8);

    platform::NativeViews::detach(stage.get());
    EXPECT_EQ(NativeOverlay::note("Nowhere to show it", 1000), nullptr);
}

} // namespace
