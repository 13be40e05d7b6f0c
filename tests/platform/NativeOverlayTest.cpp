/*
 * Checks how notes shown over the stage are placed. Notes open at the same time stack downward
 * from a top offset of 8 points, and the top is reused once earlier notes have closed. No note is
 * made after the stage's native views are detached, and a long line wraps inside the note's text
 * field. Notes are closed by advancing the main loop.
 */
#include "platform/NativeOverlay.h"
#include "tests/platform/ServiceFixture.h"

namespace {

using platform::NativeOverlay;

class NativeOverlayTest : public ServiceFixture {
protected:
    // The top and bottom of a note's box, in points.
    static std::pair<double, double> box(const NativeOverlay& note) {
        // The box is the bounds of the note's first child, measured through an identity matrix.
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
    // At 2500 the first note (2000) has closed but the second (4000) has not. The third still goes
    // below the second, so the freed top is not taken while a lower note remains.
    platform::MainLoop::instance().advance(2500);
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(second->isOpen());
    auto third = NativeOverlay::note("Shared", 1000);
    EXPECT_GT(box(*third).first, box(*second).second);
    platform::MainLoop::instance().advance(2000);
    // At 4500 the second note (closed at 4000) and the third (closed at 3500) are both gone, so a
    // new note starts at the top again.
    EXPECT_DOUBLE_EQ(box(*NativeOverlay::note("Shared again", 1000)).first, 8);

    platform::NativeViews::detach(stage.get());
    EXPECT_EQ(NativeOverlay::note("Nowhere to show it", 1000), nullptr);
}

TEST_F(NativeOverlayTest, ALineWiderThanTheNoteWrapsInsideItsBox) {
    auto note =
        NativeOverlay::note("Shared to Facebook\nSaved in "
                            "/home/player/.local/share/zolvane/shares/of/a/deep/folder\nas facebook.png",
                            1000);
    ASSERT_TRUE(note);
    auto* text = dynamic_cast<platform::TextField*>(note->getChildAt(1));
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->textWidth(), text->boxWidth());
    EXPECT_GE(text->numLines(), 4);
    EXPECT_LE(text->y() + text->textHeight(), box(*note).second);
}

} // namespace
