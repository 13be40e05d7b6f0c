/*
 * Builds the tutorial overlay once, with two page holders and a shared line. One holder carries
 * the classic-mode tap and don't-tap hints with their pictures, stacked from 50 points down. The
 * other carries the dark-mode warning and its description, and the shared blinking continue line
 * sits near the bottom. The constructor lays everything out and ends hidden. show picks the holder
 * for the current play mode, and a touch on the layer hides it again.
 */
#include "screens/TutorLayer.h"

#include <initializer_list>

#include "game/Game.h"
#include "game/GameJuggler.h"
#include "game/R.h"
#include "game/Shell.h"
#include "render/TextField.h"
#include "render/TextureAtlas.h"
#include "scene/Image.h"
#include "scene/Quad.h"
#include "screens/Strings.h"

namespace zolvane {

namespace {

// Every tutorial label uses the same font and white colour; only the box size, the string key
// looked up in Strings and the text size vary.
platform::Ref<engine::TextField> text(int width, int height, const std::string& key, double size) {
    return platform::make<engine::TextField>(width, height, Strings::str(key), "bebas", size, 0xffffff);
}

} // namespace

TutorLayer::TutorLayer() {
    const int sw = R::main->screenWidth();
    const int sh = R::main->screenHeight();
    bg->setAlpha(0.9);
    holder = platform::make<engine::Sprite>();
    holder_dark = platform::make<engine::Sprite>();

    tap1 = text(sw, 50, "tap", 40);
    txt1 = text(sw, 40, "over tile", 20);
    tap2 = text(sw, 50, "dont tap", 40);
    txt2 = text(sw, 40, "over abyss", 20);
    img1 = platform::make<engine::Image>(R::atlasiface->getTexture("Zolvane_tutorial_4"));
    img2 = platform::make<engine::Image>(R::atlasiface->getTexture("Zolvane_tutorial_5"));
    // Touch is turned off for the classic page's hint labels and both pictures.
    for (engine::DisplayObject* child : std::initializer_list<engine::DisplayObject*>{
             txt2.get(), txt1.get(), tap2.get(), tap1.get(), img2.get(), img1.get()})
        child->setTouchable(false);
    for (engine::TextField* field : {txt2.get(), txt1.get(), tap2.get(), tap1.get()})
        field->setAutoScale(true);
    // Centring the pivot makes setX(sw * 0.5) put the middle of each picture at the horizontal
    // centre of the screen.
    img1->alignPivot();
    img2->alignPivot();

    // Positions below are relative to holder, which starts 50 points down. The second hint block
    // repeats the first one's offsets (70 for the picture, 110 for the text) from tap2's y of 160,
    // so img2 lands at 230 and txt2 at 270 within holder.
    holder->setY(50);
    addChild(holder);
    tap1->setY(0);
    holder->addChild(tap1);
    img1->setX(sw * 0.5);
    img1->setY(70);
    holder->addChild(img1);
    txt1->setY(110);
    holder->addChild(txt1);
    tap2->setY(160);
    holder->addChild(tap2);
    img2->setX(sw * 0.5);
    img2->setY(tap2->y() + 70);
    holder->addChild(img2);
    txt2->setY(tap2->y() + 110);
    holder->addChild(txt2);

    addChild(holder_dark);
    // The dark page's labels are 20 points narrower than the screen and start at x 10, which
    // leaves a 10-point margin on each side.
    txt3 = text(sw - 20, 40, "warning", 40);
    txt3->setX(10);
    txt3->setY(50);
    txt3->setTouchable(false);
    txt4 = text(sw - 20, 100, "dark desc", 20);
    txt4->setX(10);
    txt4->setY(100);
    txt4->setTouchable(false);
    holder_dark->addChild(txt3);
    holder_dark->addChild(txt4);

    // The one touchable line: a touch on it keeps the tutorial open.
    tap = text(sw, 25, "tap to continue", 40);
    // Sits 60 points above the bottom edge: on a screen 480 high with a field 25 high, its y is
    // 480 - 25 - 60 = 395.
    tap->setY(sh - tap->height() - 10 - 50);
    addChild(tap);

    for (engine::TextField* field : {txt4.get(), txt3.get(), tap.get()})
        field->setAutoScale(true);

    // Blinks for the life of the game, shown or not, on the game's juggler.
    R::juggler->tween(tap, 0.8, {{"alpha", 0.2}, {"repeatCount", 0}, {"reverse", true}});
    // The constructor leaves the layer hidden; it appears only through show.
    hide();
}

void TutorLayer::show() {
    ScreenLayer::show();
    // A play mode other than Classic or Dark leaves both holders as they were.
    if (R::game->playmode() == PlayMode::Classic) {
        holder->setVisible(true);
        holder_dark->setVisible(false);
    } else if (R::game->playmode() == PlayMode::Dark) {
        holder->setVisible(false);
        holder_dark->setVisible(true);
    }
}

// A touch that reaches the layer itself closes it, whichever page is up.
void TutorLayer::onTouchBegan(engine::Touch*) {
    hide();
}

} // namespace zolvane
