/*
 * Checks the credits layer through touches sent by the screens fixture. Any touch elsewhere on the
 * layer hides it only when it is released. A touch that begins on the contact line requests one
 * mail link as it lands and leaves the layer up. The logo sits at a fixed place on the stage.
 * credits() starts the game at its menu and shows the layer over it, so the tests can also check
 * that the menu underneath was left alone.
 */
#include <gtest/gtest.h>

#include "game/Config.h"
#include "render/TextField.h"
#include "scene/Image.h"
#include "screens/AuthorsLayer.h"
#include "screens/MenuLayer.h"
#include "tests/screens/ScreensFixture.h"

namespace {

using testing_support::ScreensFixture;
using zolvane::GameMode;
using Links = std::vector<std::string>;

class AuthorsTest : public ScreensFixture {
protected:
    zolvane::AuthorsLayer& credits() {
        zolvane::Game& g = startAtMenu();
        g.authorsLayer->show();
        return *g.authorsLayer;
    }
};

TEST_F(AuthorsTest, ATouchClosesItAsItEndsNotAsItBegins) {
    zolvane::AuthorsLayer& layer = credits();
    for (const platform::Point at :
         {centreOf(*layer.logo), centreOf(*layer.names), platform::Point(10, 470)}) {
        // The layer is shown again on each pass because the previous release hid it.
        layer.show();
        press(at.x, at.y);
        EXPECT_TRUE(layer.visible());
        release(at.x, at.y);
        EXPECT_FALSE(layer.visible());
    }
    // The menu under it saw none of it.
    EXPECT_TRUE(game().mainmenu->visible());
    EXPECT_EQ(game().mode(), GameMode::Menu);
    EXPECT_TRUE(links().empty());
}

TEST_F(AuthorsTest, TheContactLineOpensTheMailLinkOnceAndTheLayerStays) {
    zolvane::AuthorsLayer& layer = credits();
    const std::string address = zolvane::Config::get(zolvane::Config::Key::ContactAddress);
    EXPECT_EQ(layer.contact->text(), address);

    press(centreOf(*layer.contact).x, centreOf(*layer.contact).y);
    EXPECT_EQ(links(), Links{"mailto://" + address});
    release(centreOf(*layer.contact).x, centreOf(*layer.contact).y);
    EXPECT_TRUE(layer.visible());

    // Begun on the line and ended on the background: still the line's touch.
    drag(centreOf(*layer.contact), {160, 20});
    EXPECT_TRUE(layer.visible());
    // Two links in all: one from the first press and one from the drag, which began on the contact
    // line.
    EXPECT_EQ(links().size(), 2u);
}

TEST_F(AuthorsTest, TheLogoIsCentredAtFourTenthsOfTheHeight) {
    zolvane::AuthorsLayer& layer = credits();
    // 160 is half of a 320-point width, and 480 * 0.4 is 192, so this test depends on the
    // fixture's default 320 by 480 stage.
    EXPECT_EQ(centreOf(*layer.logo).x, 160);
    EXPECT_EQ(centreOf(*layer.logo).y, 480 * 0.4);
}

} // namespace
