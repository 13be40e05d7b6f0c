/*
 * Drives a fresh game from the menu through the credits, both tutorials, a lost run and the rating
 * dialog, and checks the text fields the stage shows after each step. visibleTexts gathers those
 * fields, and expectScreenFits applies expectFits to each of them. expectEachFits refills one
 * toolbar label with several texts in turn, because those labels change during play and a single
 * screen shows only one of their texts. Each language and size pair disposes the previous engine
 * and starts a new game, so the new shell sizes are set before that game is built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "game/PathPatterns.h"
#include "platform/BitmapData.h"
#include "platform/PngCodec.h"
#include "render/TextField.h"
#include "scene/Stage.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "screens/RateLayer.h"
#include "screens/Strings.h"
#include "screens/Toolbar.h"
#include "screens/TutorLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;
using zolvane::Strings;

// Every text the screens show, in every language and on the two screen shapes: each one inside
// its box (a text that does not fit is cut off at the box) and on the screen. With
// ZOLVANE_SCREENSHOTS set to a folder, each screen is also drawn there as a PNG for the eye.
class LabelsFitTest : public ScreensFixture {
protected:
    // Tests that set a language override the device language, and following the device again
    // undoes that for the tests that come later.
    ~LabelsFitTest() override { Strings::followDevice(); }

    // Every visible text field under `object`.
    static void visibleTexts(engine::DisplayObject& object, std::vector<engine::TextField*>& result) {
        // A hidden container hides everything under it, so its whole subtree is skipped.
        if (!object.visible()) return;
        if (auto* text = dynamic_cast<engine::TextField*>(&object)) {
            result.push_back(text);
            // A text field is treated as a leaf, so nothing beneath it is searched.
            return;
        }
        // Any other object that is not a container, such as an image, adds nothing.
        if (auto* container = dynamic_cast<engine::DisplayObjectContainer*>(&object))
            for (int i = 0; i < container->numChildren(); ++i)
                visibleTexts(*container->getChildAt(i), result);
    }

    void expectFits(engine::TextField& field, const std::string& where) {
        SCOPED_TRACE(where + ": \"" + field.text() + "\"");
        const platform::Rectangle text = field.textBounds();
        // Passing the field itself as the target gives its bounds in its own coordinates, the same
        // space the text bounds are compared in.
        const platform::Rectangle box = field.getBounds(&field);
        // Half a point of tolerance: a text edge at 100.4 against a box edge at 100 passes, while
        // one at 100.6 fails.
        const double slack = 0.5;
        EXPECT_GE(text.x, box.x - slack);
        EXPECT_GE(text.y, box.y - slack);
        EXPECT_LE(text.x + text.width, box.x + box.width + slack);
        EXPECT_LE(text.y + text.height, box.y + box.height + slack);
        // Mapping only the top-left and bottom-right corners covers the whole rectangle as long as
        // the field is neither rotated nor flipped.
        for (const platform::Point corner :
             {platform::Point(text.x, text.y), platform::Point(text.x + text.width, text.y + text.height)}) {
            const platform::Point onScreen = field.localToGlobal(corner);
            EXPECT_GE(onScreen.x, -slack);
            EXPECT_GE(onScreen.y, -slack);
            // shell.width and shell.height are the stage size in points set by the test, not its
            // size in pixels.
            EXPECT_LE(onScreen.x, shell.width + slack);
            EXPECT_LE(onScreen.y, shell.height + slack);
        }
    }

    void expectScreenFits(const std::string& name) {
        std::vector<engine::TextField*> texts;
        visibleTexts(*engineObject->stage(), texts);
        // An empty list fails, so a screen that never appeared cannot pass without checking
        // anything.
        EXPECT_FALSE(texts.empty()) << name;
        for (engine::TextField* text : texts)
            expectFits(*text, name);
        // The variable is unset in a normal run, so no files are written then.
        if (const char* folder = std::getenv("ZOLVANE_SCREENSHOTS")) {
            const auto shot = engineObject->stage()->drawToBitmapData(nullptr, false);
            platform::PngCodec::encodeFile(*shot, std::string(folder) + "/" + name + ".png");
        }
    }

    // The texts the game root and the path builder write into the toolbar's labels, at their
    // longest: each in turn in `field`.
    void expectEachFits(engine::TextField& field, const std::vector<std::string>& texts,
                        const std::string& where) {
        // Each text replaces the one before it, so the label ends up holding the last text in the
        // list.
        for (const std::string& text : texts) {
            field.setText(text);
            expectFits(field, where);
        }
    }
};

TEST_F(LabelsFitTest, EveryLabelFitsInEveryLanguage) {
    using zolvane::substitute;
    const struct {
        int width;
        int height;
    } screens[] = {{320, 480}, {384, 512}};
    for (const char* language : {"en", "ru", "fr"}) {
        for (const auto& screen : screens) {
            const std::string prefix = std::string(language) + "-" + std::to_string(screen.width) + "x" +
                                       std::to_string(screen.height) + "-";
            // Every failure below carries the language and size, for example "en-320x480-".
            SCOPED_TRACE(prefix);
            Strings::setLanguage(language);
            shell.width = screen.width;
            shell.height = screen.height;
            // Pictures for the eye at twice the points, as on a phone.
            const int pixelsPerPoint = std::getenv("ZOLVANE_SCREENSHOTS") ? 2 : 1;
            // With screenshots on, a 320 by 480 point stage becomes 640 by 960 pixels.
            shell.fullWidth = screen.width * pixelsPerPoint;
            shell.fullHeight = screen.height * pixelsPerPoint;
            // The first pass has no engine yet, and each later pass drops the previous game before
            // starting again with the new sizes and language.
            if (engineObject) engineObject->dispose();
            zolvane::Game& g = startAtMenu();
            // Four- and three-digit bests give the menu's best lines wide numbers to hold.
            g.stats()["best"] = 1234;
            g.stats()["best_dark"] = 567;

            g.mainmenu->show();
            runFor(0.1);
            expectScreenFits(prefix + "menu");

            g.authorsLayer->show();
            runFor(0.1);
            expectScreenFits(prefix + "credits");
            // The credits are hidden again so their texts are not counted with the tutorial's.
            g.authorsLayer->hide();

            for (zolvane::PlayMode playmode : {zolvane::PlayMode::Classic, zolvane::PlayMode::Dark}) {
                g.mainmenu->hide();
                g.startRun(playmode);
                g.tutorial->show();
                runFor(0.1);
                expectScreenFits(prefix +
                                 (playmode == zolvane::PlayMode::Classic ? "tutorial" : "tutorial-dark"));
                g.tutorial->hide();
            }

            // An early classic run that sets a new best: the label above the best line shows
            // the beginner's hint, its longest text.
            g.stats()["best"] = 5;
            g.stats()["plays"] = 3;
            g.startRun(zolvane::PlayMode::Classic);
            g.setScores(12);
            g.lose();
            // One second is longer than the 0.6 seconds the lost pair's shrink takes, so the
            // game-over screen is up by then.
            runFor(1);
            expectScreenFits(prefix + "gameover");

            zolvane::Toolbar& toolbar = *g.toolbar;
            // 1000 gives the next-unlock text a four-digit number, and the two restart hints each
            // take two lines.
            expectEachFits(*toolbar.newBest,
                           {Strings::str("new best"),
                            Strings::str("stray") + "\n" + Strings::str("taptorestart"),
                            Strings::str("hesitate") + "\n" + Strings::str("taptorestart"),
                            substitute(Strings::str("next unlock"), 1000), Strings::str("nomore unlock")},
                           "label above the best line");
            // 10000 makes the number on the best line five digits wide.
            expectEachFits(*toolbar.bestScores, {substitute(Strings::str("best"), 10000)}, "best line");
            // The longest pattern name of the language.
            std::string longestName;
            for (const auto& pattern : zolvane::PathPatterns::patterns()) {
                const std::string name = Strings::str(pattern.header.id);
                // A pattern with no display name comes back as its id, so it competes by the
                // length of its id.
                if (name.size() > longestName.size()) longestName = name;
            }
            const std::string unlock = substitute(Strings::str("unlock"), longestName);
            // The unlock message shares one label with either the next-unlock text or the no-more
            // text, so both combinations are tried.
            const std::vector<std::string> unlocks = {unlock + substitute(Strings::str("next unlock"), 1000),
                                                      unlock + Strings::str("nomore unlock")};
            toolbar.newUnlock->setVisible(true);
            expectEachFits(*toolbar.newUnlock, unlocks, "unlock label");
            // Four digits for the running score.
            expectEachFits(*toolbar.scores, {"9999"}, "score");

            // The last screen is the rating dialog over the game-over screen.
            g.rateBox->show();
            runFor(0.1);
            expectScreenFits(prefix + "rating");
        }
    }
}

} // namespace
